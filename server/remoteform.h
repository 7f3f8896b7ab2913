// Remote forms: the instances of remote form classes (class kind 33) that a web client shows,
// kept inside the remote task of its connection, and the exchange of their variables.
//
// A form belongs to one remote task, which keeps at most 256 forms in its form table; a form id
// is the form's index there plus 256 times a sequence number the task counts up, so that an id
// of a closed form never names the form that took its place. While a request runs, the form's
// reply record holds the request's reply list, and every row the form writes (a property the
// client must set, a URL to show, a form to open or close) goes into it; a subform shares the
// reply record of the form that holds it. Without a current reply list what would write a row
// fails as unsupported.
//
// Variables: the instance variables of the form's class and of each superclass level, numbered
// across the levels (the form's own class first). The client gets their definitions and values
// when the form opens, and afterwards the variables that changed on the server (rows 18). A
// change is seen by comparing each variable with what it held when it was last sent; a row or a
// list of one-line columns is compared column by column. Object variables are never sent, and
// what the client sends is checked before it is applied: the target must be a variable of the
// form (or a column of one of its lists), of a kind the client may write, and line numbers and
// selections must fit the list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/strings.h"
#include "library/instance.h"
#include "notation/item.h"

class fldval;
struct FVALREF;
class notationparams;
class qlist;
class recdef;
class remotetaskinst;

// Rows the forms write into a reply (column 1 is the kind).
enum : int {
    FORMrowData = 6,          // the packed values of the form's variables
    FORMrowProperty = 10,     // form id, field, property id, the new value
    FORMrowRedraw = 11,       // form id, field, parameter 1 (1 when absent), parameter 2
    FORMrowFocus = 14,        // form id, field, flag
    FORMrowVariable = 18,     // form id, target, value
    FORMrowCurrentLine = 19,  // (from the client) a list variable's current line
    FORMrowSelection = 32,    // (from the client) the current line and every line's selection
    FORMrowSelectLine = 33,   // (from the client) the current line, the only one selected
    FORMrowUrl = 20,          // URL, target frame
    FORMrowTexts = 21,        // three texts
    FORMrowOpenForm = 24,     // a form name to open
    FORMrowShowOpenForm = 34, // the id of the open form of that name
    FORMrowOpenNamed = 35,    // a form name to open (the flag set)
    FORMrowCloseForm = 36,    // the id of a form that closes
};

// Errors and texts.
enum : int {
    FORMtextUnsupported = 1697,          // what a remote form does not support
    FORMtextClientMethodFailed = 25170,  // the heading of a method error the client reports
    FORMerrUnsupported = 101697,
    FORMtextTableFull = 1709,             // the task holds 256 forms already
    FORMtextBadTarget = 1715,             // a client row names no variable the client may change
    FORMtextNoField = 1717,               // a client event names a field the form does not have
    FORMtextTraceForm = 22076,            // protocol trace: the variables of the form class $ sent
    FORMtextTraceVariable = 22077,        // a variable $
    FORMtextTraceColumn = 22078,          // a column $ (variable, separator, column)
    FORMfirstEventParameterText = 29101,  // the names of the event parameters, kind 1 first
    FORMeventParameterKinds = 99,
};

// Events a client raises.
enum : int {
    FORMeventCodeParameter = 1,  // the event parameter that holds the code
    FORMeventNamed = 99,         // an event the client names by a text
};

// Notation ids the forms answer.
enum : int {
    FORMidItem = 0,
    FORMidName = 1,
    FORMidKind = 25,
    FORMidWatch = 132,
    FORMidFields = 151,
    FORMidBackground = 152,
    FORMidRedraw = 327,
    FORMidCanClose = 324,
    FORMidFieldType = 441,
    FORMidFieldColumn45 = 861,
    FORMidFieldColumn46 = 862,
    FORMidFocus = 959,
    FORMidUrl = 960,
    FORMidTexts = 964,
    FORMidLinkedWindow = 1136,
};

// Operations of a notation request on a form.
enum : int {
    FORMopGet = 0,
    FORMopAssign = 9,
    FORMopCanAssign = 10,
};

inline constexpr int FORMmaxForms = 256;
inline constexpr int FORMreplyColumns = 8;

// The reply record: one per top-level form, shared by its subforms.
struct formreply {
    qlist* current = nullptr;  // the reply list of the request that runs; null otherwise
    std::string url, target;
    bool urlPending = false;
    std::string texts[3];
    bool textsPending = false;
    std::string formName;
    bool formNamePending = false, formNameFlag = false;
    int32_t focusForm = 0, focusField = 0;
    bool focusPending = false, focusFlag = false;
};

