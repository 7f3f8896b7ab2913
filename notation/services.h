// What the notation asks of the layers above it, and of the parts of the program it reaches that
// are not built yet.
//
// The notation turns "$" paths into chains of items and answers the properties and methods that
// every item shares. Paths reach libraries, classes, instances, tasks, windows, fields and running
// methods, which the layers above own; the notation cannot include their headers, so they fill one
// NOTservices at start-up (in each providing folder's provides.cpp, which app/startup.cpp calls in
// layer order) and register it with NOTsetServices; tests register fakes. A member left empty means
// the layer is not there, and the notation answers as a program without it would: a root item that
// answers only the common members, no member names of objects, no running method or instance (steps
// that name one give an empty plain item), no method parameter variables (held blocks of a method
// keep empty values), no current library, no open libraries or classes (name lists of classes hold
// nothing), no data file items, no member-name items, lists and object values answer no notation of
// their own, the window test is false and every id has value kind 0. It never invents an answer the
// missing layer would give.
//
// notation/ holds: item.h (notationitem: the item base, its chain operations and the item test;
// item.cpp, itempath.cpp, invoke.cpp), childlists.h (the child id lists), tokenwriter.h and
// tokenreader.h (stored notation tokens), pathparser.h (path text into chains: the top item, the
// search for a child by name, text evaluation), params.h (notationparams and held blocks), resolve.h
// (path resolution and the chain value entries), names.h (the common properties and methods, the
// group methods and the names group; names.cpp, groups.cpp), stepitems.h (name, index, computed
// name, call and value items; stepitems.cpp, valueitem.cpp), typenames.h (name lists of
// constants and classes), prefitems.h (library preference items), tableentries.h (library table
// entry items), listhandle.h (list handle operations
// name, call and value items; stepitems.cpp, valueitem.cpp), instanceitem.h (instance and
// member-name items, instance attributes), typenames.h (name lists of
// constants and classes), listhandle.h (list handle operations
// of the notation module), hooks.h (what this layer registers with the layers below) and
// errnums.h (error numbers several files share); classmenuitem.h (the menu bar entries of window
// classes); memberitems.h (member items of classes: fields
// and lines), itemmakers.h (class value steps and the variable item of a reference for the layers
// below), tokenrecode.h (token texts carried over to OS bytes) and typeassign.h (type properties
// naming the classes lists and objects are defined from).
//
// Registration happens before other threads start; afterwards the table is only read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/strings.h"

class notationitem;
class notationparams;
class memberattachment;
class fldval;
class qlist;
class objinst;
class strxxx;
class tqappfile;
struct RECREF;
struct CLASSREF;
struct FVALREF;
struct fftdesc;
struct xwnd;
struct qrect;

// One sort entry of a report class as the notation reads and changes it: the data name as method
// text writes it in the class, the data type of what it names (0 when nothing or unknown), the
// five flags (descending, ignore case, new page, subtotals, copied) and the four numbers in
// their stored order (subtotal criterion, subtotal start, new-page criterion, new-page start).
// The stored reference travels with the entry as the format keeps it (opaque here), so entries
// moved between levels keep what they name; a renamed entry gets its name parsed again instead.
struct NOTreportEntry {
    std::string name;
    bool renamed = false;
    int32_t storedType = 0;
    int storedSubtype = 0;
    std::string stored;
    int32_t type = 0;
    int subtype = 0;
    bool flags[5] = {};
    double numbers[4] = {};
};

struct NOTservices {
    // From notation/
    // ---- the root item and object members
    // A new root item (id 60, kind 1) that answers the root groups; empty: the notation's own top
    // item, which knows only the common members and its child list.
    std::function<notationitem*()> newRoot;
    // A new member-name item (kind 53) holding a member name of an object whose members are not
    // fixed, without parent; null or empty: such names are not accepted.
    std::function<notationitem*(const fldval& name)> newMemberNameItem;

