// tqappfile: the object of one open library. A library is a native data file whose one file
// class, the class table (named by text 25013), holds one row per class:
//
//   1 class number (sequence)  2 name (255)  3 description (255)  4 kind  5 flags  6 created
//   7 last changed  8 unused  9 superclass name  10 check value of the flags  11 the class record
//   (a packed row whose columns are the class's slots)  12 its packed size  13 task class name
//   14 announced only  15 written for system tables
//
// with the sequence index on column 1 and one compound index: the first 12 characters of the
// name (without regard to case), the kind, the flags. Class numbers: 1 to 99 file classes, 256
// the library record (its settings, slot 9 the library block, libblock.h), 0xFF00000 and up
// classes that live only in the class cache (classcache.h); every other number an ordinary class.
//
// Every operation works in a transaction of the library's data file: the one of an update in
// progress (beginUpdate .. endUpdate), else one of its own that commits when the operation
// succeeds and is thrown away when it fails, so an operation never leaves a row half-written.
// Damaged rows and records read as missing or give an error; nothing read from the file is
// trusted (lengths and numbers are checked before use).
//
// Run-time errors of missing rows are reported with the source "appfile" and a code (1 to 9);
// the operation then answers 1.
#pragma once

#include <cstdint>
#include <memory>

#include "core/datestamp.h"
#include "core/file.h"
#include "core/strings.h"
#include "library/libbase.h"
#include "library/libblock.h"

class crb;
class dmbuffer;
class dmdatafile;
class dmfileclass;
class dmresolver;
class dmtrans;
class fldval;
class recdef;
struct DMfileStats;
struct LIBcacheEntry;
struct LIBsystemTables;
struct WSlisthead;

// Columns of the class table.
enum : int {
    LIBcolNumber = 1,
    LIBcolName = 2,
    LIBcolDescription = 3,
    LIBcolKind = 4,
    LIBcolFlags = 5,
    LIBcolCreated = 6,
    LIBcolChanged = 7,
    LIBcolSuperclass = 9,
    LIBcolCheck = 10,
    LIBcolRecord = 11,
    LIBcolRecordSize = 12,
    LIBcolTaskClass = 13,
    LIBcolAnnounced = 14,
    LIBcolSystemStamp = 15,
    LIBcolumnCount = 15,
};

// Class flags.
enum : int32_t {
    LIBflagHidden = 1,
    LIBflagAlwaysVisible = 2,
    LIBflagStoredOrder = 0x40,
};

// Slots of a class record this layer relies on.
enum : int {
    LIBslotKind = 1,
    LIBslotVersion = 2,
    LIBslotSystemHeader = 10,
    LIBslotFlags = 11,
    LIBslotBlock = 9,  // of the library record: the library block
};
inline constexpr int LIBrecordVersion = 6;

// The arguments of an open.
struct LIBopenArgs {
    bool shared = false;  // the program-wide shared (multi-user) open mode
    bool readOnly = false;
    bool create = false;
    bool setUp = false;     // default system tables for a new library, icon data after any open
    bool keepFile = false;  // a failed create keeps the half-made file
    // A new library written whole and then renamed into place by its maker, who syncs it once
    // when it is done: its commits leave their syncs out (a data file that is not durable).
    bool writtenWhole = false;
};

class tqappfile : public libfile {
public:
    tqappfile();
    ~tqappfile() override;

    // ---- opening and closing (libfile.cpp)
    // 0 or the error; converted is set when the open converted the library.
    int open(const strxxx& fileName, const FILEfolder& folder, const LIBopenArgs& args, bool& converted);
    void close();
    bool isOpen() const override { return dataFile != nullptr; }
    void release() override;

    bool isPrivateToTask() const { return privateToTask; }
    int makePrivateToTask();
    // The library's flag as the class browser sets it: the private-to-task flag of its block.
    // It cannot be cleared; once set, only a task opens the library (an interactive open is
    // refused). 0 or the error.
    bool libraryFlag() const { return isPrivateToTask(); }
    int setLibraryFlag() { return makePrivateToTask(); }
    // A change of the class table: true (false would make every writer answer 1028).
    bool beginUpdate();
    void endUpdate();
    // Switches the data file's read-only state (0 or the error), then takes it again.
    int setReadOnly(bool on);

