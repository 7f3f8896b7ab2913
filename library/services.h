// What the library layer asks of the layers above it: questions and working messages, the
// design environment, tasks and instances, class formats and conversion, system tables, data
// files and the recently opened lists.
//
// The layers that exist fill their members in their provides.cpp (app/startup.cpp calls them in
// layer order); tests register fakes. A member left empty means the layer is not there: a question
// is answered No, no message shows, nobody is told, a class record gets only its kind and version,
// nothing converts, no instance exists.
//
// library/ holds libraries, their class tables, the class cache and the chain of open libraries.
// Subject: header.
//   library object base (registry, close checks, start):  libbase.h
//   library file, class table, class records:             libfile.h (libfile.cpp, classtable.cpp,
//                                                         classrecords.cpp)
//   the library block and its passwords:                  libblock.h
//   the class cache:                                      classcache.h
//   open libraries and their commands:                    openlibs.h (openlibs.cpp, libsettings.cpp,
//                                                         libcommands.cpp)
//   class records: making, packing, loading, storing:     classrecords.h
//   program preferences:                                  prefs.h
//   the class format base (slots and lines of a record):  classformat.h
//   class references, class data blocks:                  classref.h
//   the method name index of a class item:                methodindex.h
//   fitting content into a box:                           rectfit.h
//   text-line files, product texts, platform headers:     textlines.h
//   the icon cache:                                       icons.h (icons.cpp, icondraw.cpp,
//                                                         iconcursors.cpp; inside: iconcache.h)
//   the picture file catalogue:                           picturecatalog.h
//   the design environment's entries, tools, notifications: idetable.h (idetable.cpp, idelibs.cpp)
//   instances, their list and method calls:               instance.h (instance.cpp, instlife.cpp,
//                                                         methodres.cpp)
//   the stored form of instances:                         instbinary.h
//   name lists of variables, lines and methods:           namelists.h
//   shared error numbers:                                 errnums.h
//   system tables (fonts, colours, date and other formats): systables.h
//   font and colour values, installed fonts:              qspec.h
//   the class format of file classes:                     filefmt.h
//   opening and closing data files:                       datafiles.h
//   web-service interfaces of the remote task classes:    webservices.h (webservices.cpp,
//                                                         webservicetypes.cpp, webservicelists.cpp)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"

namespace os {
class Surface;
}
class APPFMT;
class BASEmenuLines;
class BASEtoolbarButtons;
class appinst;
class instlevel;
struct INSTcall;
class crb;
class fldval;
class libfile;
class qlist;
class tqappfile;
class INSTFMT;
struct CLASSREF;
struct COPYmove;
struct RECREF;
struct fftdesc;

// A column of a schema class as the web-service interfaces describe it.
struct LIBschemaColumn {
    std::string name;
    std::string description;
    std::string className;  // the schema of a list or row column
    int32_t type = 0;
    int subtype = 0;
    int32_t length = 0;
};

struct LIBservices {
    // From library/
    // ---- the user
    // A No/Yes question (default No); true for Yes.
    std::function<bool(const strxxx& text)> askNoYes;
    // An OK box with an error's message.
    std::function<void(int error)> showError;
    // An OK box with a text of its own.
    std::function<void(const strxxx& text)> showText;
    // From windows/
    // The working message: shown with a text, closed.
    std::function<void(const strxxx& text)> workingOpen;
    std::function<void()> workingClose;
    // From sql/
    // The wait cursor on and back.
    std::function<void(bool on)> waitCursor;
    // From library/
    // Whether the Alt key is down.
    std::function<bool()> altDown;

    // From exec/
    // ---- tasks and execution contexts
    // The running task (null: none), whether it is the design environment's task, and whether
    // the caller runs on the main execution context (empty: yes).
    std::function<void*()> currentTask;
    // Later from ide/
    std::function<bool()> isDesignTask;
    // From exec/
    std::function<bool()> onMainContext;
    // Whether several tasks run (the close of a library owned by another task is then refused).
    std::function<bool()> severalTasks;

