-- The prices the program's file holds.
ATTACH 'shelf.db' AS s;
SELECT code, name, price FROM s.shelf ORDER BY code;