    // From listfields/
    // The node of a tree-list field of a live window instance (the serial of the window or
    // subwindow instance that holds the field, the field's serial, the node's creation number),
    // without parent; null or empty: no such node.
    std::function<notationitem*(uint32_t windowSerial, uint32_t field, uint32_t node)> newTreeNodeItem;

    // Later from exec/ (the default task, the running method's context record). Empty: no switch,
    // nothing copied.
    // ---- the method layer: running methods, tasks
    // Switches the calling thread to its default task when another one is current.
    std::function<void()> switchToDefaultTask;
    // From exec/
    // For a queued method call: fills values[p - 1] with the current value of each parameter
    // variable of the referenced method that is bound to a parameter p from 1 to count (values
    // without one stay as they are).
    std::function<void(const void* methodParameters, int count, fldval** values)> methodParameterValues;
    // Later from exec/ (the running method's context record). Empty: nothing is copied.
    // Copies a context record into the running method's context of the calling thread.
    std::function<void(const RECREF& ctx)> setMethodContext;

    // From exec/
    // ---- the library, instance, window and table layers
    // The library of the running method, for the default context record (null: none).
    std::function<void*()> currentLibrary;
    // The item a step names from the running method's context: 61 (method line), 62 and 84
    // (objects of the event entries), 86 (current subwindow field), 89 (field of the event),
    // 77 (the instance), 88 (its task), 983 and 1007 (row and table items). previous is the
    // result so far, which the step may take over (set it to null then); it is deleted
    // afterwards otherwise. Null: "no instance".
    std::function<notationitem*(int id, const RECREF& ctx, notationitem*& previous, bool namesIteration)> stepItem;
    // From notation/
    // The open libraries in their order, without the design environment's own library.
    std::function<void(std::vector<void*>& out)> openLibraries;
    // Steps through a library's classes in its order (of one kind, or every kind for kind 0),
    // giving each class's name and kind; filtered leaves out the classes the library hides. False
    // when the library is not open.
    std::function<bool(void* library, int kind, bool filtered,
                       const std::function<void(const strxxx& name, int kind)>& each)>
        libraryClasses;
    // A class's full name: its library's name, the library separator and the class name.
    std::function<void(void* library, const strxxx& className, strxxx& out)> classFullName;
    // The next member-name item (kind 53) an instance item offers after current (null: the
    // first); null when there is none.
    std::function<notationitem*(notationitem* instanceItem, notationitem* current)> nextMethodNameItem;
    // A notation call answered by an object instance held in a value; false when it does not
    // answer.
    std::function<bool(objinst* object, int m1, int m2, int m3, notationparams& params, fldval& result)> objectCall;
    // A notation call answered by a list or row held in a value; false when it does not answer.
    std::function<bool(fldval& list, int m1, int m2, int m3, notationparams& params, fldval& result)> listCall;
    // A new data file item (kind 30) for an open data file under an optional parent.
    std::function<notationitem*(void* file, notationitem* parent)> newDataFileItem;
    // Later from windows/
    // The window layer's test of an id (property 12).
    std::function<bool(int id)> windowTest;
    // From ide/ (the property inspector's id table). Empty: 0.
    // The value kind of an id in the notation id table (1 to 1178; 0 outside or unknown).
    std::function<int(int id)> idValueKind;
    // From windows/
    // Advances the working message's progress by steps, unless progress display is off.
    std::function<void(int32_t steps)> advanceProgress;
    // From ide/ (the design environment's check). Empty: nothing is wrong.
    // The design environment's check of the calculations embedded in a step (computed names
    // and calls); true when nothing is wrong.
    std::function<bool(const RECREF& ctx, const uint8_t* tokens, int32_t length, strxxx& message)> checkCalculation;

