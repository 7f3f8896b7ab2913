// What record buffers and lists ask of layers that are built above them or
// later: the data file binding of a buffer, calculated and class-bound
// columns, reference columns, the change tables of watching instances, the
// table instances of lists, the fields that own follower lists, the user's
// break key and the column sources of lists.
//
// rows/ holds what works on whole rows: packedrow.h (the packed row's byte
// constants and length prefixes, DM*; the packer and unpacker, packedrow.cpp),
// crb.h (crb, the record buffer: crb.cpp; readers that do not unpack,
// rowreaders.cpp), recdef.h (RECDEF*, record definitions), keyarr.h (keyarr,
// KEYARR*, sorted key arrays), qlist.h (qlist, qfollower, LST*: rows, cells
// and selection, qlist.cpp; the serialised form, listformat.cpp; columns and
// column sources, listcolumns.cpp; the operations values use for held lists,
// record definitions and buffers, listops.cpp), lsthandle.h (lsthandle) and
// errnums.h (LSTerr*: error numbers several files share).
//
// The layers above fill one ROWservices at start-up (in each providing folder's provides.cpp, which
// app/startup.cpp calls in layer order; tests register fakes) and register it with ROWsetServices.
// A member left empty means the layer is not there: a buffer then has no data file, no calculated
// columns and no references to follow, an instance never watches, a list has no table instance and
// nothing is read back from a stored reference. Nothing here invents an answer the layer would
// give.
//
// Registration happens before other threads start; afterwards the table is
// only read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class crb;
class qlist;
class fldval;
class handle;
class strxxx;
class dmfileclass;
struct FVALREF;
struct sortfieldlist;
struct DMkeyDesc;
struct fftdesc;

// A buffer bound to a file class: keeping it up to date and keeping large
// data outside the row (class-5 entries carry a 4-byte block address).
struct CRBfileServices {
    // The buffer is bound and not in sync with the file: reload it.
    std::function<void(crb&)> refresh;
    // Stores the bytes, rewriting the place addr names when it is not zero;
    // addr gets the new address. False: nothing changed.
    std::function<bool(crb&, const unsigned char* bytes, std::int32_t length, unsigned char addr[4])> storeExternal;
    // Reads at most maximum bytes (0: all) of the data at addr into out;
    // incomplete when the answer was cut. 0 or an error number.
    std::function<int(crb&, const unsigned char addr[4], std::int32_t maximum, handle& out, bool& incomplete)>
        readExternal;
    std::function<void(crb&, const unsigned char addr[4])> deleteExternal;
    // The buffer leaves its file class's list of buffers (it is released).
    std::function<void(crb&)> leave;
};

// Calculated columns and columns bound to a class.
struct CRBcolumnServices {
    // Evaluates column c's calculation into v.
    std::function<void(crb&, int c, fldval& v, void* context)> evalColumnCalc;
    // Binds an object column; with a value, hands the value to the object.
    std::function<void(crb&, int c, fldval* value, void* context)> bindObjectColumn;
    std::function<void(crb&, int c, void* context)> bindListColumn;
};

// Reference columns (types 32 and 33): the column's value names a field.
struct CRBrefServices {
    // From calc/ (the field a reference column names, through value references): read, write and
    // typeOf. Empty: the reference reads as NULL and nothing is written.
    // Reads the designated field into out; false when the reference is NULL.
    std::function<bool(fldval& reference, void* context, fldval& out)> read;
    // Writes v to the designated field; false when the reference is NULL.
    std::function<bool(fldval& reference, void* context, fldval& v)> write;
    // The type of the designated field; false when the reference is NULL.
    std::function<bool(fldval& reference, void* context, fftdesc& out)> typeOf;
    // Later from notation/ (value items). Empty: a value of another type is not turned into an
    // item reference.
    // Turns a value of another type into an item reference in place.
    std::function<void(fldval& v, void* context)> toItemRef;
};

// The change table of a watching instance: one entry per variable, each with
// a sub-table for the rows of a list variable.
struct instchangeentry {
    std::uint8_t changed;
    std::uint8_t selectionChanged;
    std::int32_t count;  // entries of sub
    instchangeentry* sub;
};
struct instchangetable {
    std::int32_t count;
    instchangeentry* entries;  // entry 0 is unused; variables count from 1
};

