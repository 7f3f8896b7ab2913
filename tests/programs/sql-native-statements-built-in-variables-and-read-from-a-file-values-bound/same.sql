-- The statements the program sends, in order, its bound values written in.
CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(30), town VARCHAR(20), balance NUMERIC, note VARCHAR(20));
INSERT INTO customers VALUES (1, 'Ames', 'Leeds', 25, NULL);
INSERT INTO customers VALUES (2, 'Bell', 'York', 40, 'pays late');
INSERT INTO customers VALUES (3, 'Cole', 'Leeds', 8, NULL);
INSERT INTO customers VALUES (4, 'Dunn', 'Leeds', 60, NULL);
SELECT id, name, balance FROM customers WHERE town = 'Leeds' AND balance > 10 ORDER BY name DESC;
SELECT COUNT(*), SUM(balance) FROM customers WHERE town = 'Leeds' AND balance > 10;
INSERT INTO customers VALUES (10, 'O''Brien', 'York', 5, 'left	right');
UPDATE customers SET note = 'left	right' WHERE id = 1;
SELECT id, name, town, balance, note FROM customers ORDER BY id;
