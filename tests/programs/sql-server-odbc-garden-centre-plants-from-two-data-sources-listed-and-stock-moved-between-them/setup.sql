-- Two nurseries of the garden centre, each a database of its own; one role keeps both.
CREATE ROLE potter LOGIN PASSWORD 'Loam;"7"';
CREATE DATABASE north OWNER potter;
CREATE DATABASE south OWNER potter;
