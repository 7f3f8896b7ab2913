-- The pairs of smaller orders of each region, as the server keeps them after both runs.
SELECT r.name, COUNT(*) FROM orders a, orders b, regions r WHERE a.region = b.region AND a.amount < b.amount AND a.region = r.code GROUP BY r.name ORDER BY r.name;
