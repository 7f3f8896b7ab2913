SELECT name, length(notes), substr(notes, 1, 12), length(letter), letter = notes FROM patients ORDER BY name;
SELECT COUNT(*) FROM visits;