// One variable of a form: its class level (0 the form's own class), its column there, its
// name and type.
struct FORMvariable {
    int level = 0;
    int column = 0;
    std::string name;
    int32_t type = 0;
    int subtype = 0;
    int32_t length = 0;
};

// A watched variable: its whole value as it was handed over, or (for a list or row variable)
// the columns named, each with its value at the list's current line then.
struct FORMwatchEntry {
    std::unique_ptr<fldval> value;
    std::vector<std::pair<int, std::unique_ptr<fldval>>> columns;
};

class forminst : public appinst {
public:
    forminst(const CLASSREF& cls, remotetaskinst& task);
    ~forminst() override;
    // Asked to close while a request runs, the form only notes it (closeRequested).
    bool requestClose(bool runDestruct, bool check) override;

    // The form's variables in number order (number = index + 1).
    const std::vector<FORMvariable>& varList();
    // The level (0 the form itself) and its definition; null past the last level.
    instlevel* levelAt(int level);

    remotetaskinst* owner = nullptr;
    uint32_t ownerSerial = 0;
    int32_t formId = 0;
    int index = -1;                   // in the task's form table; -1 when not registered
    forminst* parentForm = nullptr;   // a subform's parent form
    uint32_t parentSerial = 0;
    int parentField = 0;              // the subform field of the parent form
    std::shared_ptr<formreply> reply;
    int eventInProgress = 0;
    bool closeRequested = false;
    // The values as last sent, one per variable (empty for objects and not yet sent ones).
    std::vector<std::string> sent;
    // Explicit mode: the variables the form's methods asked to send after the request, in place
    // of the whole row of values; one entry per variable, null when none was named.
    std::unique_ptr<std::vector<FORMwatchEntry>> watch;
    std::vector<std::vector<std::string>> sentColumns;  // per column of a row or one-line list
    // The parameters (by number) that the method a client calls declares as field references:
    // their values after the call go back with its result.
    std::vector<int> referenceParams;

private:
    std::vector<FORMvariable> variables_;
    bool haveVariables_ = false;
};

// ---- the form table of a task
// The form at an index (0 to 255), or null.
forminst* FORMat(const remotetaskinst& task, int index);
// The form with that id, or null; wrongIndex is set when the index holds another form.
forminst* FORMfind(const remotetaskinst& task, int32_t formId, bool* otherForm = nullptr);
int FORMcount(const remotetaskinst& task);
// Every form of the task, in table order; with their serials, for a walk that may close forms.
std::vector<forminst*> FORMall(const remotetaskinst& task);
std::vector<std::pair<forminst*, uint32_t>> FORMheld(const remotetaskinst& task);
// Closes every form of the task.
void FORMcloseAll(remotetaskinst& task);
// The task's current form (null when none).
forminst* FORMcurrent(const remotetaskinst& task);
// The task's first form, not closing, whose class has the name; null when none has.
forminst* RTfindFormByName(const remotetaskinst& task, const std::string& name);
void FORMsetCurrent(remotetaskinst& task, forminst* form);
// The task's current form when the class is one of its levels (its own class or a superclass),
// else the first form of the table that has it; level (when given) is where: 0 for the form's
// own class, 1 for its superclass, and so on. Null when no form has the class.
forminst* RTfindFormOfClass(const remotetaskinst& task, const CLASSREF& cls, int* level = nullptr);
// The level at which the form has the class (0 its own class, 1 its superclass...), or -1.
int FORMclassLevel(forminst& form, const CLASSREF& cls);

// ---- making and closing
// Creates a form of the class in the task (for a subform, inside the parent form's field),
// constructed with the parameters (a list, or none). 0 with the form; 1709 when the task's table
// is full (the form is closed again: a form the client cannot reach would only take room); 1
// when the construction failed (the form is gone). reply is the request's reply list.
int FORMcreate(const CLASSREF& cls, remotetaskinst& task, fldval* parameters, qlist* reply, forminst*& out,
               forminst* parent = nullptr, int parentField = 0);
forminst* FORMtop(forminst& form);
bool FORMisLive(const forminst* form, uint32_t serial);

