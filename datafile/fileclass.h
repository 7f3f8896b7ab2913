// dmfileclass: the object an open data file keeps for each file class in use.
//
// A file class is a kind of record stored in a data file: a number, a name, a record definition,
// its records in data blocks on 32 free-space chains, and counters. Its descriptor (222 bytes,
// big-endian) is a column of its row in the file class table:
//   0 records, 4 last sequence number, 8 data blocks, 12 data bytes, 20 longest record,
//   27 data damage flag, 26 a second damage flag, 32 unique lock flag (record locks through the
//   lock table), 34 lock block address, 38 structure number, 42 the 32 chain heads, 174 the 12
//   connected file class numbers (0 none, -1 not resolved yet).
// The other bytes are carried unchanged. The object holds the descriptor in memory; the file
// class layer reads it from and writes it to the row (classlayer.h).
#pragma once

#include <cstdint>
#include <map>

#include "core/strings.h"
#include "datafile/blockaddr.h"
#include "datafile/blockcache.h"

class dmbuffer;
class dmdatafile;
class dmindex;
class crb;
class dmtrans;
class recdef;
struct DMkeyDesc;

inline constexpr int DMdescriptorSize = 222;
inline constexpr int DMchainCount = 32;
inline constexpr int DMmaxConnections = 12;

class dmfileclass {
public:
    dmfileclass(dmdatafile& file, int32_t number, const strxxx& name, const dmblockaddr& row);
    ~dmfileclass();
    dmfileclass(const dmfileclass&) = delete;
    dmfileclass& operator=(const dmfileclass&) = delete;

    dmfileclass* next = nullptr;  // the data file's list
    dmfileclass* prev = nullptr;
    dmdatafile& dataFile;
    uint32_t generation = 0;      // the data file's cache generation when the descriptor was read
    dmindex* indexes = nullptr;   // the index objects, in the order they were made
    uint32_t indexVersion = 1;    // moves whenever the chain or a key length changes
    dmbuffer* buffers = nullptr;  // record buffers open on the class
    // The data block last found and checked as the class's, while no block changes (a change count
    // then) and its slot still holds it: the reads and the rewrite of one record, and records side
    // by side, find it again without the cache's lookup and the check of its slot table.
    DMcheckedBlock lastDataBlock;
    // The stamp its checks of data blocks mark them with in the cache (DMmarkChecked).
    uint32_t checkStamp = DMnewCheckStamp();
    int32_t number;
    str255 name;
    uint8_t system = 0;
    dmblockaddr row;
    uint8_t descriptorChanged = 0;
    uint8_t structureChanged = 0;
    uint8_t connectionsResolved = 0;

    // The descriptor.
    uint32_t recordCount = 0;
    uint32_t dataBytes = 0;
    uint32_t longest = 0;
    uint32_t dataBlocks = 0;
    int32_t dataBlocksPending = 0;  // data blocks allocated (+) and freed (-) since the last write
    uint32_t lastSequence = 0;
    dmblockaddr lockBlock;
    uint8_t uniqueLocks = 0;
    uint8_t secondDamage = 0;
    uint8_t dataDamaged = 0;
    int connectionCount = 0;
    int32_t connections[DMmaxConnections] = {};
    dmfileclass* connected[DMmaxConnections] = {};
    uint32_t structureNumber = 0;
    dmblockaddr chains[DMchainCount];
    uint8_t deleting = 0;
    uint8_t indexesStale = 0;                   // the index objects are read again at the next load
    dmtrans* createdBy = nullptr;               // the transaction that created the class (until it ends)
    unsigned char kept[DMdescriptorSize] = {};  // the stored descriptor as last read

    // Record lock bytes this process holds an OS lock on, with the number of records on each.
    std::map<uint32_t, int> lockBytes;
};

// Reads a stored descriptor (a shorter one is taken as filled up with zeros).
void DMreadDescriptor(dmfileclass& c, const unsigned char* bytes, int32_t length);
// The descriptor as stored; the data block count takes its pending change (never below 0).
void DMstoreDescriptor(const dmfileclass& c, unsigned char out[DMdescriptorSize]);
// A class without a data file, or of a read-only data file, cannot be changed.
bool DMisReadOnly(const dmfileclass& c);

