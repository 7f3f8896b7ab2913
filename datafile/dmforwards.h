// The DM entry points that other layers call with the calling thread's context: each takes the
// current transaction of the thread's data manager record (threadctx.h) and forwards to the
// variable table, the evaluator, the data manager (dataman.h) or the data file engine.
//
// "Open data file" is the data manager's file reference (DMfileRef, filemanager.h): its mode is
// whether it is shared, its listed flag is byte0 and its internal name text1.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/services.h"
#include "calc/valueref.h"

class DMfileRef;
class crb;
class dmfileclass;
struct dmblockaddr;
class handle;
class qlist;
class qfile;
struct DMslotComparison;
struct fftdesc;
class dmdatafile;
class fldval;
class strxxx;
class recdef;
class qthreadrec;
struct FVALREF;
struct RECREF;
struct FILEfolder;
struct DIRclassInfo;

// ---- variables and references ----
void DMgetFieldVal(const FVALREF& ref, int access1, int access2, fldval& out);
void DMgetFieldValRef(const FVALREF& ref, fldval*& out, bool markChanged);
// The same for a mode (buffers here give no other form of a value for one).
void DMgetFieldValMode(int mode, const FVALREF& ref, fldval& out);
// The value of a reference (mode 0), or its name as a character value (mode 1). The name is
// given whatever the mode when the reference's owner is no open library or its preference 2 is
// set; raw asks for mode 0.
void DMgetRefValue(const FVALREF& ref, int mode, fldval& out);
void DMgetRefValueRaw(const FVALREF& ref, fldval& out);
void DMputFieldVal(const FVALREF& ref, fldval& value);
void DMputFieldValFlagged(const FVALREF& ref, fldval& value);
// The variables behind list column sources and list handles, as the rows layer asks them: the
// variable itself (a list is reached in it, not in a copy), its value read, a value assigned.
fldval* DMsourceVariable(const FVALREF& ref, void* context);
bool DMsourceRead(const FVALREF& ref, void* context, fldval& out);
bool DMsourceAssign(const FVALREF& ref, void* context, fldval& value);
// Finds or makes the group of a kind and sets its name, mode and data file (mode 4 deletes it;
// 15 keeps the stored mode); flag becomes the group's mode byte. Answers the mode.
int DMvarLookup(const RECREF& ctx, int32_t kind, const strxxx& name, int mode, dmdatafile* file, int flag);
dmdatafile* DMgetGroupFile(const RECREF& ctx, int32_t kind, int& flag);
void DMbindGroupFile(const RECREF& ctx, int32_t kind, dmdatafile* file, int flag);
int32_t DMgetCurrentRecord(const RECREF& ctx, int32_t kind, dmdatafile* file);
void DMdropFileBuffers(dmdatafile* file, int32_t slot);
crb* DMgetRefCrb(const FVALREF& ref);
bool DMisRefReadOnly(const FVALREF& ref);
bool DMgetCurrentListRef(FVALREF& out);
// The thread's current list (a copy is kept in the thread record; null clears it).
void DMsetCurrentListRef(const FVALREF* ref);
// Frees what the data manager keeps in a thread record that goes away.
void DMreleaseThreadRecord(qthreadrec* record);

// ---- reference arrays ----
// A reference array handle: a 16-bit count, then the entries 0 to count of a reference and a
// word (entry 0 is never filled).
struct DMrefEntry {
    FVALREF ref;
    int32_t word = 0;
};
// Makes the handle hold count entries (0 to 32767), each naming nothing; false out of memory.
bool DMnewRefHandle(handle& out, int count);
int DMrefHandleCount(const handle& h);
// Entry i (0 to the count), or null.
DMrefEntry* DMrefHandleEntry(handle& h, int i);
// Releases every entry and frees the handle's block.
void DMfreeRefHandle(handle& h);

// ---- calculations ----
int DMevalCalc(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, int32_t type, int subtype,
               fldval& out);

// ---- open data files ----
// Opens a data file for the data manager (shared asked for and refused for want of byte locks:
// opened single-user), at the head of its list.
int DMopenDataFile(DMfileRef*& out, const strxxx& name, const FILEfolder& folder, bool shared, bool readOnly,
                   int option);
