-- The statements the program keeps, in order (those it is refused are left out: each undoes only
-- itself).
CREATE TABLE stock (item INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, qty INTEGER);
INSERT INTO stock VALUES (1, 'nails', 500);
INSERT INTO stock VALUES (2, 'screws', 300);
INSERT INTO stock VALUES (3, 'hinges', 40);
BEGIN;
INSERT INTO stock VALUES (4, 'bolts', 120);
UPDATE stock SET qty = qty - 25 WHERE item = 1;
COMMIT;
BEGIN;
DELETE FROM stock WHERE qty < 100;
ROLLBACK;
-- The built-in module throws away the whole transaction of a statement that failed part way.
BEGIN;
INSERT INTO stock VALUES (5, 'rivets', 3);
ROLLBACK;
INSERT INTO stock VALUES (6, 'pegs', NULL);
UPDATE stock SET qty = 0 WHERE item = 3;
DELETE FROM stock WHERE qty IS NULL;
SELECT item, name, qty FROM stock ORDER BY item;
SELECT COUNT(*), SUM(qty) FROM stock;
