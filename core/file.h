// The OS file object `qfile` and the services that belong to files.
//
// One qfile holds at most one target: a local file, a serial or parallel port (a terminal
// device), or a segment of a remote data file (remotefile.h). Every operation asks which one it
// holds (remote part, then port flag, then local) and answers a file error number, 0 for
// success: 1202 when the object is closed, the mapped system error otherwise (FILEmapOsError).
//
// Names are OS text (Windows-1252) as the program keeps them; they may use "\" and drive
// letters and are matched without regard to case (os/pathmap.h). The stored name is the full
// path of the open file as it exists on disk.
//
// Local files carry the sharing rules of the program's files: an exclusive open excludes every
// other open of the file and fails while one exists (1204), across processes too, and a file
// that is open anywhere cannot be deleted (1216). A file whose
// mode has no write bit at all counts as read-only: it cannot be opened for writing (1205),
// created over or deleted, whoever runs the program.
//
// Byte-range locks are open-file-description locks: closing another descriptor of the same file
// keeps them, other processes see them, and a range held through one object cannot be locked
// again through it until it is unlocked. A file opened read-only takes shared locks, which still
// exclude every writer's lock.
//
// A qfile is used by one thread at a time. Its destructor releases only the remote part and the
// port name: owners close the object first, since a copy (copyFrom) may share the descriptor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/strings.h"

class FILEremoteConnection;
struct PORTdcb;
struct PORTcells;

// The folder argument of the operations that take a name.
struct FILEfolder {
    enum kind_t : uint8_t {
        none,        // no folder
        searchPath,  // the no-folder token: no folder, and the opens try the search path
        sharedOpen,  // the value 1: no folder; the open honours the shared-write switch
        path,        // a folder, joined in front of the name as it stands
    };
    kind_t kind = none;
    std::string text;  // OS text, for path; callers pass folders that end in a separator

    FILEfolder() = default;
    FILEfolder(const char* folder) : kind(folder ? path : none), text(folder ? folder : "") {}
    static FILEfolder noFolderToken() { return make(searchPath); }
    static FILEfolder valueOne() { return make(sharedOpen); }

private:
    static FILEfolder make(kind_t k)
    {
        FILEfolder f;
        f.kind = k;
        return f;
    }
};

class qfile {
public:
    qfile();
    virtual ~qfile();
    qfile(const qfile&) = delete;
    qfile& operator=(const qfile&) = delete;

    // ---- opening and closing ----
    int create(const strxxx& name, const FILEfolder& folder, bool exclusive);
    int openResolvingLink(const strxxx& name, const FILEfolder& folder, bool readOnly, bool exclusive);
    int open(const strxxx& name, bool readOnly, bool exclusive);
    // The single open step: answers the system error code for FILEmapOsError, 0 when open.
    int openHandle(const strxxx& name, bool readOnly, bool exclusive, bool sharedWrite);
    // A new temporary file "ZV..." in the temporary folder (else "."), deleted on close; 0 or 1.
    // Without a name it is unlinked at once: only this file object reaches it, and nothing is
    // left behind when the process dies.
    int createTemp(bool named = true);
    void close();
    void copyFrom(const qfile& other);
    bool isSameOpenFile(const qfile& other) const;
    bool isFile(const strxxx& name, const FILEfolder& folder) const;

