-- The depot's database and the role its buyer logs on as.
CREATE ROLE buyer LOGIN PASSWORD 'order-5';
CREATE DATABASE depot OWNER buyer;
