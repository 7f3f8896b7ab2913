-- What any other program finds in the file, then two towns of its own written in UTF-8.
ATTACH 'towns.db' AS t;
SELECT id || ' ' || hex(name) || ' ' || length(name) FROM t.towns ORDER BY id;
SELECT length(notes) || ' ' || hex(substr(notes, 1, 3)) FROM t.towns WHERE id = 3;
INSERT INTO t.towns VALUES (10, 'Genève', NULL), (11, 'Łódź', NULL);
