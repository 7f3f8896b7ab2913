SELECT home, away, hgoals, agoals FROM results ORDER BY home;
