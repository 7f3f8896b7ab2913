-- The sales office's database and the role its report logs on as.
CREATE ROLE rep LOGIN PASSWORD 'quota-7';
CREATE DATABASE sales OWNER rep;
