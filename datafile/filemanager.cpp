// The registry of data managers and open data files, and the creation of data files: see
// filemanager.h.
#include "datafile/filemanager.h"

#include <cstring>
#include <new>
#include <utility>

#include "calc/vartable.h"
#include "core/byteorder.h"
#include "core/texts.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/io.h"

namespace {

// Keeps one process-wide manager with two linked lists: the data managers, each with its file
// references, and the open data file objects that those references share. DMattachDataManager
// creates the manager on first use and DMdetachDataManager deletes it with the last entry, so a
// data manager must be attached before it opens files. VARTopenDataFile gets the object from
// DMopenDataFileObject, which prefers one already open, and adds a reference to it. No reference
// count is stored: whether a file is still needed is found by walking the references.
// DMcreateDataFile writes an initial file image without registering it.
constexpr int errExists = 1227;
constexpr int errSingleUser = 1228;
constexpr int32_t cacheBytes = 64000;
// The serials of data file references in the live-object registry.
REGcounter fileRefSerials;

DMfileManager* manager = nullptr;
str15 dateNames[21];
unsigned char zeroImage[6] = {9, 0x99, 0x99, 0x99, 0x99, 0x99};
std::function<void(dmresolver*, DMfileRef*)> forgetHook;

DMmanagerEntry* entryOf(dmresolver* dm)
{
    if (!manager)
        return nullptr;
    for (DMmanagerEntry* e = manager->firstManager; e; e = e->next)
        if (e->dataManager == dm)
            return e;
    return nullptr;
}

void loadDateNames()
{
    // Strings 16009 to 16028 fill entries 1 to 20. Each name stops at the first space or equals
    // sign, or at the end of the text, and is cut to the 15 characters a str15 holds.
    for (int i = 1; i <= 20; ++i) {
        str255 text;
        RESloadString(16008 + i, text);
        int start = 0;
        if (i == 1) {
            int tilde = text.pos('~', STRtagNeutral);
            // Only the first string may carry a prefix ending in a tilde. Positions count from 1
            // here, 0 meaning not found, so the position used as a zero-based start is the
            // character after the tilde.
            if (tilde > 0)
                start = tilde;
        }
        int end = start;
        while (end < text.length() && text.chars()[end] != ' ' && text.chars()[end] != '=')
            ++end;
        int n = end - start > 15 ? 15 : end - start;
        dateNames[i].set(text.chars() + start, n, text.tag());
    }
}

// The folder as the OS file operations take it: the default-folder value with a name that has a
// path of its own means the name alone.
FILEfolder folderFor(const strxxx& name, const FILEfolder& folder)
{
    if (folder.kind == FILEfolder::searchPath && FILEhasPath(name))
        return FILEfolder();
    return folder;
}

// The open data file of that name, or null.
dmdatafile* findOpen(const strxxx& name, const FILEfolder& folder)
{
    if (!manager)
        return nullptr;
    // Files are matched by their segment 1 alone; an object whose segment 1 is not open is passed
    // over.
    for (dmdatafile* f = manager->firstFile; f; f = f->next)
        if (f->segments[1].isOpen() && f->segments[1].isFile(name, folder))
            return f;
    return nullptr;
}

// Deletes a journal that a data file of this name left behind: a new file must not inherit it.
void dropStaleJournal(qfile& file)
{
    str255 journal;
    file.getName(journal, true);
    // The suffix goes after the full name, extension included: orders.dat gives orders.dat.jnl. If
    // it cannot be appended, nothing is deleted, and the result of the delete is ignored because
    // there is usually no journal.
    if (!journal.isEmpty() && journal.concat(".jnl", 4, STRtagNeutral))
        FILEdelete(journal, FILEfolder());
}

// Whether a reference other than the one given names the data file.
bool referenced(const dmdatafile* file, const DMfileRef* except)
{
    // Every data manager's list is searched, since several can share one file object. With except
    // null any reference counts; a reference asking about itself passes its own address.
    for (DMmanagerEntry* e = manager ? manager->firstManager : nullptr; e; e = e->next)
        for (DMfileRef* r = e->refs; r; r = r->next)
            if (r != except && r->file == file)
                return true;
    return false;
}

bool refUsedElsewhere(const DMfileRef* ref) { return referenced(ref->file, ref); }

}  // namespace

