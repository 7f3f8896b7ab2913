-- The league's database and the role of its secretary's program.
CREATE ROLE secretary LOGIN PASSWORD 'offside-3';
CREATE DATABASE league OWNER secretary;