    // From library/
    // ---- instances of a library
    // Asked whether every task and instance of the library may close (with the task asking, or
    // forced); the number of instances still open; closing them all.
    std::function<bool(libfile& library, void* task, bool force)> canCloseInstances;
    std::function<int(libfile& library)> instanceCount;
    std::function<void(libfile& library)> closeInstances;
    // From exec/
    // Opens the library's start-up task class (its name) with the start options and parameter
    // bytes: 0, or the error that kept it from opening (its class could not be read).
    std::function<int(libfile& library, const strxxx& taskClass, int options, const unsigned char* parameters,
                       int32_t length)>
        openStartupTask;
    // From windows/
    // Asks for the password of a library whose access level is negative (application event 30
    // for the library): the level it grants, or the library closed.
    std::function<void(libfile& library)> askAccess;

    // From exec/
    // ---- running instances (instance.h)
    // (currentTask and the core's default task answer an appinst of kind 6 or 32, or null.)
    // Runs a method of a level's class (by name when call.name is set, else by number); true
    // when it was handled. Empty: no method runs.
    std::function<bool(instlevel& level, INSTcall& call)> runInstanceMethod;
    // Whether a line of the level's class has the method (with skipEmpty, one with code).
    std::function<bool(instlevel& level, int line, int number, bool skipEmpty)> levelHasMethod;
    // From library/
    // Runs a method through the external component object of a level.
    std::function<bool(instlevel& level, INSTcall& call)> runExternalMethod;
    // From exec/
    // Makes a task the current one (construct runs in the instance's task).
    std::function<void(appinst* task)> switchTask;
    // An instance goes: its pending method calls leave every execution context (as a task's too
    // for task kinds) and the debugger forgets it.
    std::function<void(appinst& instance)> instanceGoing;
    // A close during construct resets the run mode of the running methods.
    std::function<void()> resetRunMode;
    // Later from windows/ (the methods of a class's lines, as fields have them). Empty: none are copied.
    // The methods of a line of the level's class are copied into the dynamic method row id.
    std::function<void(instlevel& level, int line, int id)> copyLineMethods;

