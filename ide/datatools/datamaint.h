// ide/datatools/datamaint: the method language's data file maintenance commands (deleting, renaming,
// reorganising and re-indexing slots, checking and repairing, the data-file option byte, writing
// the segments through) and the reorganisation of slots to the file classes of the open
// libraries.
//
// A slot is a file class's place in a data file; its name is the file class's name. The slot
// commands name file classes of the open libraries (or, for deleting and renaming, plain slot
// names of the thread's current data file) and work on every open data file in turn. Every
// change the engine makes commits whole or not at all (datafile/maintops.h): a reorganisation
// that fails part way leaves the data file as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/valueref.h"
#include "core/strings.h"

class DMfileRef;
class libfile;
class seqnrec;
class qcontext;

// The command handler of commands 432 to 437, 439 to 443 and 449.
int DXMcommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Puts DXMcommand into the command table for those numbers.
void DXMcontributeCommands();
// Every command but 441 to 443 runs on the main execution context only (25171 elsewhere).
bool DXMneedsMainContext(int command);
// 441 (set false) and 442 (set true): the context's data-file option byte until the running
// method call ends, when the byte it had is put back; the flag tells whether it changed.
int DXMsetOptionByte(const RECREF& ctx, qcontext& context, bool set);

// A slot list: slot numbers, each once.
class DXMslotList {
public:
    void add(int32_t slot);
    bool empty() const { return slots_.empty(); }
    int count() const { return int(slots_.size()); }
    const std::vector<int32_t>& slots() const { return slots_; }

private:
    std::vector<int32_t> slots_;
};

// What a slot command is given: its number, its text, its options (bit n-1: option n), the
// context its names resolve in and the data file that takes plain slot names.
struct DXMslotRequest {
    int command = 0;
    str255 text;
    uint32_t options = 0;
    RECREF ctx;
    libfile* library = nullptr;
    DMfileRef* current = nullptr;
    bool hasOption(int n) const { return (options >> (n - 1)) & 1; }
};
// Runs a slot command (432 to 437, 440) over the open data files: 0 with its flag, or the error
// that ends the method. A failure the method sees only through the flag leaves the thread's error.
int DXMrunSlotCommand(const DXMslotRequest& request, bool& flag);

// The file class of a slot by its name among the open libraries, the given library first: kind
// 1 with a file class number of at least 1. False when none has one.
bool DXMfindFileClass(libfile* library, const strxxx& slotName, libfile*& outLibrary, int32_t& outClass);

// Compares a slot with its file class: 0 with the answers, 1 when the slot is skipped (no file
// class, or no definition), or the engine's error. Unless quiet, "$v4_checkreorg" is sent.
int DXMcheckSlot(bool quiet, DMfileRef* file, int32_t slot, libfile* library, bool& fullDue, bool& lighterDue);
// Reorganises a slot to its file class's definition: 0, 1 skipped (asked first with ask: 0 for
// Yes), or the error (an engine error of 100 and above, but 101 and 1593, as 101 with the
// composed text).
int DXMreorganiseSlot(DMfileRef* file, int32_t slot, int mode, libfile* library, int indexOption, bool ask);
// Reorganises the slots of the thread's current data file (library: the current library when
// none): without a class name, after two questions, every slot whose file class is found, each
// as its check finds due; with one, the slot of that name, a conversion of its records after a
// question of its own. 0 when something was reorganised, 1 when nothing was (or there is no
// current data file), 3 cancelled, 1278 when the data file cannot be taken for exclusive work,
// or the first error. The outcome is shown in a message.
int DXMreorganiseAll(libfile* library, const strxxx* className);
// Sends the design environment's "$v4_checkreorg" for the data file.
void DXMnotifyCheckReorg(DMfileRef* file);

// The check of a data file (its structure, and the records and indexes of its slots), repaired
// when asked and found (command 439): 0 with the flag true when nothing remains to repair, or
// the error (1278 when the data file cannot be taken for the repair).
int DXMcheckStructure(DMfileRef* file, bool repair, bool& flag);
// The data files whose check log holds pending lines, repaired when asked (command 449).
int DXMrepairPending(bool repair, bool& flag);