    // ---- the library record (classtable.cpp)
    // Slot n of the library record (an empty character value when it cannot be read).
    void readLibraryColumn(int slot, fldval& out);
    void readSettingText(int slot, strxxx& out) override;
    // Assigns slot n (converted to the slot's type); writes the record when asked.
    int writeLibraryColumn(int slot, fldval& value, bool write);
    // Passwords: the text of entry n is never answered, only whether it is set (a mark of eight
    // asterisks, else empty); matching compares the hash.
    void getPasswordName(int n, strxxx& out);
    bool passwordMatches(int n, const strxxx& text);
    bool hasPasswords();
    int getPasswordLevel(int n);
    int setPasswordName(int n, const strxxx& text);
    int setPasswordLevel(int n, int level);

    // ---- maintenance (classtable.cpp)
    int maintainClassTable();
    int getFileStatistics(DMfileStats& out, uint32_t& classBytes);
    int ensureFileSize(uint32_t bytes);
    int copyToFile(qfile& target);
    int stampSystemTables(bool force);
    // Texts of library record slots 1, 30, 36, 37, 39, 41, 42, 47 and 53 (and of a class's
    // columns 2, 3, 9 and 13) brought into the internal character set; the first answers 22278
    // when the library is closed.
    int normaliseLibraryColumns();
    int normaliseClassTexts(int32_t number);
    bool isNotationOnly() const { return false; }

    // ---- the file classes as variable groups (fileclassgroups.cpp)
    // Every file class of the library (or the one numbered) becomes a named group of the variable
    // tables, so that methods reach its columns by name; it reads from the thread's current data
    // file.
    void notifyFileClasses();
    void notifyFileClass(int32_t number);

    // ---- classes (classtable.cpp)
    // The lookups and walks pass the classes that are not hidden, and those with flag bit 1;
    // show all passes every class, show hidden the hidden ones too while the design
    // environment's task is current (a walk passes over them after its first class).
    int refuseHiddenClass(const strxxx& name) override;
    bool findClassByName(const strxxx& name, int32_t& number, int& kind, bool showHidden, bool showAll) override;
    bool classRowsLost() const override { return rowsLost_; }
    bool nextClassOfKind(int32_t& number, int kind, strxxx& name, bool showHidden, bool showAll);
    bool nextClass(int32_t& number, strxxx& name, int& kind, bool showHidden, bool showAll);
    // The row after the number in number order, without any filter.
    bool nextClassByNumber(int32_t& number, int& kind);
    int createClass(const strxxx& name, int kind, int32_t& number);
    int deleteClass(int32_t number);
    void getFileName(strxxx& out) const;
    bool isSameFile(const strxxx& name, const FILEfolder& folder) const;
    bool classExists(int32_t number);
    void getClassName(int32_t number, strxxx& out);
    int renameClass(int32_t number, const strxxx& name);
    void getClassDescription(int32_t number, strxxx& out);
    int setClassDescription(int32_t number, const strxxx& text);
    int getClassKind(int32_t number);
    int32_t getFileClassNumber(int32_t number);
    int32_t getClassFlags(int32_t number);
    int setClassFlags(int32_t number, int32_t flags);
    bool readClassColumn(int32_t number, int column, fldval& out);
    int writeClassColumn(int32_t number, int column, fldval& value);
    // The superclass (library and number; none: false) and its name as stored.
    bool getSuperclass(int32_t number, libfile*& library, int32_t& superclass, strxxx* name);
    // Whether the class cache knows the class stores no superclass name (false: not known).
    bool knownWithoutSuperclass(int32_t number);
    bool getTaskClass(int32_t number, libfile*& library, int32_t& taskClass);

    // ---- class records (classrecords.cpp)
    int loadClassRecord(int32_t number, bool convert);
    int storeClassRecord(int32_t number, crb& record, const datestamptype* stamp);

    // ---- the class cache (classcache.cpp)
    int getClassRecord(int32_t number, crb*& record, bool convert);
    void releaseClassRecord(int32_t number);
    void dropClass(int32_t number);
    int writeBackClass(int32_t number, const datestamptype* stamp);
    int replaceClassRecord(int32_t number, crb& record);
    LIBcacheEntry* attachEditor(int32_t number, int which, void* window, int& error);
    static void detachWindowEverywhere(void* window);
    void detachEditor(int32_t number, int which, void* window);
    void* getEditor(int32_t number, int which);
    void setClassChanged(int32_t number, bool on);
    bool isClassChanged(int32_t number);
    void saveChangedClasses();
    bool hasChangedClasses();
    void dropLibraryClasses();
    int addCacheClass(crb* record, LIBcacheEntry*& entry, libfile* superLibrary, int32_t superclass,
                      libfile* taskLibrary, int32_t taskClass);
    static bool isCacheOnlyNumber(int32_t number) { return number > 0xFEFFFFF; }
    int beginWork() override;
    void endWork(bool flag) override;

