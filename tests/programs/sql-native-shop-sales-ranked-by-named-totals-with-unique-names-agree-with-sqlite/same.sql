-- The statements the program keeps (the second saw is refused).
CREATE TABLE product (code VARCHAR(8) PRIMARY KEY, name VARCHAR(30) NOT NULL UNIQUE, price NUMBER(8,2));
CREATE TABLE sale (id INTEGER PRIMARY KEY, code VARCHAR(8), qty INTEGER, UNIQUE (code, id));
INSERT INTO product VALUES ('P1', 'hammer', 12.5);
INSERT INTO product VALUES ('P2', 'saw', 20);
INSERT INTO product VALUES ('P3', 'drill', 45);
INSERT INTO product VALUES ('P4', 'level', 8);
INSERT INTO sale VALUES (1, 'P1', 3);
INSERT INTO sale VALUES (2, 'P2', 1);
INSERT INTO sale VALUES (3, 'P1', 4);
INSERT INTO sale VALUES (4, 'P3', 2);
INSERT INTO sale VALUES (5, 'P4', NULL);
INSERT INTO sale VALUES (6, 'P2', 5);
SELECT code, SUM(qty) AS sold FROM sale GROUP BY code ORDER BY sold DESC, code;
SELECT code, COUNT(*) FROM sale GROUP BY code ORDER BY COUNT(*) DESC, 1;
SELECT name, price * 2 AS pair FROM product ORDER BY 2 DESC;
SELECT code FROM sale GROUP BY code HAVING SUM(qty) IS NULL;
SELECT s.id, p.name FROM sale s, product p WHERE s.code = p.code ORDER BY p.price * s.qty DESC, s.id;
