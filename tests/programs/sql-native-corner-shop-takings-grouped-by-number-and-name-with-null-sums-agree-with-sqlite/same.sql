-- The statements the program runs.
CREATE TABLE taking (id INTEGER PRIMARY KEY, till VARCHAR(4), clerk VARCHAR(10), amount NUMBER(8,2), discount INTEGER);
INSERT INTO taking VALUES (1, 'T1', 'ann', 12.5, 1);
INSERT INTO taking VALUES (2, 'T2', 'bob', 20, NULL);
INSERT INTO taking VALUES (3, 'T1', 'bob', 7.25, 2);
INSERT INTO taking VALUES (4, 'T3', 'cy', 3, NULL);
INSERT INTO taking VALUES (5, 'T2', 'ann', 40, 5);
INSERT INTO taking VALUES (6, 'T1', 'ann', 9, NULL);
SELECT till, SUM(amount) FROM taking GROUP BY 1 ORDER BY 1;
SELECT clerk AS who, COUNT(*) AS n FROM taking GROUP BY who ORDER BY who;
SELECT till, clerk, SUM(amount) FROM taking GROUP BY 1, clerk ORDER BY 1, 2;
SELECT till, SUM(amount) AS total FROM taking GROUP BY till HAVING total > 25 ORDER BY till;
SELECT till, SUM(amount) AS total, COUNT(*) AS n FROM taking GROUP BY till HAVING total / n < 12 OR n = 1 ORDER BY till;
SELECT clerk, SUM(discount) AS off FROM taking GROUP BY clerk HAVING off IS NULL OR off > 4 ORDER BY clerk;
SELECT id, amount - discount, amount + NULL, NULL * 2, -NULL FROM taking ORDER BY id;
SELECT id FROM taking WHERE amount - discount > 10 ORDER BY id;
SELECT COUNT(amount * NULL), SUM(amount + NULL), COUNT(*) FROM taking;
SELECT id, clerk FROM taking WHERE upper(clerk) LIKE 'A%' OR replace(till, '3', 'x') LIKE '%x' ORDER BY id;
SELECT id FROM taking WHERE lower(till) NOT LIKE '%1' AND amount > 5 ORDER BY id;
