-- The depot's database and the role its stock-taker logs on as.
CREATE ROLE taker LOGIN PASSWORD 'count-3';
CREATE DATABASE depot OWNER taker;