// ---- reply rows
// A new reply list: column 1 the kind (integer), columns 2 to 8 of any type.
std::unique_ptr<qlist> FORMnewReplyList();
// Appends a row to the list (with insert, before every other row); values go to columns 2 on.
void FORMaddListRow(qlist& list, int kind, const std::vector<fldval*>& values, bool insert = false);
// The same into the form's current reply list; false (nothing written) without one.
bool FORMaddRow(forminst& form, int kind, const std::vector<fldval*>& values, bool insert = false);
// The rows a form has pending at the end of a request: the field to make current (14), the URL
// (20), the texts (21), the form to open (24, 34 or 35), and the forms that asked to close (36,
// closed now). Each is written once and cleared.
void FORMfocusRow(forminst& form);
// What the request left pending, each a no-op when nothing is: row 20 (the URL and target frame),
// row 21 (the three texts), row 34, 35 or 24 (a form to open by name), row 36 for every form of
// the task that asked to close (those are closed, the writing form last).
void FORMurlRow(forminst& form);
void FORMtextsRow(forminst& form);
void FORMformsRows(forminst& form);
void FORMcloseRow(forminst& form);
void FORMpendingRows(forminst& form);

// ---- notation
// A property or method of the form (field 0) or of one of its fields: get (op 0), assign (9),
// can-assign (10). True when answered; error is set to 101697 (text 1697 pending) for what a
// remote form does not support.
bool FORMattribute(forminst& form, int field, int id, int op, const std::vector<fldval*>& params, fldval& out,
                   int& error);
// A pending text as the client takes it: every byte below 32 and every double quote as "%" and
// two upper-case hexadecimal digits.
std::string FORMescapeText(const std::string& text);
// Sets the thread's pending error text 1697 and the program's error 101697, and answers it.
int FORMunsupported();
// The notation's request on a form's own properties and methods (what the instance base did not
// answer): get or call (0), assign (9), can-assign (10). True when answered.
bool FORMnotationAttribute(void* level, int m1, int m2, notationparams& params, fldval& result);

// ---- field items
// The notation item (kind 91) of one field of a form: its number (above 16383 a background
// field), the form held with its serial, so that an item whose form went answers nothing of its
// own. Reads and assignments go through FORMattribute: an assignment or a redraw becomes a row
// for the client.
inline constexpr int32_t FORMkindFieldItem = 91;
inline constexpr int FORMfirstBackgroundField = 16385;

