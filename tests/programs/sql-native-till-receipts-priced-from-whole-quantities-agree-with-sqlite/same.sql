-- The statements the program sends, in order, the bound sum written in.
CREATE TABLE sales (num INTEGER, item VARCHAR(10), qty INTEGER, price NUMERIC, rate NUMERIC);
INSERT INTO sales VALUES (1, 'eggs', 3, 0.35, NULL);
INSERT INTO sales VALUES (2, 'honey', 2, 4.25, 0.1);
INSERT INTO sales VALUES (3, 'eggs', 12, 0.35, 0.25);
INSERT INTO sales VALUES (4, 'jam', 1, 2.75, NULL);
INSERT INTO sales VALUES (5, 'honey', 1, 4.25, 0.5);
SELECT num, qty * price, qty * price - qty * price * rate FROM sales ORDER BY num;
SELECT num, item FROM sales WHERE qty * price > 4.00 ORDER BY num;
SELECT item, SUM(qty), SUM(qty * price) FROM sales GROUP BY item ORDER BY item;
SELECT COUNT(*), SUM(qty * price), MAX(qty * price), MAX(qty * rate) FROM sales;
