// ide/classbrowser/classeditors: opening a class in its own editor (the class operation that opens a design
// editor), through an editor request that names the editor by its number.
//
// Each kind of class has its design editor; kinds whose whole design is their methods (tasks,
// remote tasks, code, query and object classes) open the method editor; a system table opens
// the editor of its table, or says why it has none.
#pragma once

#include <cstdint>

#include "library/classref.h"

struct PRIjob;

// Editor numbers of the requests.
enum : int32_t {
    EDITREQmethods = 200,
    EDITREQmenu = 250,
    EDITREQfileClass = 300,
    EDITREQwindow = 400,
    EDITREQremoteForm = 401,
    EDITREQreport = 500,
    EDITREQsearch = 600,
    EDITREQtestWindow = 700,     // a window instance of the class, opened to try it
    EDITREQprintReport = 900,    // the report printed
    EDITREQtaskInstance = 10050, // a task instance of the class
    EDITREQtask = 10000,
    EDITREQcode = 10100,
    EDITREQschema = 10101,
    EDITREQquery = 10102,
    EDITREQobject = 10103,
    EDITREQtable = 10104,
    EDITREQtoolbar = 10150,
};

// A request to open a class in one of its editors.
struct EDITREQ {
    int32_t editor = 0;
    CLASSREF cls;
    int32_t argument = 0;  // a line or field to show, or 0
    PRIjob* job = nullptr;  // 900: the print job to print with (null: the thread's own)

    // Opens the editor: 0, or the editor's error, which has been shown already. An editor this
    // program does not have beeps.
    int run() const;
};

// Runs the class as a developer tries it: a window class opens an instance (the library's task
// current), a report prints with the thread's print job, a task class opens an instance and a
// search class becomes the thread's search class, a menu is installed (one in the bar already
// stays where it is) and a toolbar opened unless one is open. 0, 230 when the class is gone, or
// the error of the open (shown already); other kinds do nothing.
int EDITREQrunClass(const CLASSREF& cls);

// The design editor's number for a class kind (0 for kind 13 and unknown kinds).
int32_t EDITREQeditorOfKind(int kind);
// Opens the class's design editor (for a system table, its table's editor). 0 when it opened or
// said why not; 230 when the class is gone; 101 (the text set) when the class may not be changed.
// A class that opened comes first in the recently edited classes, as a design entry (the methods
// open gives a methods entry).
int EDITREQopenDesign(const CLASSREF& cls, int32_t argument);
// Opens the class's methods in the method editor: 0, 230 when the class is gone, 101 (the text
// set) when it may not be changed or its kind has no methods of its own.
int EDITREQopenMethods(const CLASSREF& cls, int32_t argument);
// Whether an editor of the class is open: its design window, report design, file class editor
// or a method editor on it.
bool EDITREQclassHasEditor(tqappfile* library, int32_t number);
// The open editors of a class show it afresh (its record changed under them): its method
// editors, its design window, its file class editor and its menu or toolbar editor.
void EDITREQrefreshEditors(tqappfile* library, int32_t number);
