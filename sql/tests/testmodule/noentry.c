/* A shared object that is no data access module: it exports no entry. */
int noentryDamAnswer(void) { return 4; }