// Closes a data file of the data manager: every variable group bound to it is detached, and the
// file leaves the list and is freed.
void DMcloseDataFile(DMfileRef* ref);
// The next open data file after the one given (the first for null); listedOnly skips those
// without the listed flag.
DMfileRef* DMnextOpenFile(DMfileRef* after, bool listedOnly);
bool DMisOpenFile(const DMfileRef* file);
// The id under which a data file reference may be held across a close (0 for none), and the open
// data file of an id: null once that reference was closed, even when a new one took its address.
uint32_t DMfileRefId(const DMfileRef* file);
DMfileRef* DMfileRefOfId(uint32_t id);
bool DMisFileReadOnly(const DMfileRef* file);
int DMgetFileMode(const DMfileRef* file);
// Refused (1238) while another data manager's reference shares the data file.
int DMsetFileMode(DMfileRef* file, bool shared);
// Switches the read-only flag of an open data file: refused (1238) while another reference shares
// it or an update holds it, and, back to writing, with 1593 when its segments were opened read-only.
int DMsetFileReadOnly(DMfileRef* file, bool readOnly);
void DMsetFileListed(DMfileRef* file, bool listed);
void DMsetFileName(DMfileRef* file, const strxxx& name);
// The name text of the file of the data file's first segment (its full path with full); false,
// with an empty text, when the reference has no open data file.
bool DMfileText(const DMfileRef* file, strxxx& out, bool full);
// The open data files as the kernel asks them (file is an opaque DMfileRef): whether it is open,
// its full name, and a change of the current data file, after which a library's file class groups
// that read from the old one (or from none) read from the new one.
bool DMisOpenDataFile(void* file);
void DMdataFileName(void* file, strxxx& out);
void DMdataFileChanged(void* library, void* oldFile, void* newFile, bool notify);

// ---- slots and segments ----
int DMdbSegmentCount(const DMfileRef* file);
bool DMdbCanAddSegment(const DMfileRef* file);
int DMdbSizes(DMfileRef* file, uint32_t& total, uint32_t& free, uint32_t& system);
bool DMdbSegmentName(const DMfileRef* file, int segment, strxxx& out);
// With a folder the segment is made there (see DMaddSegment).
int DMdbAddSegment(DMfileRef* file, uint32_t blocks, int& number, const strxxx* folder = nullptr);
// Extends a segment to the number of blocks given (a size not above its own changes nothing);
// size gets the size reached. 1234 for a segment out of range, 1593 read-only.
int DMdbSegmentOperation(DMfileRef* file, int segment, uint32_t blocks, uint32_t& size);
int DMdbDeleteSegment(DMfileRef* file, int segment);
int DMdbNewSlot(DMfileRef* file, const strxxx& name, const recdef& definition, int32_t& number);
bool DMdbSlotByName(DMfileRef* file, const strxxx& name, int32_t& slot);
void DMdbSlotName(DMfileRef* file, int32_t slot, strxxx& out);
int DMdbSlotInfo(DMfileRef* file, int32_t slot, DIRclassInfo& out);
bool DMdbSlotFlag(DMfileRef* file, int32_t slot);
int DMdbIndexText(dmdatafile* file, int32_t index, strxxx& out);
int DMdbRenameSlot(DMfileRef* file, int32_t slot, const strxxx& name);
int DMdbSetSlotUnique(DMfileRef* file, int32_t slot, bool unique);
// The same name and segment queries on the data file object itself, a copy of a segment's file
// object (empty for a segment out of range; it shares the segment's descriptor, so it is let go,
// never closed), and the file class object of a slot (null when there is none).
void DMdbSlotNameOf(dmdatafile* file, int32_t slot, strxxx& out);
bool DMdbSegmentNameOf(dmdatafile* file, int segment, strxxx& out, bool full);
void DMdbSegmentFile(dmdatafile* file, int segment, qfile& out);
dmfileclass* DMdbGetSlotObject(DMfileRef* file, int32_t slot);
// The file class after the one given (0: the first), in the order of their names; false (0) at
// the end.
bool DMdbSlotLookup(DMfileRef* file, int32_t& slot);
int DMdbCheckSlotsDeletable(DMfileRef* file, const int32_t* slots, int count, int32_t& slot, int32_t& other);
int DMdbDeleteSlots(DMfileRef* file, const int32_t* slots, int count);

