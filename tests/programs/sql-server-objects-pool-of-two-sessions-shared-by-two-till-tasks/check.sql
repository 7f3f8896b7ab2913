SELECT till, item, qty FROM sales ORDER BY till, item;