class formfielditem : public notationitem {
public:
    formfielditem(forminst* form, int field, notationitem* parent, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    // The form while it lives, else null.
    forminst* form() const;
    int field() const { return field_; }

private:
    forminst* form_;
    uint32_t formSerial_;
    int field_;
};

// The component library and component of a field item's component field; false for a field of
// another kind or a form gone.
bool FORMfieldComponent(const formfielditem& item, std::string& library, std::string& component);

// The fields groups of a form (151 the fields, 152 the background fields): get with a number, or
// op 40 by name, 41 by number (the background group counting from its end), 42 the first, 47
// the one after a field item of the form, 53 the count. True when answered.
// The remote forms group of the root: the open remote forms that are no subform, in the order
// of the instance list. FORMnextTopForm moves position (null: from the start) to the next; false,
// position null, at the end. FORMfindTopForm finds one that the running task sees by instance
// name. FORMrootGroup answers the group (find, first, next; nothing is added or removed).
bool FORMnextTopForm(appinst*& position);
forminst* FORMfindTopForm(const strxxx& name);
bool FORMrootGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// A new field item of the form's field (0: the form itself) below the parent item (owned by it).
formfielditem* FORMfieldItem(forminst& form, notationitem* parent, int field);
// The item of the group a field is found in, for a field item made without a path: $fields (151)
// for the fields of the first list, $backgroundfields (152) for background fields, below the
// form's instance; the root's remote forms group (951) for the form itself (field 0).
notationitem* FORMgroupItem(forminst& form, int field);
bool FORMfieldGroup(forminst& form, int group, int op, notationparams& params, fldval& result);

// ---- variables
// The packed values of the form's variables (one row, a column per variable; objects empty),
// and, when asked, the definitions list (1 name, 2 level, 3 type, 4 subtype, 5 length, 6 column).
std::string FORMpackVariables(forminst& form, qlist* definitions);
// What the form's variables hold now counts as sent.
void FORMresetTracking(forminst& form);
// Explicit mode: the variable that ref names (a variable of the form or of a superclass level),
// or the column of one of its list or row variables, is sent after the request with the value it
// has now (a column's at the list's current line); the table is made on first use. False when ref
// names no variable of the form (the table is emptied).
bool FORMwatchVariable(forminst& form, const FVALREF& ref);
// Rows 18 for the watched variables (a watched column with the target variable + column *
// 65536); true when the form had a watch table (it is freed).
bool FORMwatchedRows(forminst& form, qlist& reply);
// Rows 18 for every variable that changed since it was last sent (a row's changed columns one
// by one, with the target variable + column * 65536); the tracking is reset.
void FORMchangedRows(forminst& form, qlist& reply);
// A variable row of the client (kinds 18, 19, 32, 33): target a variable number (above 65535 a
// column of a list or row variable at its current line) or a name; value the new value; extra
// the selection bytes of kind 32. 0, or FORMtextBadTarget when the target is not one the client
// may change or the value does not fit it.
// A variable that holds an item reference takes the client's "$clientnotation" text instead
// (RTclientNotation).
int FORMapplyVariableRow(forminst& form, int kind, fldval& target, fldval& value, fldval& extra);
// Its two steps: the variable (its index across the levels) and the column (0: the whole
// variable) that the target names, false when it names none; then the value applied to them.
bool FORMresolveTarget(forminst& form, fldval& target, size_t& variable, int32_t& column);
int FORMapplyValue(forminst& form, size_t variable, int32_t column, int kind, fldval& value, fldval& extra);

// The client's name of an item: a character value "$clientnotation", one separator and a path
// whose parts are separated by "."; a part "[" number "]" stands for the notation name of that
// id. The path is evaluated in the form's context and, when it names a live field of this form,
// item becomes a reference to that field. Only names are walked: a part with a call, a computed
// name or a quote, a path that does not start at "$cinst", or one that ends anywhere but in a
// field of this form gives false, and item is left alone (as is every other value).
bool RTclientNotation(fldval& value, fldval& item, forminst& form);
// Request row 6: the packed row (as FORMpackVariables makes it) replaces the variables' values;
// columns are checked against the variables (count and types). 0 or FORMtextBadTarget.
int FORMapplyData(forminst& form, const std::string& packed);
// The value of a variable (number from 1); false when there is none.
bool FORMgetVariable(forminst& form, int number, fldval& out);
bool FORMsetVariable(forminst& form, int number, fldval& value);

// ---- events and client method calls
// Whether the form's class has the field (0, the form itself, it always has).
bool FORMhasField(forminst& form, int field);
// Raises an event of the client on a field (0 the form): the field's event method runs for an
// event message of the code (for code 99 the name), whose parameters are those rows of the
// parameter list (name, value) that name an event parameter. The event's result: false when it
// was refused.
// A method of the event that stops with an error leaves its text in failure (the event is
// refused then too).
bool FORMraiseEvent(forminst& form, int code, int field, qlist* parameters, int keyBits, str255& failure,
                    const std::string& name = std::string());
// A method call of the client (request row 22): the call list's first row gives the selector
// (0 the form's method for the field, 77 the form, 79 the task, 89 the field), the method's name
// and the class level; its further rows the parameters. Only "$" methods of the class itself are
// called, never built-in members. results gets the result in row 1 (empty when the method did
// not run), then a row for each parameter the method declares as a field reference: its number
// and the value the method left in it. True when the method ran; a method that stops with an
// error leaves its text in failure.
bool FORMcallMethod(forminst& form, int field, qlist& call, qlist& results, str255& failure);
// While it lives, the text of a method that stops with an error on this thread's context goes to
// text (the call itself still returns, and the failure is reported as every failure is).
class FORMfailureCatch {
public:
    explicit FORMfailureCatch(strxxx& text);
    ~FORMfailureCatch();
    FORMfailureCatch(const FORMfailureCatch&) = delete;
    FORMfailureCatch& operator=(const FORMfailureCatch&) = delete;

private:
    class qcontext* context_;
    strxxx* outer_ = nullptr;
};
// A method error the client reports (request row 25): the method (row 1 of method: 2 its name or
// number, 3 the line, 4 the class level) of the field (0: the form's own), the error (row 1 of
// error: 1 the number, above 100000 standing for n - 100000, 2 the text). In server mode with an
// event log it is an event log entry; otherwise a trace log line that refers to the method's line,
// and the trace log is shown. The client's text is clipped and its control characters dropped.
// False when the form's class has no such method.
bool FORMmethodError(forminst& form, int field, qlist* method, qlist* error);
// Notes in the form which parameters the method about to run declares as field references (from
// the method's variable definition; none without one).
void FORMnoteReferenceParams(forminst& form, const recdef* definition);