    // From exec/
    // ---- root children and root groups of the layers above the library (rootitem.h)
    // A root child those layers make (65 data file, 66 current window, 75 design service item,
    // 76 top window, 79, 80 and 83 tasks, 127 print destination, 863 component), without parent;
    // null: none (the root then gives a plain child).
    std::function<notationitem*(int id, const RECREF& ctx)> rootChild;
    // A task item (kind 55) for a task instance, without parent; null: none.
    std::function<notationitem*(void* task)> newTaskItem;
    // From notation/
    // The item of a live instance (the parent of its row, task and instance variable groups), and
    // the method-line item of the method call a context record names (the parent of its local
    // variables), without parent; null: none (the variables then hang under a root item).
    std::function<notationitem*(void* instance)> newInstanceItem;
    // From notation/
    std::function<notationitem*(const RECREF& ctx)> newMethodLineItem;
    // From exec/
    // The method a context record's call runs and the line it runs: its class (library, number),
    // item and method numbers and the line's number; false when the record names no running call.
    std::function<bool(const RECREF& ctx, void*& library, int32_t& classNumber, int16_t& item, int16_t& method,
                       int16_t& line)>
        runningMethodLine;
    // The text form of line n of a stored method; false when the method or the line is not there.
    std::function<bool(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line, strxxx& out)>
        methodLineText;
    // The number of lines of a stored method's body (0 when it has none or is not there).
    std::function<int(void* library, int32_t classNumber, int16_t item, int16_t method)> methodLineCount;
    // Replaces a stored method's body by a text (lines end at CR or LF; an empty text empties the
    // method and its local variables): 0; 1 with the conversion's message when it does not convert,
    // the method then unchanged.
    std::function<int(void* library, int32_t classNumber, int16_t item, int16_t method, const std::string& text,
                      std::string& message)>
        setMethodText;
    // Appends a line converted from its text: the new line's number; 0 with the message when the
    // text does not convert or the method is full.
    std::function<int(void* library, int32_t classNumber, int16_t item, int16_t method, const std::string& text,
                      std::string& message)>
        appendMethodLine;
    // Replaces line n (1 to 240) of a stored method's body by a line converted from its text: 0; 1
    // with the message when the text does not convert, the method then unchanged.
    std::function<int(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line,
                      const std::string& text, std::string& message)>
        setMethodLine;
    // Removes line n of a stored method's body; false when it is not there.
    std::function<bool(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line)>
        removeMethodLine;
    // From exec/
    // A root method or group of those layers (69, 70, 78, 81, 82, 85, 155, 245, 319,
    // 327, 850, 950, 951, 953, 958, 981, 1010, 1081, 1111): true when it answered. Unanswered
    // groups have no members.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)> rootCall;
    // From ide/ (the help lookup)
    // Root method 245: up to five texts make a help request, shown when it names a help file (the
    // context library's when the third text is empty); 1 when shown. Empty: 0.
    std::function<int(notationparams& params)> helpLookup;
    // From ide/ (the class inheritance window): brings it forward showing the class. Empty: nothing.
    std::function<void(const CLASSREF& cls)> showClassTree;
    // From ide/ (the recently edited classes of menu 106)
    // The classes of the entries that open a design (library, class number), most recent first;
    // entries that open methods are left out. Empty: there are none.
    std::function<std::vector<std::pair<tqappfile*, int32_t>>()> recentDesignClasses;

