// What the data file engine asks of the layers above it: the No/Yes message box, the wait
// cursor, the working message of long segment work, the design environment's notifications
// and the data file examiner.
//
// Each layer fills its part at start-up; tests register fakes. A member left empty means the
// layer is not there: a question is answered No, no cursor or working message shows, nobody is
// notified.
//
// datafile/ holds the native data file engine; its functions are DM*, its types dm*. Subject:
// header (the files that implement it).
//   an open data file, header, segments:  datafile.h (dmdatafile; header.cpp, segments.cpp,
//                                         opendatafile.cpp: opening, conversion, system tables)
//   block and record addresses:           blockaddr.h
//   the shared block cache:               blockcache.h (DMcache*, DM*Block*)
//   the process's data files, creation:   filemanager.h (DMfileManager, VARTopenDataFile, ...)
//   file classes:                         fileclass.h; what storage asks of them: classlayer.h
//   records, record buffers and locks:    records.h (records.cpp, recordlocks.cpp)
//   lock-table locks:                     locktable.h over keylist.h (DMkeyList)
//   transactions:                         transaction.h (dmtrans, TRANS*)
//   the thread-context entry layer:       threadctx.h (dmthreadctx, DMstart, guards, DMreportError;
//                                         threadctx.cpp, dmforwards.cpp: the entry points)
//   the data manager's operations:        dataman.h (dataman.cpp; field references fieldrefs.cpp;
//                                         hash variables hashvars.cpp; file buffers filebuffer.cpp;
//                                         class-bound columns columnbind.cpp)
//   commits whole or not at all:          journal.h
//   every read and write of a file:       io.h (DMio*, fault hooks for tests)
//   shared error numbers:                 errnums.h (DMerr*)
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/strings.h"

class crb;
class dmdatafile;
struct DMproblem;
class fldval;
class dmtrans;
class qlist;
struct FVALREF;
struct RECREF;

// A notification of the design environment about a file class: its number and name, the new
// name (renaming), the new lock flag (lock mode change), and the data file it belongs to.
struct DMclassNotice {
    int32_t number = 0;
    str255 name;
    str255 newName;
    int flag = 0;
    dmdatafile* file = nullptr;
};

struct DMservices {
    // From windows/
    // A No/Yes question with the warning icon; true for Yes.
    std::function<bool(const strxxx& text)> askNoYes;
    // From sql/
    // The wait cursor on (true) and back (false).
    std::function<void(bool on)> waitCursor;
    // From windows/
    // Long work on segments: shows progress (blocks done of blocks); false when the user asked to
    // stop.
    std::function<bool(unsigned done, unsigned total)> progress;
    // The working message of long maintenance work: shown (false when one was already shown, or
    // none can be), its text changed, closed.
    std::function<bool(const strxxx& text)> workingOpen;
    std::function<void(const strxxx& text)> workingUpdate;
    std::function<void()> workingClose;
    // Later from windows/
    // The dialog of a remote server's files (a list of the texts shown, under a title): the index
    // of the chosen entry, or -1 when the user cancelled.
    std::function<int(const strxxx& title, const std::vector<std::string>& shown)> chooseRemoteFile;
    // From ide/
    // The data file examiner forgets a data file that closes.
    std::function<void(dmdatafile* file)> examinerForget;
    // The check log is told of every finding a check logs (the problem log keeps it as well).
    // Empty: only the problem log has it.
    std::function<void(dmdatafile* file, const DMproblem& problem)> checkLogProblem;
    // Later from ide/ (the design environment's notifications). Empty: nobody is told.
    // The design environment's notifications of file class changes: "$v4_newslot",
    // "$v4_slotnamechange", "$v4_slotuniquechange" and "$v4_slotdeleted".
    std::function<void(const char* event, const DMclassNotice& notice)> notify;
    // Later from ide/
    // The data file examiner is told that the file classes of a data file changed.
    std::function<void(dmdatafile* file)> examinerClassesChanged;
    // Later from notation/ (the item a reference is bound to). Empty: no buffer.
    // The record buffer of a notation item that a reference is bound to, as the item answers it.
    std::function<crb*(const FVALREF& reference, int32_t kind)> itemBuffer;

