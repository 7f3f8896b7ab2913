SELECT tool, days, charge FROM hires ORDER BY tool;
