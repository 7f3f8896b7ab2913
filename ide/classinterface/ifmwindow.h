// ide/classinterface/ifmwindow: the class interface window (window id 1521), which shows the public interface of
// one class: the objects the class contains, the methods or the properties of the selected object
// and, for the current method, its parameters, its return type and its description.
//
// Several windows may be open, one per class, unless the single-window option is on (one global
// flag for all of them). The window never changes a class except for the description of one of
// the class's own methods, and only while description editing is on.
//
// Invariants:
// - Every list the window holds (objects, methods, parameters) is rebuilt from the class when the
//   class, the selected object or the tab changes, so a row never names a method the class no
//   longer has; a class that disappeared closes the window (text 20784).
// - Parameters are listed in the order of their position attribute; variables named "%" and one
//   digit are hidden parameters and appear nowhere.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/classref.h"
#include "menus/menu.h"
#include "rows/recdef.h"
#include "windows/dialogfields.h"

class FLDmenuBar;
class fldedmul;
class fldhlist;
class fldtabstrip;
class notationitem;
struct xwnd;

inline constexpr int32_t IFMwindowId = 1521;
inline constexpr uint32_t IFMtemplate = 1521;
inline constexpr int IFMsettingsGroup = 30;
// Settings of group 30.
enum : int {
    IFMsetMethodColumns = 1000,
    IFMsetFlags = 1002,
    IFMsetPaneHeight = 1003,
    IFMsetObjectWidth = 1004,
    IFMsetParameterColumns = 1005,
};
// Bits of setting 1002, and its default (lower pane shown, built-in entries, description editing).
enum : int32_t {
    IFMflagSingleWindow = 1 << 1,
    IFMflagLowerPane = 1 << 2,
    IFMflagBuiltins = 1 << 3,
    IFMflagEditDescriptions = 1 << 4,
};
inline constexpr int32_t IFMdefaultFlags = 28;
inline constexpr int32_t IFMdefaultObjectWidth = 100;
// Fields of the window (by field number).
enum : int {
    IFMfieldMethods = 1,
    IFMfieldParameters = 2,
    IFMfieldToolbar = 3,
    IFMfieldObjects = 4,
    IFMfieldStatus = 5,
    IFMfieldLowerPane = 6,
    IFMfieldDescription = 7,
    IFMfieldMethodTabs = 8,
};
// Messages of the window: the command menu is about to show (its menu reference with it).
inline constexpr uint32_t IFMmsgUpdateMenu = 1030;
// The command menu (its lines are texts from 20711 on, its title 20710).
inline constexpr int32_t IFMcommandMenu = 21028;
// Commands of the command menu (message 1031).
enum : int {
    IFMcmdOpenMethod = 1,
    IFMcmdLowerPane = 2,
    IFMcmdSingleWindow = 3,
    IFMcmdSaveSettings = 4,
    IFMcmdBuiltins = 5,
    IFMcmdEditDescriptions = 6,
};
// Texts.
enum : int {
    IFMtextMethodColumns = 20700,
    IFMtextTitle = 20701,
    IFMtextParameterColumns = 20702,
    IFMtextObjectColumns = 20703,
    IFMtextReturns = 20704,
    IFMtextParametersTab = 20705,
    IFMtextDescriptionTab = 20706,
    IFMtextFieldReference = 20707,
    IFMtextMethodsTab = 20708,
    IFMtextPropertiesTab = 20709,
    IFMtextPropertyColumns = 20730,
    IFMtextPropertyType = 20731,
    IFMtextClassRow = 20740,
    IFMtextPrintMethods = 20760,
    IFMtextPrintProperties = 20761,
    IFMtextPropertyHeadings = 20762,
    IFMtextPropertyHeadings2 = 20763,
    IFMtextMethodHeadings = 20764,
    IFMtextMethodHeadings2 = 20765,
    IFMtextPrintTitleMethods = 20780,
    IFMtextPrintTitleProperties = 20781,
    IFMtextNoType = 20783,
    IFMtextAnyType = 20782,
    IFMtextClassGone = 20784,
    IFMtextConstantType = 3034,
};
// The method id of a built-in notation entry in the method list.
inline constexpr int32_t IFMbuiltinId = -20;
// Notation names used in call texts.
inline constexpr int IFMnotationCurrentInstance = 77, IFMnotationFields = 151;
// Notification 35 with this value closes a window that describes a component object.
inline constexpr int IFMnoteComponent = 35;
inline constexpr intptr_t IFMnoteComponentGone = 6006;

