SELECT plant, pots FROM stock ORDER BY plant;
