-- The staff the program adds and the rows it writes.
CREATE TABLE staff (id INTEGER, name CHAR(20), boss INTEGER, pay INTEGER);
INSERT INTO staff VALUES (1, 'Ada', 0, 300), (2, 'Bob', 1, 120), (3, 'Cy', 1, 150), (4, 'Di', 2, 80), (5, 'Ed', 3, 160), (6, 'Flo', 5, 60);
SELECT e.name, m.name, g.name FROM staff e, staff m, staff g WHERE e.boss = m.id AND m.boss = g.id ORDER BY e.name;
SELECT m.name, COUNT(*), SUM(e.pay), MAX(m.pay - e.pay) FROM staff e, staff m WHERE e.boss = m.id GROUP BY m.name ORDER BY m.name;