// One row of an interface list: an object of the class (object list) or a method or property of
// an object (method list).
struct IFMrow {
    std::string name;
    CLASSREF cls;         // the class that defines it (a superclass for an inherited row)
    int32_t object = 0;   // the object's item (0 the class itself)
    int32_t id = 0;       // the method's index in its item, or IFMbuiltinId
    bool inherited = false;
    int32_t notationId = 0;     // a built-in row's notation id (its sort key)
    std::string builtinParams;  // a built-in row's parameter text
};

// One parameter of the current method: from a method's variable definition (position and column),
// or as three texts (name, type text, type description) for a built-in method.
struct IFMparameter {
    int32_t position = 0;
    int32_t column = 0;
    std::string name, type, typeDescription;
};

class IFMwindow : public fldDialogWindow {
public:
    IFMwindow(const CLASSREF& cls, const std::string& pathText);
    ~IFMwindow() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Coming to the front checks that the class is still there.
    void activate(bool on) override;

    CLASSREF shownClass;
    notationitem* objectItem = nullptr;  // owned
    std::string pathText;
    // The object list (the class row first) and the selected object.
    std::vector<IFMrow> objects;
    bool objectListShown = false;
    int currentObject = 0;  // row, 0 none
    CLASSREF selectedClass;
    int32_t selectedObject = 0;
    // The methods (or properties) of the selected object; tab 2 of field 8 lists properties.
    std::vector<IFMrow> methods;
    int currentMethod = 0;
    bool propertiesMode = false;
    int lowerTab = 1;  // 1 parameters, 2 description
    // The current method's parameter definition (a copy) and parameter rows.
    recdef* parameterDefinition = nullptr;
    std::vector<IFMparameter> parameters;
    std::string description;
    std::string descriptionShown;  // what the description field was given
    bool descriptionEditable = false;
    bool descriptionReadOnly = true;
    std::string statusText;
    std::string title;
    int32_t iconId = 0;
    // Sizes the settings keep: the object list's width, the lower pane's height (0: the window's
    // own) and the column widths of the method and parameter lists (0: the column layout's).
    int32_t objectListWidth = IFMdefaultObjectWidth;
    int32_t lowerPaneHeight = 0;
    int32_t methodColumns[3] = {};
    int32_t parameterColumns[5] = {};
    // Options.
    bool lowerPaneShown = true;
    bool showBuiltins = true;
    bool editDescriptions = true;

    // The window's own fields in the places of the template's stand-ins (null until built).
    fldhlist* objectList = nullptr;
    fldhlist* methodList = nullptr;
    fldhlist* parameterList = nullptr;
    fldtabstrip* methodTabs = nullptr;
    fldtabstrip* lowerTabs = nullptr;
    fldedmul* descriptionField = nullptr;
    fldbasic* statusField = nullptr;
    // The menu bar in the toolbar's place and its one menu, the command menu (the bar holds it).
    FLDmenuBar* menuBar = nullptr;
    qmenuref commandMenu;
};

// The single-window flag all class interface windows share.
bool& IFMsingleWindow();
// The open class interface windows, front to back.
std::vector<IFMwindow*> IFMwindows();
IFMwindow* IFMwindowOf(xwnd* object);

// Opens a window on the class, or brings forward the one that shows it (with the single-window
// flag: any open window, which then shows the class). Null when the class is gone.
IFMwindow* IFMopen(const CLASSREF& cls, const std::string* pathText, notationitem* item);
// The notation's opening of the window for a class item: true when a window shows the class.
bool IFMshowInterface(const CLASSREF& cls, const strxxx* pathText);
// After a library or class got a new name, or a class was deleted.
void IFMrefreshForLibrary(tqappfile* library);
void IFMretitleForClass(const CLASSREF& cls);
void IFMcloseForClass(const CLASSREF& cls);

// The window's item (owned from then on; null clears it).
void IFMsetObjectItem(IFMwindow& w, notationitem* item);
// Shows a class: false when its title cannot be made (the class is gone).
bool IFMshowClass(IFMwindow& w, const CLASSREF& cls, bool force);
// "library<separator>class", empty when the class is gone; the window title from it.
std::string IFMtitle(const IFMwindow& w);
bool IFMretitle(IFMwindow& w);

// The current method's description, its read-only state and the status text into their fields.
void IFMshowSelection(IFMwindow& w);

// ---- lists (ifmlists.cpp)
// Window, report, menu, toolbar and remote form classes contain objects.
bool IFMkindHasObjects(int kind);
// The class's objects: the class row first (named by text 20740), then its fields, inherited ones
// (from up to 10 superclass levels) flagged and naming their defining class.
std::vector<IFMrow> IFMbuildObjectList(const CLASSREF& cls);
// The methods (or properties) of an object of a class, inherited ones from up to 10 superclass
// levels flagged; a method the class overrides is listed once, as its own.
std::vector<IFMrow> IFMbuildInterfaceList(const CLASSREF& cls, int32_t object, bool properties);
// Rebuilds the method list of the selected object and makes row 1 current.
void IFMbuildMethodList(IFMwindow& w);
void IFMselectObject(IFMwindow& w, int row);
void IFMselectMethod(IFMwindow& w, int row);
// The row texts: the inherited or built-in colour escape first, then the name.
std::string IFMobjectRowText(const IFMwindow& w, int row);
std::string IFMmethodRowText(const IFMwindow& w, int row, bool callForm);
// The colours of inherited and built-in rows.
int32_t IFMcolourInherited();
int32_t IFMcolourBuiltin();

