// external/compusedlibs: the component libraries an application library uses.
//
// A component library can be active for every application library or only for those that use
// it. Each application library keeps the names of the ones it uses in its system table class
// "#EXTCOMPLIBS" (kind 13): the class's block is a 24-byte table header (first byte 3, the data's
// offset 24 as a 16-bit and its length as a 32-bit word, both big-endian) followed by the data:
// a big-endian 32-bit count, then each name as a length byte and its characters (internal
// character set, library names, not file names). When a library is opened the list is read and
// every component library it names that is in the store but not active is activated, so that the
// library's windows and objects find their components; a library without the class has an
// empty list (it is written only when the list is saved). Names longer than 80 characters are cut; a count that promises more names than the
// data holds stops at the end of the data, keeping the names read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"

class libfile;
class tqappfile;

struct extcompliblist {
    struct entry {
        str80 name;
        int16_t mode = 0;  // the choice the library manager window keeps for its own list
    };
    std::vector<entry> entries;  // in the order they were added
    bool activateOnAdd = true;   // adding a name activates the library it names
    bool changed = false;        // a library was activated since the list was read
    tqappfile* library = nullptr;
    int32_t classNumber = 0;

    // Appends the name (a second entry of a name is kept); activates it when asked to.
    void add(const strxxx& name);
    // Removes the first entry of the name.
    void remove(const strxxx& name);
    const entry* find(const strxxx& name) const;
    void clear() { entries.clear(); }
};

// Activates the component library of that library name (exact), when the store has it and it is
// not active yet.
void EXTCOMPactivateUsed(extcompliblist& list, const strxxx& name);
// The stored form's data.
std::string EXTCOMPpackUsedList(const extcompliblist& list);
// Reads the stored form's data into the list (cleared first); false for data under 4 bytes.
bool EXTCOMPunpackUsedList(extcompliblist& list, tqappfile* library, const uint8_t* data, int32_t length);
// Reads "#EXTCOMPLIBS" of the library into the list; false when it is missing, of another kind
// or unreadable.
bool EXTCOMPreadUsedList(extcompliblist& list, tqappfile& library);
// Writes the list into "#EXTCOMPLIBS", making the class when it is missing: 0 or an error (1212
// for a class of that name of another kind).
int EXTCOMPwriteUsedList(extcompliblist& list, tqappfile& library);
// The list an open application library owns.
extcompliblist& EXTCOMPusedList(tqappfile& library);
// Reads the library's list (empty when it cannot be read): 0.
int EXTCOMPloadUsedLibraries(tqappfile& library);
int EXTCOMPsaveUsedLibraries(tqappfile& library);
// The component library manager's modes for a library: not used, used by every application
// library (its "Components" setting), used by this application library (its used list); none
// for a library that is always active.
enum : int16_t { EXTmodeNotUsed = 7, EXTmodeEveryLibrary = 8, EXTmodeThisLibrary = 9, EXTmodeNone = 999 };
struct extcomplib;
// The mode a library has for the application library of the used list, a pending choice of the
// manager (null: none) overriding it.
int16_t EXTCOMPlibraryMode(const extcomplib& lib, const extcompliblist& used, const extcompliblist* pending);
// Records a choice in the manager's pending list: one entry a name, the last choice kept.
void EXTCOMPrecordChoice(extcompliblist& pending, const strxxx& name, int16_t mode);
// Applies the pending choices to the application library: libraries activated, their
// "Components" settings written and the used list saved into "#EXTCOMPLIBS". 0 or the write's
// error.
int EXTCOMPapplyChoices(tqappfile& library, const extcompliblist& pending);

// The library layer's hook: a library's list read again (when it opens, and when its class is
// replaced).
void EXTCOMPreloadUsedLibraries(libfile& library);
