-- The statements the program sends, its bound values written in.
CREATE TABLE prices (code VARCHAR(10), price NUMERIC(8,2));
INSERT INTO prices VALUES ('PEN', 1.5);
INSERT INTO prices VALUES ('INK', NULL);
INSERT INTO prices VALUES ('O''PAD', 3);
UPDATE prices SET price = price - 0.5 WHERE price IS NOT NULL;
SELECT code, price FROM prices ORDER BY price, code;
SELECT code, price * 2 FROM prices WHERE code = 'O''PAD';
SELECT COUNT(*), COUNT(price), SUM(price) FROM prices WHERE price IS NULL;
