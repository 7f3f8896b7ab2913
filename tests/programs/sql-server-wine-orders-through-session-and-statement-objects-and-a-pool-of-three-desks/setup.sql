-- The shop's database and the role its programs log on as (what the server's administrator does).
CREATE ROLE clerk LOGIN PASSWORD 'cellar-7';
CREATE DATABASE wineshop OWNER clerk;
