// The registry of native data files of the process: data managers, open data files, the block
// cache they share, and the creation of new data files.
//
// A data file is opened once per process: every data manager that opens it gets its own file
// reference (DMfileRef) to the one data file object, which goes when its last reference closes.
// The manager exists from the first data manager attached to the last one detached. Single-user
// and multi-user mode of a file are fixed while more than one reference shares it.
//
// Process-wide and not locked: callers work under the data manager discipline (one thread at a
// time in the engine).
#pragma once

#include <cstdint>
#include <functional>

#include "core/file.h"
#include "core/registry.h"
#include "core/strings.h"
#include "datafile/blockcache.h"

class dmdatafile;
class dmresolver;
struct DMcacheTier;

class DMfileRef;

// One attached data manager and its file references (newest first).
struct DMmanagerEntry {
    DMmanagerEntry* next = nullptr;
    DMmanagerEntry* prev = nullptr;
    dmresolver* dataManager = nullptr;
    DMfileRef* refs = nullptr;
};

class DMfileManager {
public:
    explicit DMfileManager(int& error);
    ~DMfileManager();
    DMfileManager(const DMfileManager&) = delete;
    DMfileManager& operator=(const DMfileManager&) = delete;

    DMmanagerEntry* firstManager = nullptr;
    dmdatafile* firstFile = nullptr;
    // The block cache (blockcache.h).
    DMblockSlot* slots = nullptr;
    int slotCount = 0;
    DMblockSlot* mostRecent = nullptr;
    DMblockSlot* leastRecent = nullptr;
    DMblockSlot* hash[64] = {};
    bool allocating = false;      // the guard of DMcacheAllocate
    // Where the search for a slot to give to another block may start: every slot less recently used
    // is taken (dirty, pinned or a header block). Null: at the least recently used.
    DMblockSlot* scanFrom = nullptr;
    DMcacheTier* tier = nullptr;  // clean copies of blocks that left the slots (blockcache.h)
};

// The process's manager, or null.
DMfileManager* DMfileManagerGet();

// The date-part names of date formats: entries 1 to 20 (entry 0 stays empty).
const str15* DMdateNames();
// The image of the number zero in the value code.
const unsigned char* DMzeroImage();

int DMattachDataManager(dmresolver*& out);
void DMdetachDataManager(dmresolver* dataManager);

// A data file reference is in the live-object registry under this tag, so that one held across a
// close (as an id, DMfileRefId) is known to be gone even when a new reference takes its address.
inline constexpr uint32_t DMfileRefTag = REGtag("DFRF");

class DMfileRef {
public:
    DMfileRef(dmresolver* dataManager, dmdatafile* file, uint8_t multiUser);
    ~DMfileRef();
    DMfileRef(const DMfileRef&) = delete;
    DMfileRef& operator=(const DMfileRef&) = delete;
    // Drops the reference; the data file object goes with its last reference.
    void close();
    // The resulting mode, or an error (negative).
    int setMultiUser(dmresolver* dataManager, bool wanted);

    DMfileRef* next = nullptr;
    DMfileRef* prev = nullptr;
    dmresolver* dataManager;
    dmdatafile* file;
    str255 text1;
    uint8_t multiUser;
    uint8_t byte0 = 0;
    uint8_t byte1 = 1;
    str255 text2;
};

// name and folder as the OS file operations take them; file: write into that open file instead.
// A file that is not durable is made without a sync.
int DMcreateDataFile(const strxxx& name, const FILEfolder& folder, bool larger, bool replace, qfile* file,
                     bool durable = true);
// isLibrary opens a library file (a data file of the library version). A file that is not durable
// is a new file written whole before anything reads it, whose maker syncs it once when it is done
// and renames it into place: its commits, from the first open's on, leave the syncs of its
// segments and journal out (qfile::deferSyncs). Only for a file nobody else has open; a crash on
// the way leaves a file to throw away.
int DMopenDataFileObject(dmresolver* dataManager, dmdatafile*& out, const strxxx& name, const FILEfolder& folder,
                         bool multiUser, bool readOnly, int option, qfile* file, bool isLibrary = false,
                         bool durable = true);
void DMaddOpenFile(dmdatafile* file);
void DMremoveOpenFile(dmdatafile* file, bool keepFile);

// The data manager's open: multi-user refused for want of byte locks (1276) opens single-user,
// and single-user refused because someone else has the file open (1204) opens multi-user; the
// reference goes to the head of the data manager's list. Closing drops it again.
int VARTopenDataFile(dmresolver* dataManager, const strxxx& name, const FILEfolder& folder, bool multiUser,
                     bool readOnly, int option, DMfileRef*& out);
void VARTcloseDataFile(DMfileRef* ref);
// The data manager's references, newest first.
DMfileRef* DMfirstFileRef(dmresolver* dataManager);

// What the layers above are told when a data manager forgets a file reference.
void DMsetForgetRefHook(std::function<void(dmresolver*, DMfileRef*)> hook);
