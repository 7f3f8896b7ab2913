// The chain of open libraries: opening a library with every check (same file, internal name,
// private to a task, password), loading its settings from the library record, creating a new
// library with its start-up task, closing one library or all of them (writing the settings
// back), finding libraries, deferred opens during start-up, and the method commands that open,
// create and close libraries.
//
// The chain is changed on the main execution context only. Internal names are unique among the
// open libraries (compared without regard to case); a name that cannot be made unique fails
// with 25202 instead of being stored twice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/file.h"
#include "core/strings.h"

class libfile;
class tqappfile;
struct THRVclassRef;

struct LIBopenOptions {
    bool create = false;
    bool closeOthers = false;
    bool systemLibrary = false;
    const strxxx* internalName = nullptr;  // empty or none: derived
    const strxxx* password = nullptr;      // none: no password given
    bool passwordRequired = false;
    bool interactive = false;
    bool rememberRecent = false;
};

// 0 with the library, or the error (no library); 0 without a library when the same file was
// open and would not close.
int APPopenLibrary(tqappfile*& out, const strxxx& fileName, const FILEfolder& folder, const LIBopenOptions& options);
// True when the library is closed (or was not open, or is closing already).
bool APPcloseLibrary(libfile* library, bool askFirst);
bool APPcloseAllLibraries(bool all, bool alreadyAsked);
// Whether every open library agrees to close (each library's close check, asked from the task
// that owns it).
bool APPlibrariesAgreeToClose();
// The command layer's close of a library it holds without its type (confirm: asking it first).
bool LIBcloseLibraryOf(void* library, bool confirm);
// The application's current library: the one a method chose while it stays open, else the one
// opened last (libraries of a task and private ones are not chosen).
libfile* APPgetCurrentLibrary();
// Makes an open library the current one; false (nothing changes) for a library that is not open,
// is owned by a task or is private.
bool APPmakeCurrentLibrary(libfile* library);
libfile* APPlibFirst(bool includeFlagged);
// From the first when library is null; onlyOfTask skips libraries owned by another task.
bool APPlibNext(libfile*& library, bool onlyOfTask, void* task);
libfile* APPlibFindByName(const strxxx& internalName, bool restrictToTask, void* task);
bool APPlibIsOpen(const void* object);
// The library's switches that send events to methods (library slots 8 to 11; ids 692 to 695 of
// its preferences, in this order): key, mouse, right-mouse and enable-and-show events. False for
// a library that is not open.
enum : int { LIBeventMouse = 1, LIBeventRightMouse = 2, LIBeventKey = 3, LIBeventStatus = 4 };
bool APPlibEventPrefs(const void* library, int which);
// The password index of an open library: with bit 15 set the password prompt is queued (answers
// 1, pending); otherwise the index and its level are stored (answers 0).
int APPsetPassword(libfile* library, int index);
void APPsaveAllChangedClasses();
void APPlogOffLibrary(libfile* library);
// Opens at once once start-up has finished, else queues the request; APPstartupOpens (run once
// after start-up, from the main loop) opens and starts the first queued request, else the library
// the command line names, lets later requests open at once and posts the start-up-complete event
// (50) behind what the main queue holds. Both answer the error of an open they made (0 when it
// opened, or when nothing opened yet); APPstartupOpens also gives the name of the file it opened
// and the error that kept the start-up task of a library that opened from opening (libfile::start).
// The Alt key held down opens without starting.
int APPopenLibraryLater(const strxxx& fileName, const FILEfolder& folder, bool closeOthers, bool systemLibrary,
                        bool start1, bool start2);
int APPstartupOpens(strxxx* fileName = nullptr, const strxxx* commandLineLibrary = nullptr, int* startError = nullptr);
bool APPstartupFinished();

// The derived internal name of a file (slot 30 first) among the open libraries; false when no
// unique name could be made.
bool LIBderiveInternalName(const strxxx& preferred, const strxxx& fileName, str255& out);
// The same rules with another test of a name in use (the open data files use theirs): the file
// name's last part, "$", "(", ")", "[", "]" and "." made "_", a three-character extension
// dropped, a digit added or counted up while the name is taken (at most 99 times), "X" for an
// empty name and "_" before a leading digit.
bool LIBmakeInternalName(const strxxx& preferred, const strxxx& fileName,
                         const std::function<bool(const strxxx& name)>& taken, str255& out);

// Options A, B and C: an explicit value, else whether the marker file of the option exists in
// the program folder (looked up once).
bool APPlibOptionFlag();
// The name of an open library, and of one of its classes (empty when either is gone).
void LIBlibraryName(void* library, strxxx& out);
void LIBclassName(const THRVclassRef& ref, strxxx& out);
bool LIBoptionB();
bool LIBoptionC();
void LIBsetOption(int which, int value);  // which 0 to 2; value -1 forgets the explicit value
// The method command's form: the library option byte takes an explicit value, on or off.
void LIBsetLibraryOptionByte(int32_t value);
// The program-wide shared (multi-user) open mode handed to every open.
void LIBsetSharedOpenMode(bool on);
bool LIBsharedOpenMode();
// The list-changed flag (set by every open and close).
bool LIBlistChanged(bool clear);
// The server name line "server=" of the configuration file named by text 20950.
void LIBserverName(strxxx& out);
int LIBsetServerName(const strxxx& name);

// Settings of an open library: loaded from the library record (with the file classes announced
// when asked, and the password index), and written back.
int LIBloadSettings(tqappfile& library, bool announce, int passwordIndex);
int LIBsaveSettings(tqappfile& library);
// Whether a slot of the library record is one that settings never write (format version, block,
// flags copy).
bool LIBreservedSlot(int slot);
// The library joins the chain at its end (the last step of loading its settings).
void LIBappendOpenLibrary(libfile* library);
// It leaves the chain again without closing (a library that a tool keeps open for a while).
void LIBremoveOpenLibrary(libfile* library);

// The method commands: 46 open, 425 create, 426 close. flag gets the command's true/false result.
// Answers the command's error (1109, 1585, 1586 and 25202; 8115 without text, 25171 off the main
// context); other errors are left in the thread's error code and text.
enum : int {
    LIBcmdKeepOthers = 1,   // option 1: the other libraries stay open
    LIBcmdNoStartup = 4,    // option 3: the start-up task is not opened
    LIBcmdNoQuestions = 8,  // option 4: an older library converts without questions
};
int LIBcommandOpen(const strxxx& text, int options, bool create, bool& flag);
// The files of a list the program was handed (dropped, or given by the design environment): a
// library, with or without its start-up, beside those open; a data file as the open command opens
// one. 0 or the open's error.
int LIBopenListedLibrary(const strxxx& path, bool withStartup, void*& library);
// The same for a library the frame is handed (a second start of the program gives its file).
int LIBopenHandedLibrary(const strxxx& path, bool withStartup);
int LIBopenListedDataFile(const strxxx& path);
int LIBcommandClose(const strxxx& text, bool& flag);
// The text of an open command split from its end at "," or "/" (at most twice for 46, once for
// 425), each part trimmed; the password is upper-cased.
void LIBsplitOpenText(const strxxx& text, bool create, str255& file, str255& internal, str255& password);
// The thread's error of the last command (code and number), for callers without a thread record.
int LIBlastCommandError();
