-- The items the server keeps after the run.
SELECT code, name, price FROM items ORDER BY code;
