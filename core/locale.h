// The locale: the national settings of an installation (day and month names, the words for true
// and false and of the standard buttons, number separators, AM and PM) and the national sort order.
//
// There is one locale, created early at start-up with built-in defaults and then loaded from the
// localisation data file, which may hold several localisations of which one is in use. While it
// is not loaded every item falls back to a numbered text, so the program always runs.
//
// The national table is 512 bytes: bytes 0-255 the order (the character code standing at each
// rank, byte 0 holding 0), bytes 256-511 the ranks (each code's offset among the first 255 order
// bytes, 255 when it is not there). The ranks are always rebuilt from the order, so the two
// halves never disagree unless a whole table is copied in with LOCsetTable.
//
// Used on the UI thread only, during start-up and shut-down; the table is read everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class strxxx;
class datafile;

inline constexpr int LOCitemCount = 59;  // items 0..58; 2..57 are loaded
inline constexpr int LOCtableSize = 512;

// ---- what the locale needs of the layers above it ---------------------------------------------
// The data file layer, the settings store, the window layer's boxes and the index work register
// through LOCservices (services.h).

// The localisation data file, as the data file layer reads it. Texts cross in the internal
// character set. Each call answers 0 or an error number.
class LOCdataFile {
public:
    virtual ~LOCdataFile() = default;
    // Opens the named file (OS character set); withSearchPath opens with the no-folder token (the
    // file search path), otherwise with no folder at all.
    virtual int open(const std::string& name, bool withSearchPath) = 0;
    // Binds the file class of that name as file class 1 (selection) or 2 (localisations);
    // false when the file has no such class.
    virtual bool bindClass(int fileClass, const std::string& className) = 0;
    // Column 1 of the first record of the selection class.
    virtual int readSelection(std::string& name) = 0;
    // The next record of the localisation class in file order (first starts over): columns 1 to
    // 57 in columns[0..56]. 0 with a record, 1 after the last one, else an error number.
    virtual int nextLocalisation(bool first, std::vector<std::string>& columns) = 0;
    // Writes column 1 of the selection class's first record, in a transaction of its own.
    virtual int writeSelection(const std::string& name) = 0;
    virtual void close() = 0;
};

// ---- the locale -------------------------------------------------------------------------------

// Creates the locale with its defaults (national order from NATbuildOrder); replaces one that
// exists. The functions below create it on first use when start-up has not.
void LOCcreate();
void LOCdestroy();

// Reads the localisation data file; true when it was loaded. A failure is shown once and the
// locale falls back (one name, text 29501, in use).
bool LOCload();
// Closes the data file; the locale is no longer loaded.
void LOCclose();
bool LOCisLoaded();

// Item n (or its fallback) converted to tag; with strip, items 7 and 8 lose their first "&" and
// are upper-cased. Only items 7 to 54 have fallbacks: another number while not loaded reports
// internal error 29509 and leaves out empty.
void LOCgetItem(int n, strxxx& out, int tag, bool strip);

struct LOCname;  // a node of the list of localisation names
void LOCcurrentName(strxxx& out);
void LOCpendingName(strxxx& out);
// Walks the names: a null node starts at the first; answers 1 (out empty) when exhausted.
int LOCnextName(const LOCname*& node, strxxx& out);
// Chooses the localisation for the next start: 0, 25511 (not loaded), 25512 (unknown name) or
// the error of the data file. Choosing the one in use clears a pending choice.
int LOCselect(const strxxx& name);

const uint8_t* LOCtable();
void LOCsetTable(const uint8_t table[LOCtableSize]);
void LOCsetOrder(const uint8_t order[256]);
bool LOCsameTable(datafile* file);
// National comparison: by rank, then the shorter text first. -1, 0 or 1.
int LOCcompareBytes(const void* a, int32_t lengthA, const void* b, int32_t lengthB);
// The same for two strings, both read in the internal character set.
int LOCcompareTexts(const strxxx& a, const strxxx& b);
// Rebuilds the data file's indexes in the current order; asks first when ask is set.
bool LOCconvertDataFile(datafile* file, bool ask);
// The lines that describe the locale (items 1 to 57, then 16 lines of the order), internal set.
void LOCdescribe(std::vector<std::string>& lines);

// The locale characters, read directly everywhere (internal character set). LOCloadChars sets
// them at start-up from texts 712 (decimal point, thousands separator, parameter and list
// separator, name separator, then the notation prefix) and 660 (date punctuation); a successful
// LOCload replaces the separators, the import decimal point, the export delimiter and the
// embedded-calculation word by the locale's items, the name separator always by ".".
struct LOCcharacters {
    unsigned char decimal = '.';
    unsigned char thousands = ',';
    unsigned char parameter = ',';
    unsigned char nameSeparator = '.';
    std::string prefix;
    unsigned char datePunctuation[2] = {'/', ':'};
    unsigned char importDecimal = '.';
    unsigned char exportDelimiter = ',';
    std::string embeddedWord;
};
extern LOCcharacters LOCchars;
void LOCloadChars();

// A national table as data files and record buffers keep their own copy of it.
class LOCnationalTable {
public:
    LOCnationalTable() { clear(); }
    void clear();  // all zero
    void copyFrom(const uint8_t table[LOCtableSize]);
    void load(const uint8_t order[256]);         // the order, and the ranks rebuilt from it
    const uint8_t* bytes() const { return t_; }  // the order; the ranks follow at 256
    int compare(const void* a, int32_t lengthA, const void* b, int32_t lengthB) const;

private:
    uint8_t t_[LOCtableSize];
};
const LOCnationalTable& LOCcurrentTable();

// The national ordering of the settings store: 0 followed by the 255 codes (internal set).
void NATbuildOrder(uint8_t out[256]);
