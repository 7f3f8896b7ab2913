-- The laboratory's database and the role its technician logs on as.
CREATE ROLE tech LOGIN PASSWORD 'pipette-2';
CREATE DATABASE lab OWNER tech;
