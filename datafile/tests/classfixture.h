// Test support for file classes with indexes: a data file with one file class PEOPLE (an indexed
// integer ID, unique, an indexed 40-character NAME and a number AMOUNT), records written through
// a record buffer of the class, and a check of an index's whole tree.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "datafile/index.h"
#include "datafile/tests/support.h"
#include "rows/recdef.h"

// A definition with the columns ID (integer), NAME (character 40) and AMOUNT (number); the
// indexes asked for: ID (unique) and NAME.
recdef* peopleDefinition(bool idIndex = true, bool nameIndex = true);

class ClassTest : public DataFileTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens (or reopens) the file and the class's buffer.
    void openPeople(bool shared = false);
    void closePeople();
    dmindex* indexOn(int column) const;
    DMindexEntry& entryOf(int column);

    // Sets the columns and inserts: 0 or the error.
    int insert(dmtrans& t, int32_t id, const std::string& name, double amount = 0);
    // The ID of the buffer's record.
    int32_t id() { return b->getLong(1); }
    std::string name();
    // The IDs in the order of the index on a column, forwards or backwards (ops 0/2 or 1/3).
    std::vector<int32_t> walk(dmtrans& t, int column, bool backwards = false);

    dmdatafile* f = nullptr;
    dmfileclass* people = nullptr;
    dmbuffer* b = nullptr;
};

// What a walk of an index's tree found: its record entries in order and its blocks; false with a
// reason when the tree breaks a rule (order, parent keys, block numbers, depth).
struct treeShape {
    std::vector<std::string> keys;
    std::vector<dmblockaddr> records;
    int blocks = 0;
    int depth = 0;
    std::string fault;
};
bool readTree(dmindex& index, dmtrans& t, treeShape& out);
// The entry count of an index block.
int entriesIn(dmindex& index, dmtrans& t, const dmblockaddr& block);