    // From ide/ (the class browser's actions, with the browsers and the design environment told)
    // ---- class actions (classitem.h): rename, describe, hide, delete, create and make a subclass
    // 0 or the error; madeLibrary and made get a new class. Empty: the notation's own plain forms
    // (the class table's rename, description, flags, create and delete) serve.
    std::function<int(int action, tqappfile* library, int32_t number, const strxxx* text, int kind, bool flag,
                      tqappfile*& madeLibrary, int32_t& made)>
        classAction;
    // From ide/ (the component store)
    // Whether a library is the component store's (class property 957); empty: none is.
    std::function<bool(const tqappfile* library)> isComponentStore;
    // From ide/ (the class browsers)
    // The design environment about classes: the class browsers refresh, whether a class has an
    // open editor, the editors of a class refresh (CLASSREF::refreshEditors). Empty: nobody is
    // told, no editor is open.
    std::function<void(tqappfile* library)> refreshBrowsers;
    // From ide/
    // The method editor opened, or brought to the front, on a method of a class (item 0 the
    // class's own methods, else those of a line of the class), at a line (0: none). Empty:
    // nothing opens.
    std::function<bool(tqappfile* library, int32_t classNumber, int16_t item, int16_t method, int32_t line)>
        showMethod;
    // From ide/
    // The class interface window opened, or brought to the front, on a class; the path text
    // prefixes the call texts it copies (null: none). False when nothing opened. Empty: nothing
    // opens.
    std::function<bool(const CLASSREF& cls, const strxxx* pathText)> showInterface;
    // From ide/
    // Whether a design editor is open on the class (its superclass may not change then).
    std::function<bool(tqappfile* library, int32_t number)> classHasEditor;
    // From ide/
    // The open editors of a class show it afresh after its record changed.
    std::function<void(tqappfile* library, int32_t number)> refreshEditors;
    // Later from windows/
    // The design environment's confirmation window (message text, window kind): 2 stops; dontAsk
    // comes back set when the user asked not to be asked again. Empty: proceed.
    std::function<int(int text, int windowKind, bool& dontAsk)> confirm;

