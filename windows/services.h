// What the window class layer asks of the layers above it. Each member names the folder that
// provides it and what the window classes do while it is empty: the layer is not there.
//
// windows/ holds the class format of window, report and remote form classes.
// Subject: header.
//   the class format: numbering, records, adding and deleting fields:  wrfmt.h (wrfmt.cpp)
//   single columns of field records and the main record:             wrfmt.h (wrstored.cpp)
//   report settings, measures and report lines:                      wrfmt.h (wrreport.cpp)
//   menus, status bar and icon pages:                                wrfmt.h (wrmenus.cpp)
//   class and field properties:                                      wrfmt.h (wrprops.cpp)
//   the class-instance window: building order, event road:           subwin.h
//   the class-instance window over live fields (subwin):             subwinfield.h
//   live fields made from a class, layout utilities:                 fieldmake.h
//   window instances: opening, construct, closing, event road:       winst.h
//   window instance notation, the $windows group:                    winattrs.h
//   the fields of an open window in the notation:                    winfields.h
//   the window commands of the method language:                      wincommands.h
//   the remote form test page:                                       testpage.h
//   design windows, their selection, handles, grid and moves:        windesign*.h
//   numbers that name things:                                        winnums.h
#pragma once

#include <functional>
#include <string>
#include <vector>

class wrfmt;
class libfile;
class fldbasic;
struct CLASSREF;
class fldval;
class notationparams;
class strxxx;
struct FLDCREATE;
class qevent;
struct qkey;

