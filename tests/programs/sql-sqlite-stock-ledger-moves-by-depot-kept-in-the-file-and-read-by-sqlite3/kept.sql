-- What the program left in its database file.
ATTACH 'stock.db' AS s;
SELECT day, code, depot, qty FROM s.moves ORDER BY day, code;
SELECT code, name, supplier, cost FROM s.items ORDER BY code;
