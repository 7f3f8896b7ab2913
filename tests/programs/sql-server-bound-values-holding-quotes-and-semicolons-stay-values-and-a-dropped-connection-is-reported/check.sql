SELECT module, COUNT(*) FROM parcels GROUP BY module ORDER BY module;