struct CRBwatchServices {
    // Later from windows/ (window instances that watch their variables' changes). Empty: no instance watches.
    // The instance is still the one with that serial.
    std::function<bool(void* instance, std::uint32_t serial)> isValid;
    // The instance's change table while it watches changes, else null.
    std::function<instchangetable*(void* instance)> changeTable;
};

// Table instances of lists, and stored references of instances.
struct LSTinstanceServices {
    // From library/
    std::function<bool(void* instance)> isValid;
    // Asks the instance to close unless it closes already.
    std::function<void(void* instance)> requestClose;
    // From sql/
    // A copy of a table instance for another list; null for any other kind.
    std::function<void*(qlist& list, void* instance)> copyTableInstance;
    // From sql/
    // Makes the list the rows of a new table instance of the table, schema or query class of the
    // name (in the library given first) and constructs it with the values: 0, or 8216 when no such
    // class is found. Empty: 8216. listItem (a notation item of the list, or null) is what the
    // construct method reaches as $cinst.
    std::function<int(qlist& list, const strxxx& className, void* library, fldval* values, int count,
                      void* listItem)>
        newTableInstance;
    // From library/
    // A one-row buffer that names the instance (its class in column 1), owned
    // by the caller; null when it cannot.
    std::function<crb*(void* instance)> toStoredRef;
    // Later from windows/
    // Tells an instance that its list was replaced.
    std::function<void(void* instance)> refresh;
    // From library/
    // Rebuilds an instance from a stored reference row; null when it cannot.
    // Only asked for by an explicit call, never while reading bytes.
    std::function<void*(qlist& list, const unsigned char* bytes, std::int32_t length)> fromStoredRef;
    // Later from sql/ (table instances rebuilt from stored bytes). Empty: none may.
    // Whether a class named by untrusted bytes may be rebuilt as a table instance (the
    // allow-list); empty: none may.
    std::function<bool(const strxxx& className)> allowedClass;
};

// Fields that own follower lists, and the user's break key.
struct LSTfieldServices {
    std::function<std::int32_t(void* field)> rowCount;
    std::function<void(void* field, bool on)> suspendDrawing;
    // True when the user asked for a break.
    std::function<bool()> userBreak;
};

// Column sources: references to the variables, columns or items that
// columns were defined from. References are opaque here; the variable table
// makes, copies, compares, names and resolves them. A null method context
// stands for the calling thread's current one.
struct LSTrefServices {
    // From calc/
    std::function<FVALREF*(const FVALREF& ref)> copy;
    std::function<void(FVALREF* ref)> free;
    std::function<bool(const FVALREF& a, const FVALREF& b)> equals;
    // The reference names nothing.
    std::function<bool(const FVALREF& ref)> isNull;
    // From exec/
    // The variable table can keep the reference as a lasting source.
    std::function<bool(const FVALREF& ref)> isLasting;
    // From calc/
    // The name the variable table gives the reference (localMode: names of
    // variables it holds no group for).
    std::function<void(const FVALREF& ref, bool localMode, strxxx& out)> name;
    // The type (and class name) of what the reference names; false when nothing.
    std::function<bool(const FVALREF& ref, bool localMode, fftdesc& type, strxxx& className)> typeOf;
    // Later from library/ (the option byte of the reference's library). Empty: false.
    // The library option byte of the reference's library is zero.
    std::function<bool(const FVALREF& ref)> libraryOptionZero;
    // From calc/
    // A reference bound to a notation item: whether it is still valid, and its serial.
    std::function<bool(const FVALREF& ref, std::uint32_t& serial)> boundItem;
    // Resolves a stored name in a method context; null when it names nothing.
    std::function<FVALREF*(void* context, const strxxx& name)> resolveName;
    // Looks a name up among the variables of a context (older stored lists).
    std::function<FVALREF*(void* context, const strxxx& name)> findVariable;
    // The local variable or parameter of the running method a name names; null when it names
    // none (a column made from one keeps no source, as such variables do not outlive their method).
    std::function<FVALREF*(void* context, const strxxx& name)> findMethodVariable;
    // The id of the method call whose local variable a reference names (never reused); 0 for
    // any other reference. A column kept with such a source uses it only while that call runs.
    std::function<std::uint32_t(const FVALREF& ref)> methodCallOf;
    // The id of the method call a method context runs; 0 outside a method.
    std::function<std::uint32_t(void* context)> runningCallOf;
    // Whether a method context has a library.
    std::function<bool(void* context)> hasLibrary;
    // The system variable number of a column-kind reference (102, 103, 104,
    // 120 are the current list's line, maximum, count and selected state); 0 otherwise.
    std::function<int(const FVALREF& ref)> systemVariable;
    // From datafile/
    // Reads and assigns the value a reference names.
    std::function<bool(const FVALREF& ref, void* context, fldval& out)> read;
    std::function<bool(const FVALREF& ref, void* context, fldval& v)> assign;
    // The variable a reference names (refreshed, field references followed),
    // in the thread's current mode; null when none.
    std::function<fldval*(const FVALREF& ref, void* context)> valueOf;
    // From notation/
    // The list of a notation item that a reference names; null when none.
    std::function<qlist*(const FVALREF& ref)> itemList;
    // From calc/
    // The kind and number of a reference (for the error of a reference that names no list).
    std::function<void(const FVALREF& ref, std::int32_t& kind, std::int32_t& number)> kindOf;
    // Later from exec/ (the run-time state that keeps the error code, and the row transfer to a calculation's
    // references). Empty: false, and the transfer is refused.
    // The run-time state that keeps the error code as it is.
    std::function<bool()> keepErrorCode;
    // Copies a row to the references of a calculation token stream from entry
    // first on (toVariables), or fills the row from its calculations. 0 or an error.
    std::function<int(qlist& list, void* context, std::int32_t row, const unsigned char* tokens, std::int32_t length,
                      int first, bool toVariables)>
        tokenTransfer;
};

