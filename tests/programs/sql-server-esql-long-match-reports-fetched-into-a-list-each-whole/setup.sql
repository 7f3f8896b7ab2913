-- The club's database and the role of its newsletter editor.
CREATE ROLE editor LOGIN PASSWORD 'long-read-4';
CREATE DATABASE club OWNER editor;
