-- The bakery's database and the role its tills log on as.
CREATE ROLE till LOGIN PASSWORD 'rye-and-spelt';
CREATE DATABASE bakery OWNER till;
