-- The hire shop's database and the role its counter program logs on as.
CREATE ROLE counter LOGIN PASSWORD 'drill-bit-9';
CREATE DATABASE toolhire OWNER counter;
