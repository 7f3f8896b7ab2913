-- The statements the program sends (pos() is sqlite3's instr() with its arguments turned round).
CREATE TABLE bins (bin VARCHAR(6), aisle INTEGER, qty INTEGER, price NUMERIC(8,2), note VARCHAR(20));
INSERT INTO bins VALUES ('A1', 1, 10, 2.5, 'top');
INSERT INTO bins VALUES ('A2', 1, NULL, 4, NULL);
INSERT INTO bins VALUES ('B1', 2, 7, 1.25, 'x%y');
INSERT INTO bins VALUES ('B2', 2, 0, NULL, '');
INSERT INTO bins VALUES ('C1', 3, -3, 10, 'low');
SELECT COUNT(*), COUNT(qty), SUM(qty), AVG(qty), MIN(note), MAX(note) FROM bins WHERE aisle > 5;
SELECT aisle, COUNT(qty), SUM(qty), AVG(price), MIN(bin) FROM bins GROUP BY aisle ORDER BY 3 DESC;
SELECT bin, qty * price AS worth FROM bins ORDER BY worth DESC, bin;
SELECT bin FROM bins WHERE instr(note, '%') > 0 ORDER BY bin;
SELECT bin, qty FROM bins WHERE qty NOT BETWEEN 0 AND 7 ORDER BY qty;
SELECT aisle, SUM(qty) AS s FROM bins GROUP BY aisle HAVING SUM(qty) > 0 ORDER BY aisle;
SELECT DISTINCT aisle FROM bins WHERE qty IS NOT NULL ORDER BY aisle DESC;
UPDATE bins SET qty = qty + 1, note = 'moved' WHERE aisle = 2;
SELECT bin, qty, note FROM bins ORDER BY bin;
SELECT COUNT(*) FROM bins WHERE note <> 'moved';
