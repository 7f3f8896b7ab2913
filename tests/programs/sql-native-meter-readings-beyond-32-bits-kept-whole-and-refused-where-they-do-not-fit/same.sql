-- The statements the program sends, without those the module refuses.
CREATE TABLE readings (meter INTEGER, litres BIGINT, dials TINYINT, day INTEGER);
INSERT INTO readings VALUES (101, 2147483000, 10, 1);
INSERT INTO readings VALUES (101, 2147490000, 10, 8);
INSERT INTO readings VALUES (102, 4294967296, 12, 1);
INSERT INTO readings VALUES (102, 4295067296, 12, 8);
INSERT INTO readings VALUES (103, 12, 6, 1);
INSERT INTO readings VALUES (103, 90000000000, 6, 8);
UPDATE readings SET litres = litres + 5000000000, day = day + 1 WHERE meter = 102 AND day = 8;
SELECT meter, litres, dials, day FROM readings ORDER BY litres DESC;
SELECT meter, MAX(litres) - MIN(litres), COUNT(*) FROM readings GROUP BY meter ORDER BY meter;
SELECT SUM(litres), MAX(litres), MIN(dials), MAX(dials) FROM readings;
SELECT meter, day FROM readings WHERE litres > 4294967295 ORDER BY meter, day;
