-- The stock the server keeps after the run.
SELECT code, qty, price, counted, checked FROM stock ORDER BY code;
