-- The statements the program runs.
CREATE TABLE mark (pupil VARCHAR(10), mark INTEGER, weight REAL);
INSERT INTO mark VALUES ('ada', 61, 1);
INSERT INTO mark VALUES ('ada', 70, 0.5);
INSERT INTO mark VALUES ('ada', 54, 2);
INSERT INTO mark VALUES ('ben', 3, 1);
INSERT INTO mark VALUES ('ben', 2, 1);
INSERT INTO mark VALUES ('ben', 2, 3);
INSERT INTO mark VALUES ('cat', 100, 0.1);
SELECT pupil, AVG(mark), SUM(mark * weight) / SUM(weight) FROM mark GROUP BY pupil ORDER BY pupil;
SELECT AVG(mark), AVG(weight), 1.0 / 7, 123456789.0 / 7, -0.25 FROM mark;