    // ---- data (positions -1 = current) ----
    int read(void* buffer, int32_t position, int32_t length);
    int readAvailable(void* buffer, int32_t position, int32_t length, int32_t& count);
    int write(const void* buffer, int32_t position, int32_t length);
    // Reading and writing at a position without moving the file's current position (one system
    // call; a remote file or a port goes through read and write).
    int readAt(void* buffer, int32_t position, int32_t length);
    int writeAt(const void* buffer, int32_t position, int32_t length);
    int32_t position();
    int seek(int32_t position);
    int32_t size();
    int setSize(int32_t size);
    int clear();
    // Writes what the system holds of the file to the disk: 0, or the file error when it failed.
    int flush();
    // The same for the data alone (and the size, which reading it needs), not the times.
    int flushData();
    // A file written whole before anything reads it (a new file that its maker renames into place
    // once it is done) needs none of the syncs its writers ask for on the way: while this is set,
    // flush and flushData answer 0 and do nothing, and the maker syncs the finished file once. It
    // stays set when the object closes and opens again.
    void deferSyncs(bool on) { syncsDeferred_ = on; }
    bool syncsDeferred() const { return syncsDeferred_; }
    bool lock(uint32_t offset, uint32_t length);
    void unlock(uint32_t offset, uint32_t length);
    // 0 when the file system locks byte ranges (another process holding byte 0 counts as yes),
    // else the error that it does not; a remote file answers 0.
    int probeLocking();
    handle& getBuffer();
    int32_t& bufferWord() { return bufferWord_; }

    // ---- names ----
    void getName(strxxx& out, bool full) const;
    bool setPortName(const strxxx& name);
    bool getPortName(strxxx& out) const;

    // ---- searching a folder ----
    // The first file or folder that a name with "*" and "?" in its last part matches (any case),
    // its name (without the folder) put in place of the pattern; false when none does. A name
    // without wildcards finds itself when it exists. Folders have no short alternate names here:
    // without long names a found name is the same as with them.
    bool FILEfindFirst(strxxx& pattern, bool longNames);
    // The next match of the search, into name; false when there is none (the search then ends).
    bool FILEfindNext(strxxx& name, bool longNames);
    void FILEfindClose();

    // ---- ports ----
    // Opens a terminal device exclusively for reading and writing.
    int openPort(const strxxx& name);
    // Configures an open port from a saved block, or from a settings text ("9600,n,8,1" then the
    // handshake letter R, H or X and the numbers characters per inch, lines per inch and time-out
    // in seconds, each 0 to 255), falling back to a profile's block when the text is no device
    // definition. cells holds the thread's print cells (in and out). flag is always cleared. 0,
    // 1202 when closed, 1221 for a number out of range, or PORTmapError of the system's answer.
    int setupPort(const PORTdcb* saved, bool& flag, const strxxx& settings, const PORTdcb* profile,
                  PORTcells& cells);
    // The fallback of setupPort when the settings build no device definition: the profile's block
    // applied as it was saved, after items 2 to 4 of the settings (characters per inch, lines per
    // inch, time-out) went into cells when the settings were used. PORTmapError of the system's
    // answer without a profile block; 1221 for a number out of range.
    int applyProfileState(const PORTdcb* profile, const strxxx& settings, bool settingsUsed, PORTcells& cells);
    // Notes now as the last receive time and, when timeoutSeconds >= 0, the port time-out.
    void stampReceive(int timeoutSeconds = -1);
    bool receiveTimedOut() const;

    // ---- remote data files ----
    int openRemote(const strxxx& name, bool readOnly, bool exclusive);
    // Selects a further segment of a remote data file on the connection of segment 1.
    int attachSegment(FILEremoteConnection* connection, int segment);
    int createSegment(FILEremoteConnection* connection, int segment);
    int deleteSegment();
    // Sends the segment's close request and lets go of the connection.
    void closeRemote();
    void releaseRemote();
    // Drops one reference to a shared remote connection; the last one closes and frees it.
    static void releaseConnection(FILEremoteConnection* connection);
    FILEremoteConnection* remoteConnection() const { return remote_; }
    int remoteSegment() const { return segment_; }

    bool isOpen() const { return remote_ || fd_ >= 0; }
    bool isPort() const { return port_; }
    bool isReadOnly() const { return readOnly_; }
    bool isNetwork() const { return network_; }

private:
    int openStep(const std::string& name, bool readOnly, bool exclusive, bool sharedWrite);
    int openLocal(const strxxx& name, bool readOnly, bool exclusive, bool sharedWrite);
    int finishFailedOpen(int osError, const strxxx& name);
    int useSegment(FILEremoteConnection* connection, int segment, bool create);
    int portRead(unsigned char* buffer, int32_t length);
    int portWrite(const unsigned char* buffer, int32_t length);
    int applyPortState(const PORTdcb& dcb, bool serial);
    void freeBuffer();