    // Later from windows/ (the class formats above add their own slots to a new record). Empty: slot 1 the
    // kind, slot 2 the format version.
    // ---- class records and formats
    // A new class record for a kind (error out: 0 or the error); empty: slot 1 the kind, slot 2
    // the current format version.
    std::function<crb*(int kind, int& error)> newClassRecord;
    // From exec/
    // The format of a kind whose format layer is there (null: the base format serves), over the
    // class of a library (record none) or over a record built in memory.
    std::function<APPFMT*(int kind, tqappfile* library, int32_t number, crb* record, int& error)> newKindFormat;
    // From windows/
    // The same for window, report and remote form classes (kinds 2, 3 and 33): null for other
    // kinds. Empty: the base format serves them too.
    std::function<APPFMT*(int kind, tqappfile* library, int32_t number, crb* record, int& error)> newWindowFormat;
    // From menus/
    // The same for menu classes (kind 5): null for other kinds. Empty: the base format serves them too.
    std::function<APPFMT*(int kind, tqappfile* library, int32_t number, crb* record, int& error)> newMenuFormat;
    // From sql/
    // The same for schema, table and query classes (kinds 9, 10 and 12): null for other kinds.
    // Empty: the base format serves them too.
    std::function<APPFMT*(int kind, tqappfile* library, int32_t number, crb* record, int& error)> newSqlFormat;
    // From menus/
    // The same for toolbar classes (kind 8): null for other kinds. Empty: the base format serves.
    std::function<APPFMT*(int kind, tqappfile* library, int32_t number, crb* record, int& error)> newToolbarFormat;
    // From exec/
    // The lines of a method's stored code as the method layer reads them: for each line its
    // command number, and the kind and bytes of its first parameter. False when the code cannot
    // be read.
    struct methodLine {
        int command = 0;
        int firstKind = 0;
        std::string firstParameter;
        std::string bytes{};  // the whole line as stored
    };
    std::function<bool(const std::string& code, std::vector<methodLine>& out)> readMethodLines;
    // Later from exec/ (a class method run for a notation call). Empty: the call is not answered.
    // The method layer runs a class method for a notation call (the selected item and method of
    // the format), on the main context when the call comes from another one for a window
    // instance: 0 or an error. And the notation layer's method nesting limit (default 30).
    std::function<int(INSTFMT& format, void* instance, void* parameters, fldval& result)> runClassMethod;
    // From notation/ (the notation's method nesting limit). Empty: 30.
    std::function<int()> methodNestingLimit;
    // From exec/
    // Brings the stored code of a method of (library, class) from an older library to the
    // current form; true when anything changed.
    std::function<bool(std::string& code, tqappfile* library, int32_t number)> upgradeMethodCode;
    // Later from notation/ (references in stored method code remapped). Empty: nothing changes.
    // Rewrites the references in a method's stored code through a class format's link table; true
    // when anything changed.
    std::function<bool(std::string& code, void* linkTable, bool flag)> remapMethodCode;
    // From notation/
    // The notation id of a "$" name (0: not a notation name), and the name of an id.
    std::function<int(const strxxx& name)> notationId;
    std::function<void(int id, strxxx& out)> notationName;
    // Later from exec/ (a qualified class name among the open libraries). Empty: the library's own classes
    // only.
    // A class name (possibly qualified by a library name and the separator) resolved among the
    // open libraries; false when it names no class.
    std::function<bool(libfile* from, const strxxx& name, libfile*& library, int32_t& number)> resolveClassName;
    // From notation/
    // A notation path that names a class (item kind 11) or a method of a class (item kind 19, no
    // sub-member): its library and class number; for a class its kind (and, when dataFile is
    // given, the data file the chain names); for a method kind 20 and the member number. False
    // for any other path.
    std::function<bool(const strxxx& path, const void* context, libfile*& library, int32_t& number, int& kind,
                       int32_t& member, void** dataFile)>
        classFromNotation;
    // From print/ (report classes' sections). Empty: no section, so no section is inherited.
    // The section kind of a report class's line (1 to 25; 26 for a line that marks no section).
    std::function<int(APPFMT& format, int32_t row)> lineSection;
    // Later from print/ (report classes' inherited lines). Empty: no fix-up.
    // The fix-up of a line copied in from a superclass at a position (its position column, and
    // its field references resolved again by name in the class).
    std::function<void(APPFMT& format, int32_t row)> adoptInheritedLine;
    // Later from ide/ (the data tools, new libraries' system tables, the class notation method of text
    // 15365). Empty: 3, no tables, no stamp.
    // The data tools' state of a file class that has variable data (3: not available).
    std::function<int(tqappfile& library, const void* context, int32_t number)> fileClassState;
    // The default system tables of a new library (0 or an error).
    std::function<int(tqappfile& library)> createSystemTables;
    // Evaluates the class notation method of text 15365 for a library (false when it fails).
    std::function<bool(tqappfile& library, int32_t& result)> systemTableStamp;
    // Later from notation/ (notation method 74). Empty: the class goes unasked.
    // A cache-only class is asked to go away (notation method 74).
    std::function<void(tqappfile& library, int32_t number)> cacheClassGoing;
    // From windows/ (design windows; later the other editors of ide/)
    // An editor window commits its pending edits into a class record (message 9).
    std::function<void(void* window, tqappfile& library, int32_t number)> editorCommit;
    // Later from ide/ (icon files). Empty: no record is the icon data's, nothing is loaded.
    // Whether the record is the one the library's icon data holds.
    std::function<bool(tqappfile& library, crb* record)> iconRecord;
    // Loads the library's icon data.
    std::function<void(tqappfile& library)> loadIcons;
    // Later from ide/
    std::function<void(libfile& library, int32_t number)> announceFileClass;