// ---- finding rows and file class objects (classload.cpp) ----
// The system flag of a file class table row: its column 4 holds a value other than 0 (the tables
// store the boolean 1 there).
bool DMreadSystemFlag(crb& row);
// The row of a number in one of the two tables, through its sequence index: 0 with the address,
// 22 when there is none, or an error.
int DMfindRowByNumber(dmdatafile& file, dmtrans& t, dmfileclass& table, int32_t number, dmblockaddr& row);
// The file class table row of a name (without regard to case unless exact), through the name
// index: 0 with the address, 22 when there is none, or an error.
int DMfindRowByName(dmdatafile& file, dmtrans& t, const strxxx& name, bool exact, dmblockaddr& row);
// The open object of a number; otherwise, with create, the one made for the row found through
// the sequence index of the file class table. Null (the error on the transaction) when none.
dmfileclass* DMclassByNumber(dmdatafile& file, dmtrans& t, int32_t number, bool create);
// The open object of a name (without regard to case unless exact); otherwise, with create, the
// first row found through the name index whose name matches.
dmfileclass* DMclassByName(dmdatafile& file, dmtrans& t, const strxxx& name, bool create, bool exact);
// The object of the file class table row at the address (made when not open).
dmfileclass* DMclassByAddress(dmdatafile& file, dmtrans& t, const dmblockaddr& row);
// A record buffer over the file class with its own record definition (from its row); null with
// the error on the transaction (1265 when the row cannot be read).
dmbuffer* DMmakeClassBuffer(dmfileclass& fileClass, dmtrans& t);
// The record definition of the file class (a copy the caller frees); null when it cannot be read.
recdef* DMclassDefinition(dmfileclass& fileClass, dmtrans& t);

// ---- file class operations (classops.cpp) ----
// Each runs in the transaction given, or in one of its own when that is not active (ending it:
// committing unless an error is pending). Errors: 1593 read-only, 1233 no such class, 1265 the row
// is gone, 1266/1267 a system class, 1237 blocked by a connection, 1238 in use, 1263 a broken
// index while an index is made, 1109 memory.
inline constexpr int DMindexUnique = 1;      // flags of DMcreateIndex
inline constexpr int DMindexDisabled = 2;    // made not maintained (to be rebuilt)
inline constexpr int DMindexDescending = 4;  // walked last to first by its users

// Creates a file class (or answers the one of that name when no number is given); "$v4_newslot"
// is sent in either case. Null with the error on the transaction.
dmfileclass* DMcreateClass(dmtrans& t, dmdatafile& file, const strxxx& name, const recdef& definition, void* library,
                           int32_t number);
// The index of connection k (from 1): the connected record's sequence number (hidden column
// -(k + 1)), then the record's own; empty (its keys come from a rebuild); null with the error.
dmindex* DMcreateConnectionIndex(dmtrans& t, dmfileclass& fileClass, int k);
// Creates an empty index over the file class (its keys come from a rebuild); null with the error.
dmindex* DMcreateIndex(dmtrans& t, dmfileclass& fileClass, const DMkeyDesc& key, const strxxx& name, int flags,
                       int32_t number);
// Whether a rebuild that makes the index again from its key can build it (its row, damaged, may
// describe a key no index can have: one that does not end with the sequence number, or with a
// part of no column or connection).
bool DMindexKeyBuildable(dmindex& index);
// Writes a new row of the index table for an index whose row is gone (its number, descriptor and
// key as the object holds them, without a name); the object's row becomes it. False with the
// error on the transaction.
bool DMindexNewRow(dmtrans& t, dmindex& index);
int DMrenameClass(dmtrans& t, dmdatafile& file, int32_t number, const strxxx& name);
int DMsetUniqueLocks(dmtrans& t, dmdatafile& file, int32_t number, bool flag);
// 0 when every listed class can go; else the error, with the class that cannot go in blocked and,
// for 1237, the class whose connection blocks it in by.
int DMcanDeleteClasses(dmtrans& t, dmdatafile& file, const int32_t* numbers, int count, int32_t& blocked, int32_t& by);
int DMdeleteClasses(dmtrans& t, dmdatafile& file, const int32_t* numbers, int count);
int DMclearClass(dmtrans& t, dmfileclass& fileClass);
int DMdropIndexes(dmtrans& t, dmdatafile& file, int32_t number);
int DMsetDamaged(dmtrans& t, dmfileclass& fileClass, bool indexDamage, bool dataDamage);
// Resolves the connections still at -1 by the names of the record definition; a class of that
// name missing from the file is made, inside a transaction, from the definition of the variable
// group of that name.
int DMresolveConnections(dmtrans& t, dmfileclass& fileClass, void* library);
// Clears the indexes (or, with remake, fits their keys first) and adds the keys of every record
// of the file class; their disabled, incomplete and damaged flags are then cleared.
int DMrebuildIndexes(dmtrans& t, dmfileclass& fileClass, dmindex* const* indexes, int count, bool remake);