    // From exec/
    // ---- the data manager's needs of the layers above (dataman.h, threadctx.h)
    // The root object's values by number, read and assigned (hash variables that are not kept by
    // the data manager). Empty: none; the hash variable's stored column is used.
    std::function<bool(const RECREF& ctx, int number, fldval& out)> rootGet;
    std::function<bool(const RECREF& ctx, int number, fldval& value)> rootSet;
    // The system function's value by number; false when it is not a value.
    std::function<bool(const RECREF& ctx, int number, fldval& out)> systemValue;
    // From fields/: the event parameter n of the running method (kind 119); false when there is
    // none.
    std::function<bool(const RECREF& ctx, int number, fldval& out)> eventParameter;
    // From fields/: the value of event parameter n in place in the running event's message, so
    // that a path reaches the lines and columns of a list it holds and changes them there; null
    // when there is none, or for the event code, which cannot be changed.
    std::function<fldval*(const RECREF& ctx, int number)> eventParameterPlace;
    // Later from exec/ (its instance's row). Empty: none.
    // The record buffer of the row variables of the running method's instance (kind 120).
    std::function<crb*(const RECREF& ctx)> instanceRow;
    // From library/
    // An error left pending when a transaction guard ends is shown in an OK box.
    std::function<void(int error)> showError;
    // Later from external/ (objects that offer exclusive access). Empty: none offers it.
    // An object that offers exclusive access: begin (true when granted) and end.
    std::function<bool(void* object, bool begin)> exclusiveObject;
    // Later from library/ (class-bound columns: the kind of the class a column names and the value handed to
    // its object). Empty: the column stays unbound.
    // Class-bound columns: the kind of a class named by a column in the library of a context (9 schema,
    // 10 table, 12 query classes; 0 none), a new object of an object class (null when none; an error
    // above 99 is fatal), a table instance of a class over a list, and the assignment of a value
    // to an object or a table instance. Empty: the column stays unbound.
    std::function<int(void* context, const strxxx& className)> classKind;
    // From library/
    std::function<void*(void* context, const strxxx& className, int& error)> newObject;
    // Later from sql/
    std::function<bool(void* context, const strxxx& className, qlist& list)> bindTableInstance;
    // Later from library/ (the value handed to an object a column holds). Empty: it is not handed over.
    std::function<void(void* object, fldval& value)> assignToObject;
    // From library/
    // The class name of an object held by a column; false when it cannot be told (the object is
    // then kept).
    std::function<bool(void* object, strxxx& className)> objectClassName;

    // Later from library/ (the application's named lookup files, opened by commands 167 and 168). Empty:
    // 2889.
    // ---- what the entry points forward to layers above (dmforwards.h). Empty: the layer is not
    // there and the entry point answers as stated there.
    // A value of the application's lookup files (the first file when the name is empty): 0 with
    // the value (undefined when no record matches), or 2889 when no lookup file has that name.
    std::function<int(const RECREF& ctx, const strxxx& file, fldval& key, int column, fldval& out)> rootLookup;
    // From print/ (the print positions of reports that list rows hold).
    // The list property object runs a list method: 0 or an error, the result in result.
    std::function<int(qlist& list, int method, fldval* arguments, int count, fldval& result)> listPropertyCall;
    // Later from notation/ (the items of libraries and data files, classes of items, objects by
    // code, reference items). Empty: the answers dmforwards.h states.
    // The notation item of the library or data file that holds a data file (null: none).
    std::function<void*(dmdatafile* file)> dataFileItem;
    // Later from library/ (library options and date formats). Empty: the answers dmforwards.h states.
    // ---- the library and system forwards (dmforwards.h). Empty: the answers stated there.
    // A library's option byte for a preference: 0 clear, 1 set; -1 when the object is no open
    // library.
    std::function<int(void* library, int preference)> libraryOption;
    // Later from calc/ (a reference's text through its owner library's naming). Empty: the reference's own
    // text.
    // The text of a reference through its owner library's naming.
    std::function<void(const FVALREF& ref, strxxx& out)> refText;
    // Later from notation/
    // The library and class of a notation item that names a class of kind 9, 10 or 12 (resolved
    // again first when asked); false when it names none.
    std::function<bool(void* item, bool resolveAgain, void*& library, int32_t& classNumber)> itemClass;
    // The object a one-character notation code names in a context; null when none.
    std::function<void*(const RECREF& ctx, char code)> objectByCode;
    // Later from library/
    // A library's date format (an open one; else the first open library's); false when no
    // library is open.
    std::function<bool(void* library, strxxx& out)> libraryDateFormat;
    // Later from notation/
    // A new reference item of an instance for a reference; null when none can be made.
    std::function<void*(void* instance, const FVALREF& ref)> newItemRef;
    // Later from ide/
    // A picture value converted to the shared form in place; false when it cannot be.
    std::function<bool(fldval& picture)> convertPicture;
    // Later from notation/ (the root object's numbered methods). Empty: the method is not answered.
    // A method of the root object by number: 0 or an error, the result in result.
    std::function<int(const RECREF& ctx, int method, fldval* arguments, int count, fldval& result)> rootCall;
    // From sql/
    // Program end: the SQL layer's final release.
    std::function<void()> sqlFinalRelease;
};

// Sends a notification and tells the examiner (when told to), through the services.
void DMnotifyClass(const char* event, const DMclassNotice& notice, bool examiner);

void DMsetServices(DMservices services);
const DMservices& DMserviceTable();
// Fills the members the data file engine provides in the lower layers' tables
// (datafile/provides.cpp).
void DMprovideServices();

// The wait cursor through the services (nothing when there is none).
void DMcursor(bool on);
