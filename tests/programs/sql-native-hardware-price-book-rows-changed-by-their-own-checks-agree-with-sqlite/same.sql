-- The statements that went through.
CREATE TABLE products (code VARCHAR(8), title VARCHAR(30), cost INTEGER, price INTEGER, stock INTEGER);
CREATE UNIQUE INDEX productcode ON products (code);
INSERT INTO products VALUES ('H100', 'claw hammer', 600, 950, 12);
INSERT INTO products VALUES ('H200', 'mallet', 400, 700, 0);
INSERT INTO products VALUES ('S100', 'wood screws 100', 150, 299, 40);
INSERT INTO products VALUES ('S200', 'wall plugs', 80, 175, 0);
INSERT INTO products VALUES ('T050', 'tape measure', 350, 650, 6);
UPDATE products SET price = 1050 WHERE code = 'H100';
UPDATE products SET code = 'S110' WHERE code = 'S100';
DELETE FROM products WHERE code = 'H200';
SELECT code, title, cost, price, stock FROM products ORDER BY code;
SELECT COUNT(*), SUM(price * stock), SUM((price - cost) * stock) FROM products;
