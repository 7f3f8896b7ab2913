-- The depot's database and the role its clerk logs on as.
CREATE ROLE clerk LOGIN PASSWORD 'shelf-9';
CREATE DATABASE depot OWNER clerk;