    // From library/
    // An application event (32 first library opened, 33 last library closing) posted and run.
    std::function<void(int code)> appEvent;
    // Later from ide/ (a new library's start-up task gets its methods). Empty: it has none.
    // The start-up task class of a new library gets its construct and destruct methods.
    std::function<void(tqappfile& library, int32_t number)> newStartupTask;

    // Later from ide/
    // ---- the design environment and other listeners
    // Notifications ("$v4_libopened", "$v4_libclosed", ...) about a library.
    // From ide/ (the debugger)
    std::function<void(const char* event, libfile& library)> ideNotify;
    // From exec/
    // Every open instance, editor and system-table editor of a class is told that it changed.
    std::function<void(tqappfile& library, int32_t number)> classChanged;
    // From exec/
    // A class's record changed in memory or left the class cache (the method cache lets go of
    // the methods it parsed from the record; absent, nothing is told).
    std::function<void(tqappfile& library, int32_t number)> classRecordChanged;
    // From ide/ (the class browser)
    // A column of a class's row changed.
    std::function<void(tqappfile& library, int32_t number, int column)> classColumnChanged;
    // Later from external/
    // A stored schema (kind 9) or remote task (kind 32) class changed.
    std::function<void(tqappfile& library, int32_t number, int kind)> webServicesChanged;
    // From server/
    // The web-services hook hears of a library's interfaces: kinds 3 and 4 (the library opened or
    // closed; text its name), 6, 7 and 8 (an interface to refresh, gone, new; text its name), 5 and
    // 10 (description value 1 or 2 of the interface named is wanted: result gets the hook's
    // answer). False when no answer could be had (no hook task, or not on the main context).
    std::function<bool(int kind, tqappfile* library, const strxxx& text, fldval* result)> webServicesHook;
    // From server/
    // The web-service name a remote task class (kind 32) gives in its class format; empty when none.
    std::function<void(tqappfile& library, int32_t number, strxxx& out)> remoteTaskServiceName;
    // From sql/
    // The columns of a schema class (kind 9) in order, and whether lists made from it get a table
    // instance. 0, or the error of its class format.
    std::function<int(tqappfile& library, int32_t number, std::vector<LIBschemaColumn>& out, bool& tableInstance)>
        schemaColumns;
    // From ide/ (the class browsers; windows and the component store are not told yet)
    // Windows, the class browser and the component store are told that a library opened
    // (code 29) or closed (code 28).
    std::function<void(libfile& library, int code)> broadcast;
    // From exec/
    // The closing library's windows, contexts, print jobs and pending calls go.
    std::function<void(libfile& library)> closeLibraryWindows;
    // From library/
    // Every open data file closes (the last library closed).
    std::function<void()> closeAllDataFiles;
    // Later from ide/
    // ---- the design environment's entries, tools and notifications
    // An entry of the object table came (with its hidden flag) or went: the menus, the toolbar
    // and the design commands follow.
    std::function<void(int id, bool added, bool hidden)> ideEntryChanged;
    // The tool list changed: the tools menu and its toolbar button follow.
    std::function<void()> ideToolsChanged;
    // Entry 4's toggle state changed: its button and menu check follow.
    std::function<void(bool on)> ideToggleChanged;
    // From ide/
    // Runs a task's design action (method 169 on a new item for the task) with an argument.
    std::function<void(void* task, int32_t argument)> ideRunAction;
    // From fields/
    // The notation item of a field, asked of its window (null when none); it lives until the next ask.
    std::function<void*(void* field)> fieldItem;
    // From ide/
    // Calls a task's method by name with the item (when not null) and values as parameters, under
    // the design environment's SQL session, restoring the current task, session and run mode.
    std::function<void(void* task, const char* method, void* item, const std::vector<fldval*>& values, fldval* result)>
        ideCallMethod;

