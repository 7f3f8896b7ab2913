-- The nursery's planting notes, in a database of their own.
CREATE ROLE planter LOGIN PASSWORD 'compost-9';
CREATE DATABASE notes OWNER planter;
