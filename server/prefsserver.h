// server/prefsserver: the preferences item's members that belong to the web client server: its
// port, connections, workers, time slice and memory limits as the configuration file keeps them,
// the web-service options, and the web-service log (opening it, its largest number of records).
#pragma once

class notationparams;
class fldval;

// Read (0), assign (9) and may assign (10) of member m1: true when it is one of the server's.
bool SRVprefsAttribute(int m1, int m2, notationparams& params, fldval& result);