    // ---- icon data files (the icon file layer)
    // One icon of a page: its place (0 to 19), its default size class (1 to 3), its source
    // picture's size, its flags word, and whether its page has alpha pictures.
    struct iconLookup {
        uint32_t id = 0;
        int position = 0;
        int defaultKind = 0;
        int width = 0;
        int height = 0;
        uint32_t flags = 0;
        bool alpha = false;
    };
    // From ide/ (icon data files and the libraries' "#ICONS" tables). Empty: no file opens.
    // Opens an icon data file read-only (null, error set, when it does not open), the icon file
    // of a library (its "#ICONS" table, empty while the library has none; null for a library that
    // is not an open library file), and closes one.
    std::function<void*(const strxxx& path, int& error)> iconFileOpen;
    std::function<void*(libfile& library)> iconFileOfLibrary;
    std::function<void(void* file)> iconFileClose;
    // 21 when the file holds the icon, with its page.
    std::function<int(void* file, uint32_t id, int32_t& page)> iconFileFind;
    // 21 when the page exists, with its flags and name.
    std::function<int(void* file, int32_t page, uint32_t& flags, strxxx& name)> iconFileReadPage;
    // The icons of a page (at most 20 are used).
    std::function<void(void* file, int32_t page, std::vector<iconLookup>& out)> iconFileReadLookup;
    // The picture of a page, or its alpha picture (null when the page has none).
    std::function<std::shared_ptr<os::Surface>(void* file, int32_t page, bool alpha)> iconFilePicture;
    // The icon data files of the picture catalogue: opened by path in an open mode (0 the default,
    // 1 the plain one; null when it does not open), closed, and the rows of one of its file classes
    // (by name) with every column as text (false when the file has no such class).
    std::function<void*(const strxxx& path, int mode)> catalogueOpen;
    std::function<void(void* file)> catalogueClose;
    std::function<bool(void* file, const strxxx& fileClass, std::vector<std::vector<std::string>>& rows)> catalogueRows;
    // Later from windows/ (page pictures prepared for the display). Empty: drawn as stored.
    // A page picture prepared for the display (page flag 0x10).
    std::function<void(os::Surface& picture)> preparePicture;
    // Later from windows/
    // Every window is redrawn and the toolbars refreshed (after the icons were reloaded).
    std::function<void()> redrawAllWindows;
    // From menus/
    std::function<void()> refreshToolbars;

    // ---- the design environment's menus, toolbar and windows (idetable.h)
    // From menus/
    // An installed menu's lines (115 the design menu, 1532 its tools menu); null when not installed.
    std::function<BASEmenuLines*(int menu)> installedMenu;
    // The design toolbar (19145); null when there is none.
    std::function<BASEtoolbarButtons*()> ideToolbar;
    // From ide/
    // The recently edited classes (menu 106): operation 0 empties the list, 1
    // and 2 enter a class (design, methods), 3 and 4 drop or rename a class's entries, 5 drops
    // the entries of a library.
    std::function<void(int operation, libfile* library, int32_t number)> classMenuUpdate;
    // Later from ide/
    // The application's design commands are refreshed (entry 0 came or went).
    std::function<void()> refreshDesignCommands;
    // Tests only: the task's own class's library is the answer (BASEtaskLibrary); tests give tasks that are
    // no instances.
    // The library of a task (empty: an instance's class's library).
    std::function<libfile*(void* task)> taskLibrary;
    // From windows/
    // The task of a window field of kind 700 whose window belongs to the design environment (null
    // for any other field).
    std::function<void*(void* field)> designWindowTask;
    // From windows/
    // The task of a window (null when none).
    std::function<void*(void* window)> windowTask;
    // The open windows in order: the window field, its instance's library and class name.
    struct openWindow {
        void* field = nullptr;
        libfile* library = nullptr;
        std::string className;
    };
    std::function<std::vector<openWindow>()> openWindows;

