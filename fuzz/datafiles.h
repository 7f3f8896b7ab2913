// Data files for the targets that read native data files: a sound file made by the engine's own
// writers, and the work a user of a data file does with its file classes, all of which the
// targets run over hostile bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class dmdatafile;
class dmresolver;
class dmtrans;
struct dmblockaddr;

// The data manager of the fuzz targets, attached once (the file syncs are left out: durability is
// not what is tried).
dmresolver* FUZZdataManager();

// The input written as a file of the name in a cleared fuzz folder and opened as a data file;
// none when it does not open.
dmdatafile* FUZZopenDataFileBytes(const std::uint8_t* data, std::size_t size, const char* name);

// Makes a data file at the path: the file class PEOPLE (ID integer with a unique index, NAME
// character 40 with an index, AMOUNT number) holding `people` records, in a file made at its
// larger first size (20 blocks, which ten people fit in without growing). The same calls make the
// same blocks, so a journal recorded against one such file applies to another. False when it
// could not be made.
bool FUZZmakePeopleFile(const std::string& path, int people);

// What a user does with an open data file, on every file class its table lists: each index walked
// first to last and back (a bounded number of steps), records found again by their keys, a record
// changed, one inserted and one deleted, and everything committed. Whatever the bytes, the answers
// are error numbers.
void FUZZuseDataFile(dmdatafile& file);

// The file classes' rows of the class table (at most 8), found on the table's own chains.
std::vector<dmblockaddr> FUZZclassRows(dmdatafile& file, dmtrans& t);

// The slot numbers of the file classes those rows describe (rows that cannot be read are passed
// over), read in a transaction of their own.
std::vector<int32_t> FUZZclassSlots(dmdatafile& file);