    // From ide/
    // ---- library preferences (prefitems.h)
    // Switches whether a library's file class names are told apart by letter case (true when
    // the setting now is as asked: it stays on while two names differ by case alone). Empty: the
    // setting cannot be switched.
    std::function<bool(tqappfile* library, bool on)> fileClassNameCase;
    // From menus/
    std::function<void(int menu)> reinstallMenu;
    // Later from fields/
    // The field styles of a library: its own styles (name and stored number), the default style
    // number (1 to 99 built-in, 100 and above the library's own style number + 99), setting it, and
    // the field styles refreshed. Empty: no own styles, default 1, nothing set.
    std::function<std::vector<std::pair<std::string, int32_t>>(tqappfile* library)> libraryFieldStyles;
    std::function<int32_t(tqappfile* library)> defaultFieldStyle;
    std::function<void(tqappfile* library, int32_t style)> setDefaultFieldStyle;
    std::function<void(tqappfile* library)> refreshFieldStyles;
    // From fields/
    // The members of a library's field styles group (123): finding, walking, adding and removing
    // styles (m2 40 to 49); true when it answered. Empty: the group has no members.
    std::function<bool(tqappfile* library, int m2, int m3, notationparams& params, fldval& result)> fieldStylesGroup;
    // A name below a style variant item (kind 80) that is one of its style's further properties:
    // m1 0 reads it, 2 describes it, 9 assigns parameter 1, 10 and 11 tell whether it can be
    // assigned and is there; true when the name is one. Empty: no such names.
    std::function<bool(notationitem* variant, const fldval& name, int m1, notationparams& params, fldval& result)>
        styleVariantName;
    // From notation/
    // ---- class methods and member groups (classmethods.h)
    // A member item of a class: memberKind 16 to 18, 61, 72, 77, 83 (lines and fields), 19 (a
    // method of item `item`, of instance when not null), 20 (a report sort level), 22 (a file
    // column); member is the line, method, level or column number (a window class's menu bar
    // entries are the notation's own, classmenuitem.h).
    // And the reverse: what a member item names (false for any other item). Empty: no members.
    std::function<notationitem*(const RECREF& ctx, const CLASSREF& cls, int memberKind, int32_t member, int32_t item,
                                void* instance, bool byNumber, notationitem* parent)>
        newMemberItem;
    std::function<bool(notationitem* item, CLASSREF& cls, int& memberKind, int32_t& member, int32_t& itemNumber)>
        memberOf;
    // From windows/
    // The window layer: the field groups (151, 152) of a window, report or remote form class.
    std::function<int(notationitem* classItem, const CLASSREF& cls, int kind, int m1, int m2, int m3,
                      notationparams& params, fldval& result)>
        fieldGroup;
    // The status bar of a window class (its member 800; m2 the status bar's member, m3 what is asked).
    std::function<bool(const CLASSREF& cls, int m2, int m3, notationparams& params, fldval& result)> classStatusBar;
    // Later from ide/
    // The open editor window of a class answering a class property first.
    std::function<bool(const CLASSREF& cls, int m1, int m2, int m3, notationparams& params, fldval& result)>
        editorAttribute;
    // From windows/
    // Opening a window instance (name, position constant 0 or 704 to 715, an item placing it, the
    // construct parameters from firstParameter on, the open mode): the instance, or null with
    // error set.
    std::function<void*(const CLASSREF& cls, const strxxx& name, int position, notationitem* place,
                        notationparams& params, int firstParameter, int openMode, int& error)>
        openWindow;
    // From menus/ (menus and toolbars of no window). Empty: every instance that is not closing.
    // Whether an open instance counts as the class's first open instance (menus that are the
    // menu layer's own, toolbars of no window); empty: every instance that is not closing.
    std::function<bool(void* instance, int kind)> countsAsOpen;
    // From windows/
    // The nine sort entries of a report class's properties record (element 0 is entry 1), read
    // from its format, or written back whole and the class saved. Writing parses again in the
    // class the names of the entries marked renamed (an empty name clears the entry) and writes
    // the stored reference the others carry; false, with nothing written, when a name does not
    // parse or the class cannot be changed. Empty: no report class has entries.
    std::function<bool(const CLASSREF& cls, std::vector<NOTreportEntry>& entries, bool write)> reportEntries;
    // From menus/
    // The displayed name of standard menu n (102 to 117); false when it is not available.
    std::function<bool(int n, strxxx& out)> standardMenuName;
    // From menus/ (lines of menu and toolbar classes; search classes are refused until their
    // format comes). Empty: refused (0).
    // A new line of a search, menu or toolbar class before row `before` (0: at the end) from the
    // parameters starting at `first`: the new line's number, 0 when refused.
    std::function<int32_t(const CLASSREF& cls, int kind, int32_t before, notationparams& params, int first)>
        addClassLine;
    // From sql/
    // The same for the columns of a schema class and the lines of a query class. Empty: refused (0).
    std::function<int32_t(const CLASSREF& cls, int kind, int32_t before, notationparams& params, int first)>
        addSqlClassLine;
    // From notation/
    // The file class format: a new column (name, two flags, a number; a negative one was not
    // given) appended to a file class; a column deleted. 0 or the error.
    std::function<int(const CLASSREF& cls, const strxxx& name, int32_t flag1, int32_t flag2, int32_t number)>
        addFileColumn;
    std::function<int(const CLASSREF& cls, int32_t column)> deleteFileColumn;
    // From sql/
    // The SQL object layer: a new SQL object of an object class (982, a session pool), a schema
    // rebuilt from a server table (996).
    std::function<bool(const CLASSREF& cls, notationparams& params, fldval& result)> newSqlObject;
    std::function<bool(void* instance, const CLASSREF& schema, const strxxx& table)> makeSchema;
    // From sql/
    // The root's groups of the SQL object layer (981 session pools, 1010 registered session
    // objects): true when it answered. Empty: the groups have no members.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)>
        sqlRootGroup;
    // Later from server/ (remote tasks and forms). Empty: not answered.
    // The open methods of the remote task and remote form layers (820 on kinds 32 and 33): true
    // when they answered.
    std::function<bool(const CLASSREF& cls, int kind, notationparams& params, fldval& result)> openRemote;
    // Later from ide/ (find and replace). Empty: not answered.
    // The design environment's find service (990) and the component store's entries of a
    // library rebuilt.
    std::function<bool(const CLASSREF& cls, notationparams& params, fldval& result)> findInClass;
    // Later from external/
    std::function<void(tqappfile* library)> rebuildComponentStore;
    // Later from sql/ (table instances of lists). Empty: no table instance answers.
    // ---- lists (listitems.h): table instances (the SQL layer), objects held in cells, the
    // property inspector. Empty: a list's table instance answers nothing, no list is defined from
    // a table class, cells stand for no instance and the inspector is not told.
    // From sql/
    // A call answered by the table instance attached to a list: a list attribute (column 0) or a
    // column attribute (911, 912, 949 of column > 0); false when it does not answer.
    std::function<bool(void* instance, qlist& list, int column, int m1, int m2, int m3, notationparams& params,
                       fldval& result)>
        tableInstanceCall;
    // The step 983 ($session) or 1007 ($statement) after an item that holds a list or row with a
    // table instance, or stands for a table instance: a new item of the instance's session or
    // statement object (the statement made first when missing). Null: the step names nothing, or,
    // with heldByTable set, the instance has no such object and the step is the list's own
    // property (so that assigning it reaches the instance).
    std::function<notationitem*(int id, notationitem* previous, bool* heldByTable)> tableObjectItem;
    // Defines the list as a standard list from a table, schema or query class (classParam: its
    // name, with an optional library part, or an item reference to it) and attaches a new table
    // instance of it, constructed with the parameters from first on. False when it cannot.
    std::function<bool(qlist& list, const RECREF& ctx, fldval& classParam, notationparams& params, int first)>
        defineFromTableClass;
    // Unplaced.
    // The instance behind a list's table instance or an object a cell holds, constructed first
    // when it is not yet, with parent as its notation parent; null when none.
    std::function<void*(qlist& list, notationitem* parent)> tableInstanceOf;
    // Later from library/ (the instance of an object a cell holds). Empty: none.
    std::function<void*(objinst* object, notationitem* parent)> objectInstanceOf;
    // From ide/ (the property inspector). Empty: not told.
    // The property inspector: a property of the inspected object changed, so that it redraws it.
    std::function<void(int id, bool flag)> propertyChanged;
    // Later from windows/
    // Whether the design environment's refresh is switched off (the inspector is then not told).
    std::function<bool()> refreshOff;
    // Later from ide/
    // A column source's text with the design environment's prefix for numbered variables of the
    // current library (property 1043); empty: the plain name.
    std::function<void(const FVALREF& ref, strxxx& out)> designRefText;
    // From notation/
    // ---- instances (instanceitem.h)
    // The properties and methods of an instance's derived kind (window, report, menu, object,
    // task ...), asked before those every instance answers: true when it answered. level is an
    // instance level (library/instance.h).
    std::function<bool(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)>
        instanceAttribute;
    // From server/
    // The properties and methods of a remote form instance (class kind 33) that nothing else
    // answered: true when it answered (what remote forms do not support answers with the
    // method's error set). level is the form's instance.
    std::function<bool(void* level, int m1, int m2, notationparams& params, fldval& result)> remoteFormAttribute;
    // From windows/
    // The attributes of an open window instance (the instance's own level), asked first: true when
    // it answered. Empty: window instances answer as every instance does.
    std::function<bool(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)>
        windowAttribute;
    // From windows/
    // Moves a top-level window object to a rectangle (exclusive edges, in its parent) with
    // repainting; the window of a window instance whose construct methods run is moved with the
    // field layer's window events off. Empty: the window object is moved directly.
    std::function<void(xwnd* object, const qrect& rect)> moveTopWindow;
    // From menus/
    // The attributes of a menu instance (its own level), asked after the window layer's: true when
    // it answered. Empty: menu instances answer as every instance does.
    std::function<bool(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)>
        menuAttribute;
    // From print/
    // The attributes of a report instance (its own level), asked after the menu layer's: true when
    // it answered. Empty: report instances answer as every instance does.
    std::function<bool(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)>
        reportAttribute;
    // The reports group of the root (81, the report instances that print): by name, first and
    // next. Empty: the group has no members.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)>
        reportsGroup;
    // The current print destination of the root (127): an item for the thread's current
    // destination. Empty: the id names nothing.
    std::function<notationitem*(const RECREF& ctx)> currentDestItem;
    // The print destinations group of the root (155): by name, by number, first, next and count.
    // Empty: the group has no members.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)>
        destsGroup;
    // The menus group of the root (82, installed and popup menu instances): its members by name,
    // first and next, and removing one from the bar. Empty: the group has no members.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)>
        menusGroup;
    // From windows/
    // The root's current window (66) and top window (76): the item of the window instance the
    // running method belongs to (else the front one) and of the front one; null: none. Asked
    // before the layers below the windows answer.
    std::function<notationitem*(int id, const RECREF& ctx)> windowRootChild;
    // The windows group of the root (70, $windows): its members by name, first and next. Empty:
    // the group has no members.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)>
        windowsGroup;
    // The root's $redraw: on every open window, with refresh the window instances' fields show
    // their data again, with redraw every window is drawn again, with own the window instances'
    // own redraw step runs. Empty: nothing is redrawn (the call still answers 1).
    std::function<void(bool refresh, bool redraw, bool own)> redrawWindows;
    // Where a live instance that belongs to no group of the root is reached (a subwindow's
    // instance: its subwindow field in the window that shows it), as a new item with its whole
    // path; null: the instance heads its chain by its group and name. Empty: always null.
    std::function<notationitem*(void* instance)> instancePlace;
    // From menus/
    // The attributes of a toolbar instance (its own level): true when it answered. Empty: toolbar
    // instances answer as every instance does.
    std::function<bool(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)>
        toolbarAttribute;
    // The toolbars group of the root (85, $toolbars): open toolbars of no window by name, first,
    // next and count; adding and removing one. Empty: the group has no members.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)>
        toolbarsGroup;
    // From server/
    // The remote forms group of the root (951, $remoteforms): the open remote forms that are no
    // subform, by instance name, first and next. Empty: the group has no members.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)>
        remoteFormsGroup;
    // The remote tasks group of the root (950, $remotetasks): the open remote tasks, by instance
    // name, first and next. Empty: the group has no members.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)>
        remoteTasksGroup;
    // From menus/
    // The menu bar position of an installed menu instance (0: not installed).
    std::function<int(void* menuInstance)> menuBarPosition;
    // From windows/ (the named methods of field items; the other kinds are not answered yet)
    // The named method of an item of the window, field, report or list layers (item kinds 16, 17,
    // 25, 62, 80, 86, 91): true when it answered.
    std::function<bool(notationitem* owner, const fldval& name, int m1, int m2, int m3, notationparams& params,
                       fldval& result)>
        namedMethod;
    // From menus/
    // The named method of a menu line or toolbar control item (item kinds 59 and 74): the method
    // of that name of the line runs in its menu or toolbar instance; true when it ran.
    std::function<bool(notationitem* owner, const fldval& name, int m1, notationparams& params, fldval& result)>
        lineNamedMethod;
    // From sql/
    // The SQL layer's type texts (DAMtypeText, DAMtypeFromText): the text of a column type, and a
    // column type set from a text (false when the text names none). Empty: an empty text, and no type set from one.
    std::function<void(const fftdesc& type, strxxx& out)> typeText;
    std::function<bool(const strxxx& text, fftdesc& type)> typeFromText;
    // Later from print/
    // Whether the calling library reports methods that are not found as internal errors.
    std::function<bool(const RECREF& ctx)> reportsInternalErrors;
    // From external/
    // The notation id of a "$" name of a component's member under the item (a component field):
    // minus the property's row, or an id of -10000 and below for a method; 0 when it is none.
    std::function<int(notationitem* item, const fldval& name)> componentMemberId;
    // From external/
    // The component libraries group (850) of the root, and its object libraries group (319):
    // true when it answered.
    std::function<bool(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)>
        compLibsGroup;
    // From print/
    // The preferences item's members that are the thread's print settings and the print job's page
    // setup (read 0, assign 9, may assign 10, allowed values 29): true when it answered.
    std::function<bool(int m1, int m2, notationparams& params, fldval& result)> prefsPrint;
    // The installed printers as the rows of column 1 of a list that has that column, sorted: the
    // row of the current printer. Empty: no printers (the list keeps no rows, answer 0).
    std::function<int32_t(qlist& list)> listPrinters;
    // From server/
    // The preferences item's members that are the web client server's settings: true when it
    // answered.
    std::function<bool(int m1, int m2, notationparams& params, fldval& result)> prefsServer;
    // From menus/
    // The preferences item's docking areas group (653): its members are the frame's docking
    // areas. True when it answered.
    std::function<bool(notationitem* item, int m1, int m2, notationparams& params, fldval& result)> prefsDocking;
    // ---- the design item and its service operations (designitem.h, designsvc.h)
    // From ide/ (the component store). Empty: the store has no library (907 goes to the base).
    std::function<tqappfile*()> componentStoreLibrary;
    // From ide/ (the class browser). Empty: no browser takes the call (884 answers 0).
    std::function<bool(notationparams& params)> browserCall;
    // From ide/
    // The documentation run (service 100): the data file of extra descriptions and the book mode.
    std::function<bool(const std::string& dataFile, bool bookMode)> documentationRun;
    // From ide/
    // The icon file methods (service 62), with the call's parameter block.
    std::function<void(notationparams& params, fldval& result)> iconFileCall;
    // From ide/
    // The property inspector: whether it is open (46), open it or bring it forward (47), and the
    // property ids it shows for an item (104, "$hasdataname"). Empty: no inspector, no properties.
    std::function<bool()> inspectorIsOpen;
    std::function<int()> inspectorOpen;
    std::function<std::vector<int16_t>(notationitem* item)> inspectorProperties;
    // The inspector shows the items (service 1), each in its context record and taken over: one
    // alone replaces what it showed, several make a multiple selection; none detaches it.
    std::function<void(std::vector<std::pair<RECREF, notationitem*>>& items, bool single)> inspectItems;
    // From ide/
    // A class name made unique in a library (" n", or "_n" with underscore, from 1 up; false after
    // 100 tries, shown). Empty: no name.
    std::function<bool(str255& name, tqappfile* library, bool underscore)> uniqueClassName;
    // From ide/
    // Opens a class browser on the library, or brings it forward (service 18): 0 or an error.
    // Empty: not opened (text 301 is shown).
    std::function<int(tqappfile* library)> openLibraryBrowser;
    // From external/
    // Whether a name is a member name of a loaded component. Empty: no component knows the name.
    std::function<bool(const fldval& name)> isComponentMemberName;
    // The item of the component event being delivered ($ccomponent: a member of the component's
    // events), without parent. Null or empty: no component event is being delivered.
    std::function<notationitem*()> currentComponentEvent;
    // The design-time instance of a component named by its library and component names (a
    // component field of a class in its stored form): the library loaded for use and its tables
    // read; null when the library or the component is not there or the library does not load.
    // Empty: component fields of classes have no members of their components.
    std::function<memberattachment*(const strxxx& library, const strxxx& component)> designComponent;
    // The component property number a member name (its leading "$" and "::" dropped; null: none)
    // or a notation id (minus the member's item row) names in a design-time instance; 0 when
    // it names no property of the component.
    std::function<int32_t(memberattachment* instance, const fldval* name, int id)> designComponentProperty;
};

void NOTsetServices(NOTservices s);
const NOTservices& NOTserviceTable();
// Fills the members the notation provides, in the lower layers' tables and its own
// (notation/provides.cpp).
void NOTprovideServices();
