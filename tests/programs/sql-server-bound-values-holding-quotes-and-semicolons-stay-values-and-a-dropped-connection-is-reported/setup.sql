-- The post room's database and the role its programs log on as.
CREATE ROLE porter LOGIN PASSWORD 'stamp-21';
CREATE DATABASE postroom OWNER porter;