// ---- the manager ----

DMfileManager::DMfileManager(int& error)
{
    loadDateNames();
    // The global pointer is still null while the constructor runs, so the cache is handed this
    // object directly.
    error = DMcacheCreate(*this, cacheBytes);
}

DMfileManager::~DMfileManager()
{
    while (DMmanagerEntry* e = firstManager) {
        firstManager = e->next;
        // These references are deleted without close(), so the forget hook is not called for them;
        // the file objects go in the loop below.
        while (DMfileRef* r = e->refs) {
            e->refs = r->next;
            delete r;
        }
        delete e->dataManager;
        delete e;
    }
    // This loop ends only because DMremoveOpenFile takes the head off the list, which it does only
    // while the global pointer is set. Whoever deletes the manager must clear that pointer
    // afterwards, not before.
    while (firstFile)
        DMremoveOpenFile(firstFile, false);
    DMcacheFree(*this);
}

DMfileManager* DMfileManagerGet() { return manager; }

const str15* DMdateNames() { return dateNames; }

const unsigned char* DMzeroImage() { return zeroImage; }

void DMsetForgetRefHook(std::function<void(dmresolver*, DMfileRef*)> hook) { forgetHook = std::move(hook); }

int DMattachDataManager(dmresolver*& out)
{
    out = nullptr;
    if (!manager) {
        int error = 0;
        manager = new (std::nothrow) DMfileManager(error);
        if (!manager)
            return ERRnoMemory;
        if (error) {
            delete manager;
            manager = nullptr;
            return error;
        }
    }
    auto* entry = new (std::nothrow) DMmanagerEntry;
    auto* dm = new (std::nothrow) dmresolver;
    if (!entry || !dm) {
        delete entry;
        delete dm;
        return ERRnoMemory;
    }
    entry->dataManager = dm;
    entry->next = manager->firstManager;
    if (manager->firstManager)
        manager->firstManager->prev = entry;
    manager->firstManager = entry;
    out = dm;
    return 0;
}

void DMdetachDataManager(dmresolver* dm)
{
    DMmanagerEntry* e = entryOf(dm);
    if (!e)
        return;
    // The entry must still be on the manager's list here: VARTcloseDataFile looks it up to unlink
    // the reference, and without that e->refs would keep pointing at a deleted one.
    while (e->refs)
        VARTcloseDataFile(e->refs);
    if (e->prev)
        e->prev->next = e->next;
    else
        manager->firstManager = e->next;
    if (e->next)
        e->next->prev = e->prev;
    delete e->dataManager;
    delete e;
    if (!manager->firstManager) {
        delete manager;
        manager = nullptr;
    }
}

// ---- open data files ----

void DMaddOpenFile(dmdatafile* f)
{
    if (!manager || !f)
        return;
    f->prev = nullptr;
    f->next = manager->firstFile;
    if (manager->firstFile)
        manager->firstFile->prev = f;
    manager->firstFile = f;
    DMcountChange();
}

void DMremoveOpenFile(dmdatafile* f, bool keepFile)
{
    if (!f)
        return;
    if (manager) {
        // An object that was never listed has no neighbours and is not the head, so the list stays
        // as it is and the object is just deleted.
        if (f->prev)
            f->prev->next = f->next;
        else if (manager->firstFile == f)
            manager->firstFile = f->next;
        if (f->next)
            f->next->prev = f->prev;
    }
    f->next = f->prev = nullptr;
    // Has to be set before the delete, the last moment at which the object can act on it.
    f->keepSegment1 = keepFile;
    DMcountChange();
    delete f;
}