    // The record definition of the class table (built once; the caller frees a copy).
    static recdef* classTableDefinition();

    // ---- fields
    dmdatafile* dataFile = nullptr;
    bool readOnly = false;
    uint32_t identityStamp = 0;
    bool privateToTask = false;
    bool converted = false;
    // The system tables in memory while the library is open (systables.h).
    std::shared_ptr<LIBsystemTables> systemTables;
    // The web-service interfaces of the library's remote task classes (webservices.h).
    std::shared_ptr<WSlisthead> webServices;

    // ---- the transaction of an operation (used by the files of this layer)
    class work {
    public:
        explicit work(tqappfile& library);
        ~work();
        work(const work&) = delete;
        work& operator=(const work&) = delete;
        dmtrans& t() { return *t_; }
        // 0 when the class table is ready in the transaction, else the error.
        int ready();
        // Ends a transaction of its own: commits when result is 0 and nothing is pending. The
        // result, or the transaction's error.
        int end(int result);

    private:
        tqappfile& lib_;
        dmtrans* t_ = nullptr;
        bool own_ = false;
        bool ended_ = false;
    };

    // The row of a class made current in the row buffer: 0, 22 when there is none, or an error.
    int seekRow(dmtrans& t, int32_t number);
    // A fresh row buffer of the class table (the caller deletes it); null when none can be made.
    dmbuffer* newRow(dmtrans& t);
    dmbuffer* row() { return row_; }
    // Writes the current row buffer back: 0 or the mapped error.
    int updateRow(dmtrans& t);
    // The library block from the library record (false when it cannot be read) and back.
    bool readBlock(dmtrans& t, LIBblock& out, int& error);
    int writeBlock(dmtrans& t, const LIBblock& block);
    // The validated flags of the current row.
    int32_t validatedFlags();
    static int mapError(int error);
    void runtimeError(int code, const strxxx& text);
    void runtimeError(int code, int32_t number);

private:
    bool nextClass(int32_t& number, strxxx& name, int& kind, bool showHidden, bool showAll, int ofKind);
    bool listOverRows(dmtrans& t, int32_t from, int32_t& number, strxxx& name, int& kind, bool showAll, int ofKind);
    bool nextClassOverRows(dmtrans& t, int32_t from, int32_t& number, strxxx& name, int& kind, bool showAll,
                           int ofKind);
    // Whether the current row is the class of the name (a file class's name in any case when the
    // library says so).
    bool rowNamed(const strxxx& wanted, bool anyCase);
    void reportNameIndexBroken();
    bool findClassOverRows(dmtrans& t, const strxxx& wanted, bool anyCase, int32_t& number, int& kind, bool showHidden,
                           bool showAll);
    int openFile(const strxxx& fileName, const FILEfolder& folder, const LIBopenArgs& args);
    int prepareClassTable(const LIBopenArgs& args);
    int createLibraryRecord(dmtrans& t);
    int checkBlock(const LIBopenArgs& args);
    void renameConverted(bool matched);

    dmresolver* dm_ = nullptr;
    dmfileclass* classTable_ = nullptr;
    dmbuffer* row_ = nullptr;
    dmtrans* update_ = nullptr;  // the transaction of an update in progress
    int updateDepth_ = 0;
    bool ownsUpdate_ = false;
    bool updateFailed_ = false;  // the update in progress ends without committing
    bool flushOnEnd_ = false;
    bool createdFile_ = false;   // this open made the file (a failed create deletes it)    // a new library: its files
                                 // are synced when the update ends
    void* workGuard_ = nullptr;  // the work context: exclusive use of the data file
    int workDepth_ = 0;
    str255 fileName_;
    // nextClass: where the last answer stood in name order, so that a deleted class goes on there.
    int32_t iterNumber_ = 0;
    unsigned char iterKey_[256] = {};
    bool iterKeyValid_ = false;
    bool rowListingReported_ = false;  // the name index's damage was reported since the open
    bool rowsLost_ = false;            // a lookup by name passed rows it could not read since the open
};