// ---- parameters (ifmparams.cpp)
// The parameters of a method row: the rows (in position order), a copy of the method's variable
// definition (null for a built-in row), the return type and the description. False when the row
// names no method.
bool IFMbuildParameterList(const IFMwindow& w, const IFMrow& row, std::vector<IFMparameter>& out,
                           recdef*& definition, fftdesc& returnType, std::string& description);
// A built-in entry's parameters from its syntax text: the part between "(" and ")", split at ",";
// "[" and "]" dropped from the ends of a name and a default after "=" cut.
void IFMbuiltinParameters(const std::string& syntax, std::vector<IFMparameter>& out);
void IFMaddParameterRow(std::vector<IFMparameter>& out, const std::string& name, const std::string& type,
                        const std::string& typeDescription);
// Hidden parameters ("%" and one digit) are never listed.
bool IFMisHiddenParameter(const std::string& name);
// A component descriptor's type as shown.
fftdesc IFMmapParameterType(int32_t descriptorType);
std::string IFMtypeText(const fftdesc& type, tqappfile* library);
// The type's description: the class name for objects, lists and rows, else its details.
std::string IFMtypeDescription(const fftdesc& type, tqappfile* library, const std::string& className);
// Name, tab, type text, tab, type description, tab, the variable's description.
std::string IFMparameterRowText(const IFMwindow& w, int row);
// The current method in call form with the separator in front, prefixed by the path text (with
// Shift held: the class's notation path).
std::string IFMmethodCallText(const IFMwindow& w, bool shift);
// Stores the description field's text as the current own method's description: 0 or the error.
int IFMsaveDescription(IFMwindow& w, const std::string& text);
// The description field's text, when the user changed it, saved for the current method before
// the window shows another one (or when the field is left).
void IFMcommitDescription(IFMwindow& w);

// Tab 1 (methods) or 2 (properties) of the method list: the list is rebuilt, and in properties
// mode the lower pane shows the description (its parameters tab is hidden).
void IFMselectTab(IFMwindow& w, int tab);

// ---- the fields (ifmfields.cpp)
// Makes the lists, the two tab strips and the description entry in the places of the template's
// stand-ins, and lays them out.
void IFMbuildFields(IFMwindow& w);
// Places the fields in the window's client area: the object list (when shown) at the left, the
// method tabs and list beside it, the lower pane (when shown) below them and the status line at
// the bottom.
void IFMlayout(IFMwindow& w);
// The lists' fields show the window's rows: the objects, the methods (under the column titles of
// the mode), and the current method's parameters and description.
void IFMfillObjectList(IFMwindow& w);
void IFMfillMethodList(IFMwindow& w);
void IFMfillParameterList(IFMwindow& w);
// A tab strip of the window changed its tab: the method list's mode or the lower pane's page.
void IFMtabChanged(IFMwindow& w);
// The command menu at a point of the screen, its lines enabled and checked; the chosen command runs.
void IFMopenCommandMenu(IFMwindow& w, qpoint at, os::Win owner);
// The list's column widths into widths (at most count of them; a list without columns leaves
// them as they are).
void IFMcolumnWidths(const fldhlist* list, int32_t* widths, int count);

// ---- printing (ifmprint.cpp)
// One printed line: the first column (the call, a name, a description or a parameter) and the
// second (the type); bold lines are a method's call, inherited ones are printed emphasised.
struct IFMprintLine {
    std::string cells[2];
    bool bold = false;
    bool inherited = false;
};
std::string IFMprintTitle(const IFMwindow& w);
std::vector<IFMprintLine> IFMprintLines(IFMwindow& w);
// Prints the list as a text print job: 0, or the job's error (reported).
int IFMprint(IFMwindow& w);

// ---- commands (ifmwindow.cpp)
void IFMcommand(IFMwindow& w, int command);
// The state of a command-menu line: enabled, checked.
void IFMcommandState(const IFMwindow& w, int command, bool& enabled, bool& checked);
// The command menu's lines enabled and checked as IFMcommandState says, before it shows.
void IFMupdateMenu(const IFMwindow& w, qmenuref menu);
// Stores the settings of group 30 and saves the configuration.
void IFMsaveSettings(const IFMwindow& w);
