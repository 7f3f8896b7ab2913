-- The statements the program sends, without the stall line the unique index refuses.
CREATE TABLE stalls (num INTEGER, holder VARCHAR(20), pitch VARCHAR(10));
CREATE UNIQUE INDEX stallnum ON stalls (num);
CREATE TABLE rents (num INTEGER, week INTEGER, pence INTEGER);
INSERT INTO stalls VALUES (1, 'Ada Price', 'N1');
INSERT INTO stalls VALUES (2, 'Bob O''Neill', 'N2');
INSERT INTO stalls VALUES (3, 'Cyd Moss', 'S1');
INSERT INTO stalls VALUES (4, 'Eve Lamb', 'N3');
INSERT INTO stalls VALUES (5, 'Fay Dunn', 'S3');
WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 5),
  w(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM w WHERE n < 6)
INSERT INTO rents SELECT s.n, w.n, 1000 + s.n * 250 + (w.n % 3) * 100 FROM s, w WHERE (s.n + w.n) % 4 <> 0;
DELETE FROM rents WHERE num = 4 AND week > 4;
UPDATE stalls SET pitch = 'gone' WHERE num = 4;
SELECT s.holder, s.pitch, COUNT(*), SUM(r.pence), MIN(r.week), MAX(r.week) FROM stalls s, rents r WHERE s.num = r.num GROUP BY s.holder, s.pitch ORDER BY s.holder;
SELECT num, week, pence FROM rents WHERE pence BETWEEN 1500 AND 2100 AND week IN (2, 3, 5) ORDER BY pence DESC, num;
SELECT holder, pitch FROM stalls WHERE pitch LIKE 'N%' OR pitch = 'gone' ORDER BY pitch DESC;
SELECT COUNT(*), SUM(pence), MIN(pence), MAX(pence) FROM rents WHERE week <> 1;
