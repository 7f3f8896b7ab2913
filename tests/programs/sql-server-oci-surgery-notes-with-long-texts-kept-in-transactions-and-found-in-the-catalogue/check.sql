SELECT name, length(notes), substr(notes, 1, 18), length(letter), substr(letter, 1, 18) FROM patients ORDER BY name;
SELECT COUNT(*) FROM visits;