    // Later from ide/
    // The recently opened libraries: a path renamed.
    std::function<void(const strxxx& oldPath, const strxxx& newPath)> recentReplace;

    // From exec/
    // ---- copying methods and remapping references (the method layer)
    // Passes every method line and variable definition of the class through a link table
    // (klinktab, linktable.h); ownOnly leaves out the kind's own format. 0, 3 when cancelled, or
    // a write error.
    std::function<int(INSTFMT& format, void* linkTable, bool ownOnly)> remapClassReferences;
    // The work of INSTFMT's copying and variable operations (instfmt.h says what each does); the
    // format is the accessor the operation was called on. Absent: nothing is copied or removed, no
    // block is made or read (1), and every variable counts as used.
    std::function<void(INSTFMT& target, int targetItem, INSTFMT& source, int sourceItem)> copyItemFrom;
    std::function<int(INSTFMT& format, std::string& block, int item, int method)> exportItem;
    std::function<int(INSTFMT& format, const std::string& block, int item, int method)> importItem;
    std::function<void(INSTFMT& target, INSTFMT& source)> copyVariablesFrom;
    std::function<void(INSTFMT& target, INSTFMT& source, bool rename, bool overwrite, qlist* report)>
        mergeVariablesInto;
    std::function<void(INSTFMT& format, bool renumber, bool taskGroup, bool classGroup, bool instanceGroup)>
        removeUnusedVariables;
    std::function<void(INSTFMT& format, bool renumber)> removeUnusedLocalVariables;
    std::function<bool(INSTFMT& format, int32_t kind, int32_t number, int item, int method)> isVariableUsed;
    std::function<void(INSTFMT& format, int32_t kind, int32_t number)> unbindVariable;
    std::function<int(INSTFMT& format, const RECREF& ctx, const strxxx& name, fftdesc& type, COPYmove& move)>
        moveVariable;
    std::function<int(INSTFMT& format, void* linkTable, int item, bool cancellable)> remapItemLines;
    // Tokenises every stored calculation of a class again and resolves its references anew: the
    // first error (the class then is not written back), or 0.
    std::function<int(const CLASSREF& ref)> recompileClass;
    // From windows/
    // Whether the open working message's cancel was pressed (pending messages are handled first);
    // empty: no working message is open.
    std::function<bool()> workingCancelled;
    // From server/
    // Writes a line to the trace log.
    std::function<void(const strxxx& text)> traceLine;
    // From ide/
    // Shows the trace log window: made with room for that many lines when it is not open, else
    // brought to the front. Empty: no window shows the log.
    std::function<void(std::int32_t lines)> showTrace;
    // ---- system tables owned by other layers (systables.h)
    // From library/ (colourmap.h)
    // The colour map of a library: the colour of entry n (1 to 271; false outside the map or
    // without a colour map), the 16-bit colour code held at entry n, storing a value at entry n (below 2000
    // as it stands, else turned into a colour code), writing the map back (0 or an error), and
    // loading it again from "#COLORMAP".
    std::function<bool(libfile& library, int n, uint32_t& colour)> colourMapColour;
    std::function<bool(libfile& library, int n, int32_t& code)> colourMapCode;
    std::function<bool(libfile& library, int n, int32_t value)> colourMapSet;
    std::function<int(libfile& library)> colourMapSave;
    std::function<void(libfile& library)> colourMapReload;
    // From external/
    // The external component libraries ("#EXTCOMPLIBS") of a library are loaded again.
    std::function<void(libfile& library)> componentLibrariesReload;
    // A library closes: the external routines it may have opened close (not the functions), and
    // external events stop being routed. Empty: routines stay open until shut-down.
    std::function<void(libfile& library)> externalRoutinesClose;
    // Later from external/
    // The last open library closes: the component libraries get their shutdown message for it
    // and the external code state is cleared (EXTCOMPshutdown).
    std::function<void(libfile& library)> componentsShutdown;
    // From fields/
    // The field styles ("#STYLES") of a library are read (when it opens, and again when asked).
    std::function<void(libfile& library)> fieldStylesReload;
    // From ide/
    // The design environment's editor window of a table (660 date formats, 661 to 664 the format
    // tables) is brought to the front, or made: 0 or an error.
    std::function<int(libfile& library, int window)> openTableEditor;
    // Later from ide/ (the data examiner). Empty: nobody is told.
    // ---- file classes and data files (filefmt.h, datafiles.h)
    // The data tools are told that a file class of a library changed (the examiner refreshes).
    std::function<void(tqappfile& library, int32_t fileClassNumber)> fileClassChanged;
    // From library/
    // Date format n (from 1) of a library's date-format table; false when it has fewer.
    std::function<bool(tqappfile& library, int n, strxxx& out)> dateFormatText;
    // From ide/
    // The data file browser (window 1400) is told that a data file opened or closed (refresh).
    std::function<void(void* dataFile)> dataFileExaminer;
    // Later from exec/ (the contexts' current data file and the main queues' commands). Empty: no context
    // changes, nothing is queued.
    // Every execution context makes the data file its current one (opened), or lets it go
    // (closing; answers whether any context still has a current data file).
    std::function<void(void* dataFile)> dataFileToContexts;
    std::function<bool(void* dataFile)> dataFileFromContexts;
    // From exec/ (through the window layer's file dialog)
    // Asks the user for a data file to open in place of one that did not open (0 when one
    // opened, else an error); empty: nothing is asked.
    std::function<int(const strxxx& fileName)> promptDataFile;
    // Later from exec/
    // Main queue commands: an application command at the head of the main queue and at the end of
    // the main context's queue; flush empties both.
    std::function<void(int command)> queueAppCommand;
    std::function<void()> flushAppQueues;
    // From notation/
    // Parameter n of a notation call's parameter block (the class formats' property assignments);
    // false when it has none.
    std::function<bool(void* parameters, int n, fldval& out)> notationParameter;
    // From library/
    // Whether the program is shutting down (no design notifications then).
    std::function<bool()> shuttingDown;
    // From library/
    // ---- object instances (objects.h)
    // The stored form of an instance as the instance layer writes and reads it: the row's bytes
    // (wholeClass: the class record in place of the class name), and an object instance rebuilt
    // from bytes, where trusted says whether a whole class record in column 1 may be accepted (else
    // error 25215); a row naming a class of another kind makes nothing. Empty: objects have no
    // stored form.
    std::function<bool(appinst& instance, bool wholeClass, std::string& out)> instanceToBinary;
    std::function<appinst*(const unsigned char* bytes, int32_t length, bool trusted, int& error)> instanceFromBinary;
    // From exec/
    // Whether a method can run by name now (there is a running execution context), and a call of
    // a level's method queued after the pending calls (afterPending) or in turn; empty: such
    // calls run at once.
    std::function<bool()> hasRunningContext;
    // Later from exec/ (an instance's method queued on its context). Empty: it runs at once.
    std::function<bool(instlevel& level, INSTcall& call, bool afterPending)> queueInstanceMethod;
    // From sql/
    // Whether the SQL object layer still uses an object instance (a session pool takes back one
    // it handed out).
    std::function<bool(appinst& instance)> sqlUsesInstance;

