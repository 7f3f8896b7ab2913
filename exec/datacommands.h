// The commands that drive native data files from methods: the main file and its connected files,
// file modes, finding records by index, preparing a record for insert or edit, updating and
// deleting, clearing files and fields, and the search settings; and the standard data-entry
// commands (application commands 5002 to 5009), which run them step by step.
//
// The state they share lives per execution context (DATAstate): the main file (a file reference:
// the kind of its file class group, number 0), its connected files, the kept search of the main
// file, the search settings, the prepared update and the wait-for-locks byte. Handlers report
// success in the thread record's flag; a data manager error clears the flag and goes through
// DMreportError. Inside a reversible block a handler first records what it changes, and the
// method's end puts it back (the main file, modes, search settings, connected files, a prepared
// update is cancelled).
//
// The file list window's model is in filelist.h.
//
// The data file and library commands (165, 166, 422 to 424, 243), the variables of file classes
// (430, 431) and the current search (18, 194, 196) are in datafilecommands.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "calc/valueref.h"
#include "core/strings.h"

class qcmdevent;
class qcontext;
class qthreadrec;
class libfile;
class methodcall;

inline constexpr int DATAerrNoPrepared = 8124;   // update without a prepared update
inline constexpr int DATAerrKindsDiffer = 8130;  // a field range over two kinds
inline constexpr int DATAerrNoMainFile = 8138;
inline constexpr int DATAerrUnknownFile = 8139;  // the main file named names nothing
inline constexpr int DATAerrUnknownModeFile = 8140;
inline constexpr int DATAerrNotFileClass = 8141;  // not a file class, or mode 2/3 for the main file
inline constexpr int DATAerrNotAFile = 8142;      // the line's field is not a file's
inline constexpr int DATAerrNoFindFile = 8143;    // a single file find without a field
inline constexpr int DATAerrNoConnectedFile = 8144;
inline constexpr int DATAnotFound = 21;  // the data manager found no such record
inline constexpr int DATAerrUnknownStateFile = 8145;
inline constexpr int DATAerrNotIndexed = 8146;
inline constexpr int DATAerrTooManyLines = 8155;  // more than 9 search lines
inline constexpr int DATAerrUnknownClearFile = 8171;
inline constexpr int DATAerrUnknownConnected = 25209;
inline constexpr int DATAerrLibraryNotOpen = 25213;
inline constexpr int DATAerrUnknownVariableFile = 25206;  // 430, 431: a name that names no file class
inline constexpr int DATAerrVariablesMainOnly = 25175;    // 430, 431 via the file list, elsewhere
inline constexpr int DATAerrNoFindWindow = 8147;
inline constexpr int DATAerrPromptCancelled = 1;  // no data file chosen in place of one that did not open
inline constexpr int DATAerrNoSuchClass = 230;  // the class named is not in the library
inline constexpr int DATAerrNoSession = 8907;  // 473 without an SQL session to take it
inline constexpr int DATAerrReadOnly = 1593;
inline constexpr int DATAerrLocked = 1028;
inline constexpr int DATAtextConfirmDelete = 8201;
inline constexpr int DATAtextNoMainFile = 8203;
inline constexpr int DATAtextNoWindow = 8204;
inline constexpr int DATAtextNoRecord = 8205;
inline constexpr int DATAtextNotNativeFile = 8208;
inline constexpr int DATAmaxConnected = 10;
inline constexpr int DATAmaxSearchLines = 9;
inline constexpr int32_t DATAkindStepEvent = 12;

struct DATAsearchLine {
    FVALREF ref;
    uint8_t options = 0;  // bits 0 to 3: options 1 to 4
};

// The search settings block: the search lines, kept, saved and put back as a whole.
struct SEARCHblock {
    std::vector<DATAsearchLine> lines;
    SEARCHblock() = default;
    SEARCHblock(const SEARCHblock&) = default;
    SEARCHblock& operator=(const SEARCHblock&) = default;
    ~SEARCHblock();  // destroys its entries
};

// The search a find or step of a file left behind: the index it went by and its options. The next
// step through that file by the same index and options goes on from it.
struct DATAkeptSearch {
    FVALREF file;
    int16_t column = 0;
    uint8_t options[3] = {};
};

// The connected files a file was given while it was the main file, kept while another file is.
struct DATAfileConnections {
    FVALREF file;
    std::vector<FVALREF> connected;
    uint8_t option2 = 0;
};

