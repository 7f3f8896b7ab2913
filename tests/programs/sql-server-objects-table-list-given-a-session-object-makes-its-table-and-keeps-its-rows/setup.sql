-- The shop's database and the role its clerk logs on as.
CREATE ROLE clerk LOGIN PASSWORD 'till-4';
CREATE DATABASE shop OWNER clerk;