// Long list work (sorting, searching, merging): the working message and its progress, and the
// calculations that sort fields give. Empty: no working message, and a calculation sort field
// sorts as an empty value.
struct LSTsortServices {
    // From windows/
    // Whether a working message is shown; opening one with a numbered text (false when it could
    // not), advancing its progress by steps, and closing it.
    std::function<bool()> workingShown;
    std::function<bool(int textNumber)> workingOpen;
    std::function<void(std::int32_t steps)> advanceProgress;
    std::function<void()> workingClose;
    // From notation/
    // The value of a sort field's calculation (a key part's calculation) for a row of the list.
    std::function<void(void* calculation, qlist& list, std::int32_t row, fldval& out)> evalCalculation;
    // The key of a list's sort fields (their columns, or their calculations); false when no field
    // gives a part. Empty: a list is never sorted by its sort fields (qlist::sortByColumns answers 1).
    std::function<bool(qlist& list, const sortfieldlist& fields, DMkeyDesc& key)> keyFromSortFields;
};

// Smart lists' filters in their stored form: the calculation's text (in its own context), and a
// text tokenized again in the context given to the list reader. Empty: filters are stored
// without text and read without tokens.
struct LSTfilter;
struct LSTsmartServices {
    std::function<bool(const LSTfilter& filter, std::string& text)> filterText;
    // False when the text does not tokenize (the filter then has no tokens).
    std::function<bool(void* context, const std::string& text, LSTfilter& out)> tokenizeFilter;
};

struct ROWservices {
    // From datafile/
    CRBfileServices file;
    CRBcolumnServices columns;
    CRBrefServices references;
    CRBwatchServices watch;
    LSTinstanceServices instances;
    // Later from fields/
    LSTfieldServices fields;
    LSTrefServices sources;
    LSTsortServices sorting;
    // From notation/
    LSTsmartServices smart;
};
void ROWsetServices(ROWservices s);
const ROWservices& ROWserviceTable();
// Fills the members the rows layer provides, in the value layer's and the kernel's tables
// (rows/provides.cpp).
void ROWprovideServices();

// The parts as buffers and lists read them.
inline const CRBfileServices& CRBfileServicesGet() { return ROWserviceTable().file; }
inline const CRBcolumnServices& CRBcolumnServicesGet() { return ROWserviceTable().columns; }
inline const CRBrefServices& CRBrefServicesGet() { return ROWserviceTable().references; }
inline const CRBwatchServices& CRBwatchServicesGet() { return ROWserviceTable().watch; }
inline const LSTinstanceServices& LSTinstanceServicesGet() { return ROWserviceTable().instances; }
inline const LSTfieldServices& LSTfieldServicesGet() { return ROWserviceTable().fields; }
inline const LSTrefServices& LSTrefServicesGet() { return ROWserviceTable().sources; }
inline const LSTsortServices& LSTsortServicesGet() { return ROWserviceTable().sorting; }
inline const LSTsmartServices& LSTsmartServicesGet() { return ROWserviceTable().smart; }