// The maintenance operations of a data file (read-only files answer 1593, a missing file class
// 1233): the size of a segment in blocks and whether it is the last, the free block count, a
// definition compared with a file class's and a file class changed to it, its indexes rebuilt,
// its definition read (the caller frees it), the check of the listed file classes, the quick
// check of the header and the repair of the problems logged.
int DMdbSegmentSize(const DMfileRef* file, int segment, uint32_t& blocks, bool& last);
int DMdbFreeCount(DMfileRef* file, uint32_t& freeBlocks);
int DMdbCompareSlot(DMfileRef* file, int32_t slot, recdef& definition, DMslotComparison& out);
int DMdbChangeSlot(DMfileRef* file, int32_t slot, recdef& definition, int floor);
int DMdbSetSlotIndexes(DMfileRef* file, int32_t slot, bool renumber, bool recreate);
recdef* DMdbSlotDefinition(DMfileRef* file, int32_t slot, bool withIndexes, int& error);
int DMdbCheck(DMfileRef* file, const std::vector<int32_t>& slots, bool structure, bool records, bool indexes,
              bool repair);
int DMdbCheckHeader(DMfileRef* file);
int DMdbRepair(DMfileRef* file);

// File class objects of an open data file in the current transaction (null when none).
dmfileclass* DMclassByNumber(DMfileRef* file, int32_t number, bool create);
dmfileclass* DMclassByName(DMfileRef* file, const strxxx& name, bool create, bool exact);
dmfileclass* DMclassByAddress(DMfileRef* file, const dmblockaddr& row);
// The notation item of the library or data file that holds the data file; null without the
// notation layer.
void* DMdataFileItem(dmdatafile* file);

// ---- variable groups (dmentries.cpp) ----
// The stored name of the group that a reference's kind names, or of an explicit kind; false
// (empty text) when there is none.
bool DMgetRefName(const FVALREF& ref, strxxx& out);
bool DMgetGroupName(const RECREF& ctx, int32_t kind, strxxx& out);
// The kind of the context owner's file class group of that name (any case); false when none.
// Any also finds the groups of the registered pseudo-owner.
bool DMfindGroupByName(const RECREF& ctx, const strxxx& name, int32_t& key);
bool DMfindGroupByNameAny(const RECREF& ctx, const strxxx& name, int32_t& key);
// A file class group by name; the context it was found in goes to outCtx.
bool DMfindFileClass(const RECREF& ctx, const strxxx& name, RECREF& outCtx, int32_t& key);
// Frees the group of (context, kind) in every execution context; task and instance variables
// without an instance do nothing (they would be done for each live instance).
void DMdiscardGroup(const RECREF& ctx, int32_t kind);
// Drops the group's cached definition: for file class kinds in every execution context, else in
// the calling thread's only.
void DMrefreshGroup(const RECREF& ctx, int32_t kind);
// Adds a variable to the group's definition (spaces in the name become underscores): 0, 1546 for
// an empty name, 1232 when the kind has no group.
int DMaddVariable(const RECREF& ctx, int32_t kind, const fftdesc& type, const strxxx& name);
// The query description of the reference's group: groups carry none here, so always null.
const void* DMgetVarData(const FVALREF& ref);

// ---- describing variables (describe.cpp) ----
// The two texts that show a variable (in the debugger, say): its name and type, and its value
// (cut to 252 characters, "..." after a cut); for a reference held in a variable, what it finally
// refers to (an item of another library than the one given is not shown). A reference the
// variable table does not know gives only the second text, saying so.
void DMdescribeRef(const FVALREF& ref, const void* library, strxxx& first, strxxx& second);
// Adds to the list, one row each with the name in the column given, the names in scope that
// begin with the prefix (any case): the hash variables for a prefix that begins with "#", else
// the local, instance, task and class variables and then the columns of the file classes.
// Answers the number of names added.
int DMlistNames(const RECREF& ctx, const strxxx& prefix, qlist& out, int column);

