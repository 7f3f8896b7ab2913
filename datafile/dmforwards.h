// The DM entry points that other layers call with the calling thread's context: each takes the
// current transaction of the thread's data manager record (threadctx.h) and forwards to the
// variable table, the evaluator, the data manager (dataman.h) or the data file engine.
//
// "Open data file" is the data manager's file reference (DMfileRef, filemanager.h): its mode is
// whether it is shared, its listed flag is byte0 and its internal name text1.
#pragma once

#include <cstdint>

#include "calc/services.h"

class DMfileRef;
class crb;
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
void DMputFieldVal(const FVALREF& ref, fldval& value);
void DMputFieldValFlagged(const FVALREF& ref, fldval& value);
// Finds or makes the group of a kind and sets its name, mode and data file (mode 4 deletes it;
// 15 keeps the stored mode); flag becomes the group's mode byte. Answers the mode.
int DMvarLookup(const RECREF& ctx, int32_t kind, const strxxx& name, int mode, dmdatafile* file, int flag);
dmdatafile* DMgetGroupFile(const RECREF& ctx, int32_t kind, int& flag);
void DMbindGroupFile(const RECREF& ctx, int32_t kind, dmdatafile* file, int flag);
int32_t DMgetCurrentRecord(const RECREF& ctx, int32_t kind, dmdatafile* file);
void DMdropFileBuffers(dmdatafile* file, int32_t slot);
// Every variable group bound to the data file, in every execution context, is detached from it
// and its value holders over the file are freed (the file is closing).
void DMdetachFileGroups(dmdatafile* file);
crb* DMgetRefCrb(const FVALREF& ref);
bool DMisRefReadOnly(const FVALREF& ref);
bool DMgetCurrentListRef(FVALREF& out);
// The thread's current list (a copy is kept in the thread record; null clears it).
void DMsetCurrentListRef(const FVALREF* ref);
// Frees what the data manager keeps in a thread record that goes away.
void DMreleaseThreadRecord(qthreadrec* record);

// ---- calculations ----
int DMevalCalc(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, int32_t type, int subtype,
               fldval& out);

// ---- open data files ----
// Opens a data file for the data manager (shared asked for and refused for want of byte locks:
// opened single-user), at the head of its list.
int DMopenDataFile(DMfileRef*& out, const strxxx& name, const FILEfolder& folder, bool shared, bool readOnly,
                   int option);
// The next open data file after the one given (the first for null); listedOnly skips those
// without the listed flag.
DMfileRef* DMnextOpenFile(DMfileRef* after, bool listedOnly);
bool DMisOpenFile(const DMfileRef* file);
bool DMisFileReadOnly(const DMfileRef* file);
int DMgetFileMode(const DMfileRef* file);
// Refused (1238) while another data manager's reference shares the data file.
int DMsetFileMode(DMfileRef* file, bool shared);
void DMsetFileListed(DMfileRef* file, bool listed);
void DMsetFileName(DMfileRef* file, const strxxx& name);

// ---- slots and segments ----
int DMdbSegmentCount(const DMfileRef* file);
bool DMdbCanAddSegment(const DMfileRef* file);
int DMdbSizes(DMfileRef* file, uint32_t& total, uint32_t& free, uint32_t& system);
bool DMdbSegmentName(const DMfileRef* file, int segment, strxxx& out);
int DMdbAddSegment(DMfileRef* file, uint32_t blocks, int& number);
int DMdbDeleteSegment(DMfileRef* file, int segment);
int DMdbNewSlot(DMfileRef* file, const strxxx& name, const recdef& definition, int32_t& number);
bool DMdbSlotByName(DMfileRef* file, const strxxx& name, int32_t& slot);
void DMdbSlotName(DMfileRef* file, int32_t slot, strxxx& out);
int DMdbSlotInfo(DMfileRef* file, int32_t slot, DIRclassInfo& out);
bool DMdbSlotFlag(DMfileRef* file, int32_t slot);
int DMdbIndexText(dmdatafile* file, int32_t index, strxxx& out);
int DMdbRenameSlot(DMfileRef* file, int32_t slot, const strxxx& name);
int DMdbSetSlotUnique(DMfileRef* file, int32_t slot, bool unique);
int DMdbCheckSlotsDeletable(DMfileRef* file, const int32_t* slots, int count, int32_t& slot, int32_t& other);
int DMdbDeleteSlots(DMfileRef* file, const int32_t* slots, int count);

// What calculations ask of the data manager (calc/services.h), registered at start-up.
CALCdata DMcalcDataServices();