    int fd_ = -1;
    bool deleteOnClose_ = false;
    bool port_ = false;
    bool readOnly_ = false;
    bool network_ = false;
    bool syncsDeferred_ = false;
    FILEremoteConnection* remote_ = nullptr;
    int32_t segment_ = 0;
    int32_t remotePosition_ = 0;
    std::shared_ptr<handle> buffer_;
    int32_t bufferWord_ = 0;
    std::unique_ptr<str255> portName_;
    str255 name_;
    uint32_t lastReceive_ = 0;
    int16_t portTimeout_ = 0;
    uint32_t portWriteTimeoutMs_ = 0;  // 0: a write waits for as long as the port needs
    std::vector<std::string> found_;   // the matches of the folder search, and the next one
    size_t foundNext_ = 0;
};

// ---- module functions ----

// System error codes as FILEmapOsError reads them (the numbering of the platform the program's
// error numbers were made for).
enum FILEosError : int {
    FILEosOk = 0,
    FILEosNotFound = 2,
    FILEosPathNotFound = 3,
    FILEosTooManyOpen = 4,
    FILEosAccessDenied = 5,
    FILEosNoMoreFiles = 18,
    FILEosSharingViolation = 32,
    FILEosLockViolation = 33,
    FILEosOther = 31,
};
// The code of a C library error number.
int FILEosErrorOf(int errnoValue);
// otherKind false: opens, reads and writes (default 1001); true: creation, sizes (default 1002).
int FILEmapOsError(int osError, bool otherKind);
// The error number of a failed port open: system codes and negative profile codes.
int PORTmapError(int code);

int FILEdelete(const strxxx& name, const FILEfolder& folder);
bool FILEexists(const strxxx& name);
void FILEprefixFolder(strxxx& name, const FILEfolder& folder);
// Whether the name contains ":", "\" or "/".
bool FILEhasPath(const strxxx& name);
// Puts the message of a file error, naming the file, into the composed text (errors.h) and makes
// the error 101; errors without a message are left as they are. Answers the error it was given.
int FILEerrorText(int& error, const strxxx& name, bool forWrite, bool forRead);
// The folders a file is looked for in: counter 0 gives the folder of the thread's current data
// file, later calls the entries of "ZARVO". False (out empty) when they are used up.
bool FILEnextSearchFolder(int& counter, strxxx& out);
// The target of a shortcut (a symbolic link); 0, or -1 when the name is none.
int FILEresolveShortcut(const strxxx& name, strxxx& out);
bool FILEisOnNetwork(const strxxx& name);
// Waits one retry interval (20 ticks) for a lock, yielding and pumping; false on a user break.
bool FILEwaitForRetry();
// Waits 20 ticks while the current execution context keeps running its events; false as soon as
// the user breaks off. A lock that is in use is tried again after each such wait.
bool SYSwaitBreakable();

// Files open on network drives, and whether the program itself lies on one.
int FILEnetworkCount();
void FILEsetProgramOnNetwork(bool onNetwork);
// A system suspend is allowed while no file is open on a network drive and the program does
// not lie on one; otherwise, with interaction allowed, message 19006 is shown first.
bool FILEsuspendAllowed(bool interactive);

// The program-wide switch that makes opens with folder value 1 share writing.
void FILEsetSharedWrite(bool on);

// The program's folder, ending in its separator; false (out empty, OS tag) when unknown.
bool FILEprogramFolder(strxxx& out);
// Makes a folder (not its parents); false when it cannot be made.
bool FILEcreateFolder(const strxxx& path);
// Sets the folder the program counts as its own (a system path; empty: the folder of the running
// program file). The shell sets it from the program path at start; tests point it elsewhere.
void FILEsetProgramFolder(const std::string& folder);
// A program-relative name ("~" separating its folders) made into a full path in that folder.
void FILEprogramRelative(strxxx& name);