int DMopenDataFileObject(dmresolver* dm, dmdatafile*& out, const strxxx& name, const FILEfolder& folder, bool multiUser,
                         bool readOnly, int option, qfile* file, bool isLibrary, bool durable)
{
    out = nullptr;
    if (!manager)
        return ERRnoMemory;
    FILEfolder where = folderFor(name, folder);
    if (dmdatafile* f = findOpen(name, where)) {
        // A single-user request accepts an object in either mode, but a multi-user request on an
        // unshared one is refused with 1228. readOnly and option are not compared with those of
        // the open object.
        if (f->shared || !multiUser) {
            out = f;
            return 0;
        }
        return errSingleUser;
    }
    qfile opened;
    if (file) {
        // A file passed in stays the caller's: the failure paths below close only what was opened
        // here.
        opened.copyFrom(*file);
    } else if (int e = opened.openResolvingLink(name, where, readOnly, !multiUser)) {
        return e;
    }
    if (!durable)
        opened.deferSyncs(true);
    // Sharing depends on byte locks, so they are tried out before the data file object is made.
    // Remote connections skip the probe.
    if (multiUser && !opened.remoteConnection() && (DMioLockTestFault(1) != 0 || opened.probeLocking() != 0)) {
        if (!file)
            opened.close();
        return DMerrNoLocks;
    }
    int error = 0;
    auto* f = new (std::nothrow) dmdatafile(dm, *manager, opened, multiUser, readOnly, isLibrary, option, error);
    if (!f) {
        if (!file)
            opened.close();
        return ERRnoMemory;
    }
    if (error) {
        DMremoveOpenFile(f, file != nullptr);
        return error;
    }
    out = f;
    return 0;
}

// ---- file references ----

DMfileRef::DMfileRef(dmresolver* dm, dmdatafile* f, uint8_t mode) : dataManager(dm), file(f), multiUser(mode)
{
    REGenter(this, DMfileRefTag, fileRefSerials.take());
}

DMfileRef::~DMfileRef() { REGleave(this); }

void DMfileRef::close()
{
    // Every data manager is told, not only the one that owns the reference.
    for (DMmanagerEntry* e = manager ? manager->firstManager : nullptr; e; e = e->next)
        if (forgetHook)
            forgetHook(e->dataManager, this);
    // The reference leaves itself out of the search, so the answer is the same whether or not it
    // has been unlinked yet. Clearing file afterwards keeps a second close from removing the
    // object again.
    if (file && !refUsedElsewhere(this))
        DMremoveOpenFile(file, false);
    file = nullptr;
}

int DMfileRef::setMultiUser(dmresolver*, bool wanted)
{
    // A refused change is not an error: with no file, or another reference to it, the current mode
    // comes back, so the caller must compare the result with what it wanted.
    if (!file || (multiUser != 0) == wanted || refUsedElsewhere(this))
        return multiUser;
    if (int e = DMsetShared(*file, wanted))
        return -e;
    multiUser = file->shared ? 1 : 0;
    return multiUser;
}

int DMsetFileReadOnly(DMfileRef* ref, bool wanted)
{
    // DMisOpenFile is asked before the reference's file is read, so a reference no longer open
    // gives DMerrNotOpen.
    dmdatafile* f = ref && DMisOpenFile(ref) ? ref->file : nullptr;
    if (!f)
        return DMerrNotOpen;
    if (f->readOnly == wanted)
        return 0;
    // The mode is the data file object's: another reference to it, or an update under way, keeps it.
    if (refUsedElsewhere(ref) || f->updateOwner)
        return 1238;  // in use
    // The segment files are opened again for the new mode.
    return DMsetReadOnly(*f, wanted);
}

int VARTopenDataFile(dmresolver* dm, const strxxx& name, const FILEfolder& folder, bool multiUser, bool readOnly,
                     int option, DMfileRef*& out)
{
    out = nullptr;
    DMmanagerEntry* entry = entryOf(dm);
    if (!entry)
        return ERRnoMemory;
    dmdatafile* f = nullptr;
    int e = DMopenDataFileObject(dm, f, name, folder, multiUser, readOnly, option, nullptr);
    // Each refusal is answered with one try in the opposite mode, and an error from that try is
    // final. multiUser is changed along with it so that the new reference records the mode
    // obtained.
    if (e == DMerrNoLocks && multiUser) {
        multiUser = false;
        e = DMopenDataFileObject(dm, f, name, folder, false, readOnly, option, nullptr);
    } else if (e == FILEerrInUse && !multiUser) {
        // Someone else has the file open: it is shared with them rather than refused.
        multiUser = true;
        e = DMopenDataFileObject(dm, f, name, folder, true, readOnly, option, nullptr);
    }
    if (e)
        return e;
    auto* ref = new (std::nothrow) DMfileRef(dm, f, multiUser ? 1 : 0);
    if (!ref) {
        // The object may have been open already for someone else, so it is removed only if no
        // reference names it.
        if (!referenced(f, nullptr))
            DMremoveOpenFile(f, false);
        return ERRnoMemory;
    }
    ref->next = entry->refs;
    if (entry->refs)
        entry->refs->prev = ref;
    entry->refs = ref;
    out = ref;
    return 0;
}

