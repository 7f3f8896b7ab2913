// What the storage layer calls in the layers built on it: file classes, indexes, the transaction
// directory and record locking of record buffers. Each call is given a plain answer here that
// means "nothing there": no directory changes to write, no record locks held for the transaction,
// a file class whose descriptor is the one it holds in memory, no index to keep. The file class
// and index layers replace these definitions.
#pragma once

class dmbuffer;
class dmdatafile;
class dmfileclass;
class dmtrans;

// Writes the file class and index rows that hold changes, for every data file whose update the
// transaction owns; the transaction's pending error tells the outcome.
void TRANSwriteDirectory(dmtrans& t);
// Releases every record lock that the transaction's record buffers hold.
void TRANSreleaseRecordLocks(dmtrans& t);
// Makes the file class object current with its row; false with the error on the transaction.
bool DMloadClass(dmfileclass& fileClass, dmtrans& t, bool force, bool wait);
// Writes the file class descriptor into its row; false with the error on the transaction.
bool DMwriteClass(dmfileclass& fileClass, dmtrans& t);
// Removes the record buffer's current keys from the indexes of its file class.
void DMindexRemoveRecordKeys(dmbuffer& buffer, dmtrans& t);
// Creates the four internal indexes of a new data file's tables.
bool DMcreateInternalIndexes(dmdatafile& file, dmtrans& t);
// Attaches the index on the index table's file class numbers (its root at header offset 24).
bool DMattachInternalIndex(dmdatafile& file, dmtrans& t);
// Makes the two internal table classes ready for use.
bool DMreadyInternalTables(dmdatafile& file, dmtrans& t);
// Walks the file class table in number order while the number is below 61, calling visit with
// each row's descriptor column; false when no walk can be made.
bool DMwalkEarlyClasses(dmdatafile& file, dmtrans& t, bool (*visit)(const unsigned char* descriptor, int length));
