// What the storage layer calls in the file class and index layer above it: writing the directory
// rows of a transaction, reloading and writing file class descriptors, the keys of a deleted
// record, the internal indexes of the two tables of a data file, and what a transaction's end
// means for the file class objects. (classload.cpp)
#pragma once

#include <cstdint>
#include <vector>

class dmbuffer;
class dmdatafile;
class dmfileclass;
class dmindex;
class dmtrans;
struct dmblockaddr;

// Writes the file class and index rows that hold changes, for every data file whose update the
// transaction owns; the transaction's pending error tells the outcome. A nested call returns at
// once.
void TRANSwriteDirectory(dmtrans& t);
// Releases every record lock that the transaction's record buffers hold.
void TRANSreleaseRecordLocks(dmtrans& t);
// Makes the file class object current with its row (inside a transaction under the update lock):
// nothing when it was read at the data file's generation (unless forced) or holds changes not
// written yet; else the descriptor, system flag and name are read again, and the index objects
// when the structure number moved. False with the error on the transaction (1265: the row is gone).
bool DMloadClass(dmfileclass& fileClass, dmtrans& t, bool force, bool wait);
// Brings the index objects of the file class in line with the index table's rows.
bool DMloadIndexes(dmfileclass& fileClass, dmtrans& t);
// Adds objects for the index rows of the class that it has none for, leaving those it has (and
// their changes not yet written) as they are.
bool DMloadNewIndexes(dmfileclass& fileClass, dmtrans& t);
// Writes the changed index descriptors (raising the structure number) and the file class
// descriptor into their rows; false with the error on the transaction.
bool DMwriteClass(dmfileclass& fileClass, dmtrans& t);
// Creates the four internal indexes of a new data file's tables.
bool DMcreateInternalIndexes(dmdatafile& file, dmtrans& t);
// Creates those of the four that have neither an object nor a row (a row each, and an empty tree
// to be built); made tells whether there was one. The index table's index on sequence numbers
// must be whole. False with the error on the transaction.
bool DMensureInternalIndexes(dmdatafile& file, dmtrans& t, bool& made);
// Gives the tables an object for each internal index whose row is among the index table's rows
// given but that has none (its row was not found at the open, the tables' indexes being broken),
// so that a repair builds it with the others. False with the error on the transaction.
bool DMadoptInternalIndexRows(dmdatafile& file, dmtrans& t, const std::vector<dmblockaddr>& rows);
// Whether a row of the index table naming the file class `owner` and index `number` can be
// right: the tables have only their own indexes, so a row giving a table another number was
// damaged (the number or the owner).
bool DMindexRowFitsTables(const dmdatafile& file, int32_t owner, int32_t number);
// Whether an internal index of the tables has another key (or uniqueness) than it is made with:
// its row, damaged, described it otherwise. False for any other index.
bool DMinternalIndexMisshapen(const dmindex& index);
// Gives such an index back the key it is made with, to be written into its row; its tree must be
// built again.
void DMreshapeInternalIndex(dmindex& index, dmtrans& t);
// An internal index just read from a row that describes another key: it takes the key it is made
// with at once (its tree was built with that one), noting the row as misshapen, so that a check
// still reports it and a repair mends the row. Nothing for any other index.
void DMkeepInternalShape(dmindex& index);
// The index fields that follow from its key (first column, entry sizes, entries a block), with
// what it had checked and its split count forgotten.
void DMindexFieldsFromKey(dmindex& index);
// Attaches the index on the index table's file class numbers (its root at header offset 24).
bool DMattachInternalIndex(dmdatafile& file, dmtrans& t);
// Makes the two internal table classes ready for use (their index objects).
bool DMreadyInternalTables(dmdatafile& file, dmtrans& t);
// Walks the file class table in number order while the number is below 61, calling visit with
// each row's descriptor column until it answers true; whether one did.
bool DMwalkEarlyClasses(dmdatafile& file, dmtrans& t, bool (*visit)(const unsigned char* descriptor, int length));
// A transaction that owned the file's update ends (or reaches a commit point): committed, the
// classes it created are ordinary ones; rolled back, those go and every other class object gives
// up its unwritten changes and is read again at its next use.
void DMupdateEnded(dmdatafile& file, dmtrans& t, bool committed);
