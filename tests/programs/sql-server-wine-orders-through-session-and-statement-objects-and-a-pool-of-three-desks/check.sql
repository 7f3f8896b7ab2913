SELECT w.name, SUM(o.qty), SUM(o.qty * w.price) FROM orders o JOIN wines w ON w.code = o.code GROUP BY w.name ORDER BY w.name;
SELECT COUNT(*) FROM pg_stat_activity WHERE usename = 'clerk';
