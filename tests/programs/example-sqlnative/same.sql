-- The example's statements, as its two runs send them.
CREATE TABLE regions (code INTEGER, name VARCHAR(20));
CREATE TABLE orders (region INTEGER, amount NUMERIC);
CREATE INDEX regioncode ON regions (code);
CREATE TABLE targets (region INTEGER PRIMARY KEY, amount NUMERIC);
INSERT INTO regions VALUES (1, 'North');
INSERT INTO targets VALUES (1, 300);
INSERT INTO regions VALUES (2, 'South');
INSERT INTO targets VALUES (2, 250);
INSERT INTO regions VALUES (3, 'East');
INSERT INTO targets VALUES (3, 280);
WITH RECURSIVE step(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM step WHERE n < 12)
INSERT INTO orders SELECT n % 3 + 1, n * 10.5 FROM step;
INSERT INTO orders VALUES (9, 1000);
WITH RECURSIVE step(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM step WHERE n < 12)
INSERT INTO orders SELECT n % 3 + 1, n * 10.5 FROM step;
INSERT INTO orders VALUES (9, 1000);
SELECT r.name, COUNT(*), SUM(o.amount) FROM orders o, regions r WHERE o.region = r.code GROUP BY r.name ORDER BY r.name;
SELECT r.name, SUM(o.amount) FROM orders o, regions r, targets t WHERE o.region = r.code AND t.region = r.code GROUP BY r.name HAVING SUM(o.amount) > MAX(t.amount) ORDER BY r.name;
SELECT r.name, COUNT(*) FROM orders a, orders b, regions r WHERE a.region = b.region AND a.amount < b.amount AND a.region = r.code GROUP BY r.name ORDER BY r.name;