struct DATAstate {
    FVALREF mainFile;  // names nothing while there is no main file
    std::vector<FVALREF> connected;  // the main file's
    uint8_t connectedOption2 = 0;
    std::vector<DATAfileConnections> otherConnections;
    // The kept searches, one per file: a find in one file between the steps of a walk through
    // another leaves the walk's search as it was.
    std::vector<DATAkeptSearch> kept;
    SEARCHblock search;
    // The current search's calculation (no tokens: none), kept as its line gave it. It and a
    // current search class of the thread record exclude each other.
    int16_t searchCalcKind = 0;
    std::vector<uint8_t> searchCalc;
    uint8_t updateMode = 0;  // 0 edit, 1 insert
    FVALREF prepared;        // names nothing while no update is prepared
    // The column whose value the find variant of data entry looks for (names nothing while no
    // value was entered for it).
    FVALREF findRef;
    uint8_t waitForLocks = 0;
    bool hasMainFile() const { return !mainFile.isNull(); }
};

// The state of a context's thread record (made on first use), and its end with the record.
DATAstate& DATAstateOf(qcontext& context);
void DATAforgetRecord(const qthreadrec* record);

// The global data-command preference: on (the default), the commands that choose the main file
// work at once; off, they open the file list window first.
void DATAsetDirectCommands(bool on);
bool DATAdirectCommands();

// The global override of the read-only check before a prepare (80 to 82): on, a read-only main
// file may be prepared (its write fails later).
void DATAsetPrepareOverride(bool on);

// A library's default data file did not open: the user chooses one (the open dialog, starting
// at its name) and it opens. 0 when one opened; DATAerrPromptCancelled when none was chosen (or
// nobody can be asked); else the error of the opening.
int EXECpromptDefaultDataFile(const strxxx& fileName);

// Makes a file the main file; the connected files belong to each file, so those of the file
// before are put away and those the new main file was given before come back (the kept search
// names its own file and stays).
void DATAsetMainFile(DATAstate& s, const FVALREF& file);

// Steps through the main file and then its connected files: position starts at 0; false at the
// end (at once without a main file).
bool DATAnextFile(const DATAstate& s, int& position, FVALREF& out);
// Clears the record of the main file and of each of its connected files (each column empty), the
// old values kept for the end of a reversible block when keep is given: 0, or the data manager's
// error. Nothing without a main file.
int DATAclearMainFileRefs(DATAstate& s, methodcall* keep);
// Inside a reversible block: the file's current record is noted now and made current again when
// the call ends (a file whose variables are gone by then is left). 0, or the registration's error.
int DATAsaveFileState(methodcall& call, const FVALREF& file);
// Whether the context has a prepared update open (80 to 82 made one, and no update or cancel ended
// it).
bool CTXupdatePrepared(qcontext& context);
// The find of the find variant of data entry: the record whose indexed column holds the value
// entered for the context's find reference is found (with its connected files): 0, or non-zero
// when there is no find reference or no record holds the value. The cancel drops the reference.
int DATArunFind(qcontext& context);
void DATAcancelFind(qcontext& context);

// A file class group by name, as a file reference; false when the name names none.
bool DATAfileByName(const RECREF& ctx, const strxxx& name, FVALREF& out);

// How a command's parameter names file classes: 0 it does not; 1 one file class (empty: the main
// file); 2 a list of them separated by commas. And the names of such a list.
inline constexpr int DATAnamesOne = 1;
inline constexpr int DATAnamesList = 2;
int DATAfileNamesOf(int command);
std::vector<str255> DATAnameList(const str255& text);

// The standard data-entry commands (application commands 5002 to 5010): 0 or an error.
int DATAENTRYcommand(qcmdevent& command);

// Contributes the handlers to the command table (done by the table's first build); the data file
// commands' part.
void DATAcontribute();
void DATAcontributeFiles();

// Registers, inside a reversible block, an action that puts back what a command changes when
// the method ends: 0, or the error of the registration.
int DATAsaveUndo(const RECREF& ctx, qcontext& context, int command, std::function<void(qcontext&)> undo);
// The thread's current library: the one a method chose (424) while it is open, else the
// application's current library.
libfile* DATAthreadLibrary(qcontext& context);
// A data manager operation borrowed for one call, told whether to wait: no copy and no memory
// taken (a data command runs one for every record it steps to).
class DATAoperation {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, DATAoperation>)
    DATAoperation(F&& f)  // NOLINT(google-explicit-constructor): a lambda is passed as it stands
        : object_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, bool wait) { return (*static_cast<std::remove_reference_t<F>*>(o))(wait); })
    {
    }
    int operator()(bool wait) const { return call_(object_, wait); }

private:
    void* object_;
    int (*call_)(void*, bool);
};
// A data manager operation under the wait-for-locks byte: on a worker an operation refused for a
// locked record (1028) is repeated, the slice given up between tries, until the entry at the
// head of the context is cancelled; elsewhere it runs once, told whether to wait.
int DATAlockWait(qcontext& context, DATAoperation operation);
// While the data-command preference is off: the call goes back to the start of its line and the
// file list window opens first (main context only: elsewhere the error given).
int DATAviaFileList(methodcall* call, qcontext& context, int elsewhere);
// Whether the main file is a file class over a native data file (the data-entry commands).
bool DATAmainFileIsNative(DATAstate& s);
