-- The surgery's database and the role its program logs on as.
CREATE ROLE nurse LOGIN PASSWORD 'ward;7 "x"';
CREATE DATABASE surgery OWNER nurse;