struct WINservices {
    // Later from external/
    // The data type an external component field's component declares (1 to 8), or -1 when the
    // component is not found. Empty: no component is found (the field holds character data).
    std::function<int(wrfmt& format)> componentDataType{};
    // From ide/
    // The names of the icon pages of a group (0 the library's own icon table, 1 the program's and
    // 2 the user's icon data file, 3 another library named by libraryName). Empty: no group has
    // pages, so icon page names are not found and are left out.
    std::function<std::vector<std::string>(wrfmt& format, int group, const std::string& libraryName)> iconPages{};
    // From listfields/
    // The live field of a list kind (list box, headed list, grids, tree list, icon array, tab and
    // paged panes, table) made from the current field record of a class format in its container;
    // null for a kind that layer does not make. Empty: fields of those kinds are stand-ins.
    std::function<fldbasic*(int kind, wrfmt& format, FLDCREATE& record, fldbasic* container)> newListField{};
    // A property or method of a live list field (m1 the id, m2 the operation), asked before the
    // field base's: true when the field answered. Empty: list fields have only the base's.
    std::function<bool(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result)>
        listFieldCall{};
    // Writes what a live list field keeps of its own into the format's current field record, once
    // the field base's columns are written; false for a field it did not make. Empty: list fields
    // are written with the field base's columns only.
    std::function<bool(fldbasic* field, wrfmt& format)> storeListField{};
    // A property of the current field record of a format that the list kind keeps in its own
    // settings (a table's property row), read or assigned (code 0, 9, 10); true when it answered.
    // Empty: those properties are not served on records.
    std::function<bool(wrfmt& format, int property, int code, fldval* value, fldval& result)> listRecordAttribute{};
    // From listfields/
    // The column group of a stored table field (the format's field of that number in the class):
    // true when answered. Empty: a stored table has no column group.
    std::function<bool(wrfmt& format, const CLASSREF& cls, int16_t field, int m2, int m3, notationparams& params,
                       fldval& result)>
        tableColumnGroup{};
    // From ide/
    // The colour picker field of a colour picker record (field type 32) made from the current field
    // record of a class format, and what it keeps of its own written back (false for any other
    // field). Empty: colour pickers are stand-ins.
    std::function<fldbasic*(wrfmt& format, FLDCREATE& record, fldbasic* container)> newColourPicker{};
    std::function<bool(fldbasic* field, wrfmt& format)> storeColourPicker{};
    // From external/
    // The component host field of a component record (kind 14) made from the current field record
    // of a class format; null leaves a stand-in. Empty: component fields are stand-ins.
    std::function<fldbasic*(wrfmt& format, FLDCREATE& record, fldbasic* container)> newComponentField{};
    // Writes a component host field's names and stored properties into the format's current
    // field record; false for any other field. Empty: only the field base's columns are written.
    std::function<bool(fldbasic* field, wrfmt& format)> storeComponentField{};
    // Stores the component's properties into the format's current field record when it names a
    // component and holds none yet (a component field added to a class that is not open). Empty:
    // the field gets its properties when it is first opened and the class saved.
    std::function<bool(wrfmt& format)> prepareComponentField{};
    // From menus/
    // The menu bar of an open window (field 31998, a child of the window field across its top)
    // with a bottom line style and the installed menus list; null when it cannot be made. Empty:
    // windows show no menu bar of their own.
    std::function<fldbasic*(fldbasic* window, int16_t lineStyle, const std::string& menus)> newMenuBar{};
    // The installed menus list of a window's menu bar (property 899), and setting it (true: taken).
    std::function<std::string(fldbasic* bar)> menuBarList{};
    // The command of the line of a window's menu bar whose shortcut is the key, or null (also
    // when empty).
    std::function<qevent*(fldbasic* bar, const qkey& key)> menuBarKey{};
    // A key that opens a title of a window's menu bar (Alt with its letter, F10 the first) opens
    // it: true when one opened.
    std::function<bool(fldbasic* bar, const qkey& key)> menuBarOpenKey{};
    std::function<bool(fldbasic* bar, const std::string& menus)> setMenuBarList{};
    // The bottom line style of a window's menu bar (0 none, 1 one line, 3 and 6 two lines).
    std::function<void(fldbasic* bar, int16_t style)> setMenuBarLine{};
    // Opens the window list of all titled windows; false when it cannot be opened. Empty: the
    // Window menu's line that opens it beeps.
    std::function<bool()> openWindowList{};
    // The docking area of an open window (field 31997 along side 0 top, 1 bottom, 2 left, 3 right)
    // holding the toolbars of a list (toolbar class names, "LIB.Class", built-in numbers), opened
    // for the window instance; null when it cannot be made. Its side (-1: not a docking area), its
    // list, and closing its toolbars. Empty: windows have no docking area.
    std::function<fldbasic*(fldbasic* window, int side, const std::string& toolbars, void* instance)> newDockingArea{};
    std::function<int(fldbasic* area)> dockingSide{};
    // The line style along the docking area's edge that faces the window (0: none), and setting it;
    // menus provides them. Empty: the docking area draws no line.
    std::function<int16_t(fldbasic* area)> dockingLine{};
    std::function<void(fldbasic* area, int16_t style)> setDockingLine{};
    std::function<std::string(fldbasic* area)> dockingList{};
    std::function<void(fldbasic* area)> closeDockedToolbars{};
    // The menus of an open window's own menu bar (member 111) and the toolbars of its docking area
    // (member 118) as notation groups of the window (its top field): m2 the group method, m3 the
    // sub-operation; false when not answered. Empty: an open window has neither group.
    std::function<bool(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result)>
        windowMenuGroup{};
    std::function<bool(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result)>
        windowToolbarGroup{};
    // From server/
    // Starts the web client server a remote form test uses (any free port of the loopback
    // address, that many connection slots): 0 or an error. Empty: no server starts.
    std::function<int(int slots)> startTestServer{};
    // The address ("a.b.c.d:port") web clients reach the server at; empty when none runs.
    std::function<std::string()> serverAddress{};
    // The server's automatic start from its configured port.
    std::function<void()> autoStartServer{};
    // The server started anew on its configured port (the settings window changed it): 0 or an
    // error. Empty: a new port waits for the next start of the program (the window says so).
    std::function<int()> restartServer{};
    // Whether the server's thread pool runs (its workers and port change only with a new start).
    std::function<bool()> serverPoolRunning{};
    // The hook task is asked to open the web service log. Empty: the log's button does nothing.
    std::function<void()> openWebServiceLog{};
    // The web service log's largest number of records, and setting it (0 or an error).
    std::function<int()> webServiceLogMax{};
    std::function<int(int count)> setWebServiceLogMax{};
    // From print/
    // Prints a snapshot of a window object as a picture: 0 or an error. Empty: nothing can be
    // printed (the print command reports that it did not print).
    std::function<int(void* windowObject)> printWindowText{};
    // From print/
    // Opens the file of the name (a system text) as the import file of data import, closing the
    // one open before: 0 or a file error. Empty: no import file can be opened (the dialog
    // answers that the file was not found).
    std::function<int(const strxxx& name)> openImportFile{};
    // From print/
    // One setting of a report class's stored print settings, by the page setup's selector: read
    // (lengths as measurements, texts empty while unset, a clear setting 0) and written (false
    // when the setting's limits refuse it; the first write makes the stored row). Empty: the
    // class's print setting properties are not there (unhandled).
    std::function<bool(const fldval& stored, int selector, fldval& out)> readPrintSetting{};
    std::function<bool(fldval& stored, int selector, fldval& value)> writePrintSetting{};
    // From print/
    // Makes the print destination of the number current, prepares its output (the export file
    // asks for its file) and opens it again: 0, or 1 when that was cancelled. Empty: nothing is
    // reopened.
    std::function<int(int destination)> reopenPrintDestination{};
    // From ide/ (the property inspector). Empty: the inspector does not follow design windows.
    // A design window or one of its fields is shown in the inspector (alone, or as one of a
    // selection of several between the two calls of inspectMultiple).
    std::function<void(void* object, bool alone)> inspectDesign{};
    std::function<void(bool begin)> inspectMultiple{};
    // The inspector lets go of a design window that closes.
    std::function<void(void* window)> detachDesign{};
    // From ide/ (the method editor). Empty: the editor's method commands open nothing.
    // A design window's key command that opens methods (24 the selected field's at its class line,
    // 25 the class's, 26 those of the class a subwindow shows, 28 the superclass's).
    std::function<void(void* window, int command, int32_t line)> openDesignMethods{};
    // From ide/ (the icon picker). Empty: the animation dialog's icons take no click.
    // Runs the icon picker modally at an icon of the library's and the icon files': the id picked,
    // 0 when none was.
    std::function<uint32_t(fldbasic* owner, libfile* library, uint32_t current)> pickIcon{};
    // From ide/ (the class inheritance window). Empty: command 1520 opens nothing.
    std::function<int()> openClassTree{};
    // From print/ (the definition of a class printed through the text printer). Empty: the design
    // window's print command prints nothing.
    std::function<bool(const CLASSREF& cls, void* context, bool withMethods)> printClassDefinition{};
    // From print/
    // Prints the fields selected in a design window (its root field) alone: true when it printed.
    // Empty: the design window prints its whole class instead.
    std::function<bool(const CLASSREF& cls, fldbasic* design, bool withMethods)> printSelectedFields{};
    // From ide/ (the field list window). Empty: key command 23 shows no tree, and nothing follows
    // the design windows' fields.
    // The design window's fields are shown as a tree and that window comes to the front.
    std::function<void(void* window)> showFieldTree{};
    // A design window became active (the list follows it), closes (the list lets it go), built its
    // fields again, made a field, is about to delete one, or its selection changed.
    std::function<void(void* window)> fieldListActivated{};
    std::function<void(void* window)> fieldListClosing{};
    std::function<void(void* window)> fieldListRebuilt{};
    std::function<void(void* window, void* field)> fieldListAdded{};
    std::function<void(void* window, void* field)> fieldListGoing{};
    std::function<void(void* window)> fieldListSelection{};
    // A field of a design window changed (a property assigned): its node is described again.
    std::function<void(void* field)> fieldListChanged{};
    // Later from ide/ (the property events popup, "$eb_proppopupevents"). Empty: nothing pops up.
    // The events of the object (a field, or the design window for its class) at a place of the
    // work area (its bottom from the work area's top, and its left).
    std::function<void(void* window, void* object, int32_t bottom, int32_t left)> popupPropertyEvents{};
};

const WINservices& WINserviceTable();
void WINsetServices(WINservices services);
// Fills the members the window class layer provides in the lower layers' tables
// (windows/provides.cpp).
void WINprovideServices();
