// The answers of a storage layer that has no file class, index or directory layer above it:
// see classlayer.h.
#include "datafile/classlayer.h"

void TRANSwriteDirectory(dmtrans&) {}

void TRANSreleaseRecordLocks(dmtrans&) {}

bool DMloadClass(dmfileclass&, dmtrans&, bool, bool) { return true; }

bool DMwriteClass(dmfileclass&, dmtrans&) { return true; }

void DMindexRemoveRecordKeys(dmbuffer&, dmtrans&) {}

bool DMcreateInternalIndexes(dmdatafile&, dmtrans&) { return true; }

bool DMattachInternalIndex(dmdatafile&, dmtrans&) { return true; }

bool DMreadyInternalTables(dmdatafile&, dmtrans&) { return true; }

bool DMwalkEarlyClasses(dmdatafile&, dmtrans&, bool (*)(const unsigned char*, int)) { return false; }
