-- The statements the program sends, in order; the built-in module's LIKE tells case apart.
PRAGMA case_sensitive_like = ON;
CREATE TABLE singers (id INTEGER, name VARCHAR(20), part VARCHAR(8), years INTEGER);
INSERT INTO singers VALUES (1, 'ada', 'alto', 3);
INSERT INTO singers VALUES (2, 'Ada', NULL, 1);
INSERT INTO singers VALUES (3, 'Bram', 'bass', 7);
INSERT INTO singers VALUES (4, 'bea', NULL, NULL);
INSERT INTO singers VALUES (5, 'Cato', 'tenor', 2);
INSERT INTO singers VALUES (6, 'ADAM', 'Bass', 4);
SELECT part FROM singers ORDER BY id;
SELECT MAX(part) FROM singers WHERE years > 10;
SELECT name FROM singers WHERE name LIKE 'a%' ORDER BY id;
SELECT name FROM singers WHERE name LIKE 'A%' ORDER BY id;
SELECT name, part FROM singers WHERE part LIKE 'b%' OR name LIKE '%A%' ORDER BY name;
SELECT DISTINCT part FROM singers ORDER BY part;
SELECT years FROM singers WHERE name = 'ada' OR name = 'bea' ORDER BY id DESC;
UPDATE singers SET part = 'alto' WHERE part IS NULL AND name LIKE '_da';
SELECT part, COUNT(*), SUM(years) FROM singers GROUP BY part ORDER BY part;