    // ---- component libraries (the external component layer), for external objects
    struct componentItem {
        int32_t row = 0;     // the object class's row in the library's item list
        int32_t number = 0;  // the component number (column 1 of the library's item list)
        std::string text;    // the object's name (internal character set)
        std::string group;   // a group name that starts a group; empty otherwise
    };
    // From external/
    // A component library that offers objects, by name (null: none), made active; its name; its
    // capability bits; its object classes in order; announcing it (its tables read when not yet).
    std::function<void*(const strxxx& name, bool visibleOnly)> componentFindLibrary;
    std::function<void(void* library, strxxx& out)> componentLibraryName;
    std::function<uint32_t(void* library)> componentCapabilities;
    std::function<void(void* library, std::vector<componentItem>& out)> componentItems;
    std::function<void(void* library)> componentAnnounce;
    // From external/
    // One use of a library taken (loading it when needed; false when it cannot be had) and given
    // back (the last use unloads it).
    std::function<bool(void* library)> componentTakeUse;
    std::function<void(void* library)> componentReleaseUse;
    // From external/
    // A message to the component object number of a library, with a word and two objects (the
    // context is not passed on). True when the component answered nonzero.
    std::function<bool(void* library, int32_t number, uint32_t message, int32_t wParam, void* first, void* second,
                       void* context)>
        componentMessage;
    // A method of the component object, or a property read or assigned, by the call's name: true
    // when the object has a member of that name.
    std::function<bool(void* library, int32_t number, appinst& owner, INSTcall& call)> componentCall;
    // The entry texts of a table a component handed over (its method or property list, the text
    // in column 2).
    std::function<bool(void* library, const void* table, std::vector<std::string>& names)> componentListEntries;
    // The component object's property values read into the row a value holds (write false), or
    // written from it.
    std::function<void(void* library, int32_t number, appinst& owner, fldval& row, bool write)> componentState;
    // From external/
    // Whether component object number of a library implements an SQL session object (the SQL
    // object layer's session objects and pools). Empty: none does.
    std::function<bool(void* library, int32_t number)> componentIsSession;
    // From library/
    // ---- instances from their stored form (instbinary.h)
    // An instance of a table class (kind 10, the SQL layer) or object class (kind 11, the object
    // layer) for a stored row, taking its own state from the row's column 3; null when it cannot
    // be made. Empty: an instance of the instance base is made.
    std::function<appinst*(const CLASSREF& cls, int kind, crb& row)> newStoredInstance;
    // From external/
    // An object instance of the external component class a stored row names (its state in column
    // 3); null when there is no such component class. Empty: none.
    std::function<appinst*(const strxxx& name, crb& row)> newStoredComponent;
    // From external/ (a component's properties; a table instance's rows are not stored yet)
    // A level's own state for its stored form; false when it has none.
    std::function<bool(instlevel& level, fldval& out)> saveLevelState;
    // From external/
    // The component class name of a level that stands for an external object.
    std::function<void(instlevel& level, strxxx& out)> componentClassName;