// ---- the tokenizer ----
// Through the data manager's variable table object: 0 or the error with its span.
int DMtokenize(const RECREF& ctx, int kind, const uint8_t* text, int32_t length, int options, handle& out,
               int32_t& errorStart, int32_t& errorEnd);
// False when the data manager is stopped.
bool DMdetokenize(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, handle& out);

// ---- names and groups ----
// A name resolved in the context: through the name resolver, else as notation. False, with the
// reference naming nothing, when neither takes it.
bool DMresolveName(const RECREF& ctx, const strxxx& name, FVALREF& out, bool alsoFileClass);
// A column name, optionally qualified by a file class name ("CLASS.COLUMN"), among the file
// classes of the context's owner; false, with the reference naming nothing, when there is none.
bool DMresolveColumnName(const RECREF& ctx, const strxxx& name, FVALREF& out);
// Every group of the owner in the main table that is bound to the data file from (or, with
// builtinKey, whose key is the built-in definition's) is bound to the data file to, with the
// mode byte given.
void DMrebindGroups(void* owner, dmdatafile* from, dmdatafile* to, int flag, bool builtinKey);
// The thread's current data file object (null when none).
void* DMgetCurrentDataFile();

// ---- the library and system forwards (services.h) ----
// A library's preference 5 is clear, 6 set, 2 set; true also for an object that is no open
// library (and without the library layer).
bool DMlibFlag7024Zero(void* library);
bool DMlibOption6(void* library);
bool DMlibOption2(void* library);
// The text of a reference through its owner library; empty for a reference to nothing.
void DMrefText(const FVALREF& ref, strxxx& out);
// The library and class of a notation item naming a class of kind 9, 10 or 12; (null, 0) else.
void DMitemClass(void* item, bool resolveAgain, void*& library, int32_t& classNumber);
void* DMfindObjectByCode(const RECREF& ctx, char code);
bool DMlibDateFormat(void* library, strxxx& out);
void* DMnewItemRef(void* instance, const FVALREF& ref);
bool DMconvPicture(fldval& picture);
// The root object's methods and values by number (1: no root object; false: no such value).
int DMrootCall(const RECREF& ctx, int method, fldval* arguments, int count, fldval& result);
bool DMrootGet(const RECREF& ctx, int number, fldval& out);
bool DMrootSet(const RECREF& ctx, int number, fldval& value);

// ---- what the layers above do (services.h); without the layer: 1, 2889 ----
int DMlistPropertyCall(qlist& list, int method, fldval* arguments, int count, fldval& result);
int DMrootLookup(const RECREF& ctx, const strxxx& file, fldval& key, int column, fldval& out);
// Program end: the SQL layer's final release, then the data manager stopped.
void DMshutdown();

// ---- list cells of prepared calculations ----
// A reference to a column of a list binds to the list's cell (row 0: its current line when read).
bool DMbindListCell(const FVALREF& ref, qlist*& list, int32_t& row, int& column);
// False when the list is gone.
bool DMreadListCell(qlist* list, int32_t row, int column, fldval& out);

// ---- what calculations ask of the data manager (CALCdata, calc/services.h) ----
// The error a failed assignment leaves on the transaction (null: the current one).
void DMcalcSetPendingError(dmtrans* t, int error);
// The column of that name in the variable group of a kind: false when the context has no such
// group; number 0 when the group has no such column.
bool DMcalcFindName(const RECREF& ctx, int32_t kind, const strxxx& name, int16_t& number);
bool DMcalcCurrentList(dmtrans* t, FVALREF& out);
// A row context pushed on the transaction for the evaluation of a list's line (null: refused),
// and popped again.
void* DMcalcPushRowContext(dmtrans* t, DMvarIter& context);
void DMcalcPopRowContext(dmtrans* t, void* handle);
// The name of a segment of the thread's current data file.
bool DMcalcSegmentName(dmtrans* t, int segment, strxxx& out);
// The list a reference names, in place (null: none).
qlist* DMcalcListInPlace(const FVALREF& ref);
// A system value of the root, through the layer above (false without it).
bool DMcalcRootSystemValue(const RECREF& ctx, int number, fldval& out);
