-- The sales office's database and the role its report logs on as.
CREATE ROLE rep LOGIN PASSWORD 'quota;9 "q"';
CREATE DATABASE sales OWNER rep;