    // Later from notation/ (a type constant's name). Empty: no text.
    // ---- name lists (namelists.h)
    // The text of a variable type (a type constant's name).
    std::function<void(int32_t type, int subtype, strxxx& out)> typeText;
    // Later from windows/ (the line order of window, menu and toolbar classes). Empty: the kind keeps none.
    // The lines of a class in the order of its kind's layer (container 0: the top lines; a line:
    // the lines it contains); false when the kind keeps no order of its own, or the line holds
    // no others.
    std::function<bool(APPFMT& format, int container, std::vector<int>& lines)> lineOrder;
    // The method table of a component object (by the instance's object when given, else by
    // component name): each entry's text ("name:description") and flags. False when unknown.
    struct componentEntry {
        std::string text;
        int32_t flags = 0;
    };
    // From external/
    std::function<bool(const strxxx& component, void* object, std::vector<componentEntry>& out)> componentMethods;
    // Later from exec/ (a comment line in stored form, by the compiler). Empty: nothing is appended.
    // Appends a comment line with the text to stored method lines.
    std::function<void(const strxxx& text, std::string& lines)> commentLine;
};

void LIBsetServices(LIBservices services);
const LIBservices& LIBserviceTable();
// Fills the members the library layer provides, in the lower layers' tables and its own
// (library/provides.cpp).
void LIBprovideServices();