void VARTcloseDataFile(DMfileRef* ref)
{
    if (!ref)
        return;
    // Unlinking comes before close(), so a forget hook that walks the data manager's references no
    // longer meets this one.
    if (DMmanagerEntry* entry = entryOf(ref->dataManager)) {
        if (ref->prev)
            ref->prev->next = ref->next;
        else if (entry->refs == ref)
            entry->refs = ref->next;
        if (ref->next)
            ref->next->prev = ref->prev;
    }
    ref->next = ref->prev = nullptr;
    ref->close();
    delete ref;
}

DMfileRef* DMfirstFileRef(dmresolver* dm)
{
    DMmanagerEntry* e = entryOf(dm);
    return e ? e->refs : nullptr;
}

// ---- creating data files ----

int DMcreateDataFile(const strxxx& name, const FILEfolder& folder, bool larger, bool replace, qfile* file,
                     bool durable)
{
    // With blocks of 512 bytes the new file is 5120 bytes long, or 10240 when larger is set.
    const int32_t blocks = larger ? 20 : 10;
    FILEfolder where = folderFor(name, folder);
    qfile created;
    qfile* target = file;
    if (!target) {
        if (replace) {
            int e = FILEdelete(name, where);
            if (e && e != FILEerrNotFound)
                return e;
        } else {
            if (findOpen(name, where))
                return errExists;
            qfile probe;
            int e = probe.openResolvingLink(name, where, true, false);
            probe.close();
            // Denied, in use and read-only also show that something has the name. Any other error
            // lets the creation go ahead, which then reports its own failure.
            if (e == 0 || e == FILEerrDenied || e == FILEerrInUse || e == FILEerrReadOnly)
                return errExists;
        }
        if (int e = created.create(name, where, false))
            return e;
        // durable affects only a file created here; one passed in keeps its own sync setting.
        created.deferSyncs(!durable);
        dropStaleJournal(created);
        target = &created;
    }
    unsigned char* block = new (std::nothrow) unsigned char[512]();
    if (!block) {
        if (!file) {
            str255 full;
            created.getName(full, true);
            created.close();
            FILEdelete(full, FILEfolder());
        }
        return ERRnoMemory;
    }
    int error = 0;
    for (int32_t i = 0; i < blocks && !error; ++i)
        error = DMioWrite(*target, block, i * 512, 512, 1);
    // Block 0 gets its contents only after all blocks were written as zeros, so a failed fill
    // never leaves a filled-in header. For 10 blocks, offset 32 holds 9 and offset 80 holds 10.
    if (!error) {
        block[0] = larger ? 45 : 44;
        block[1] = 1;
        BYTEputLongBE(static_cast<uint32_t>(blocks - 1), block + 32);
        BYTEputLongBE(static_cast<uint32_t>(blocks), block + 80);
        BYTEputLongBE(1, block + 84);
        BYTEputShortBE(512, block + 92);
        block[510] = block[511] = 0xFF;
        error = DMioWrite(*target, block, 0, 512, 1);
    }
    if (!error)
        error = DMioSync(*target, 1);
    delete[] block;
    if (!file) {
        // The name is taken while the file is open and used after it is closed, to delete a file
        // left incomplete by an error. A file passed in is neither closed nor deleted.
        str255 full;
        created.getName(full, true);
        created.close();
        if (error)
            FILEdelete(full, FILEfolder());
    }
    return error;
}
