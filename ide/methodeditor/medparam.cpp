// The parameter text window of the command pane, the method description in the status line, the
// editor's position told to the debugger, and the editor's small services. See medparam.h.
#include "ide/methodeditor/medparam.h"

#include <algorithm>

#include "core/config.h"
#include "core/ticks.h"
#include "exec/errnums.h"
#include "exec/linetext.h"
#include "exec/services.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/debugger/debugger.h"
#include "ide/methodeditor/medfont.h"
#include "ide/methodeditor/medmarks.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/instfmt.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "calc/evaluator.h"
#include "values/fldval.h"
#include "windows/prompt.h"

namespace {

constexpr int textField = 1, labelField = 901, applyButton = 2;
constexpr int lineTextFont = 4;
constexpr int MEDsettingsGroup = 5;
constexpr int commandObjects = 2404;
constexpr int kindWindow = 2, kindReport = 3, kindMenu = 5, kindToolbar = 8, kindRemoteForm = 33;

// The record is built at the first call and lives as long as the program, so the pointer given to
// the window's base class stays valid.
const FLDCREATE* paramRecord()
{
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = MEDparamWindowId;
        return r;
    }();
    return &record;
}

// A missing field and a failed read both give an empty string, so callers can't tell them from an
// empty field.
std::string fieldText(fldbasic* f)
{
    str255 t;
    if (!f || !FLDgetText(f, t))
        return std::string();
    return MEDplain(t);
}

void setFieldText(fldbasic* f, const std::string& text)
{
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

// The name of the command list's command (for an external command its code's name, or "X" and
// its number).
std::string commandTitle(const methodeditor& e)
{
    const int32_t command = e.pane.listCommand;
    if (command == MCMDexternalLine) {
        str255 name;
        // The lookup is a service that may not be set, may fail or may give an empty name. In each
        // case the title falls back to the number, such as "X12".
        if (const auto& lookup = EXECserviceTable().external.commandName;
            lookup && lookup(e.pane.listExternal, name) && name.length())
            return MEDplain(name);
        return "X" + std::to_string(e.pane.listExternal);
    }
    MEDpaneLayout layout;
    MEDgetPaneLayout(command, 0, layout);
    std::string name;
    SEQcommandName(layout.nameText, name, true);
    return name;
}

}  // namespace

// ---- the parameter window

MEDparamWindow::MEDparamWindow(methodeditor* e, const std::string&) : fldDialogWindow(paramRecord()), editor(e)
{
    // The editor can go away while this window is open. The serial number taken here lets
    // liveEditor tell whether the pointer still means the same editor.
    editorSerial = FLDserialOf(e);
}

// Code that needs the editor must fetch it here each time and expect null, rather than use the
// stored pointer directly.
methodeditor* MEDparamWindow::liveEditor() const
{
    return editor && FLDisSame(editor, editorSerial) ? editor : nullptr;
}

std::string MEDparamWindow::text() const
{
    return fieldText(WNDfieldByNumber(const_cast<MEDparamWindow*>(this), textField));
}

void MEDparamWindow::setText(const std::string& text) { setFieldText(WNDfieldByNumber(this, textField), text); }

// Copies the window's text into field 5 and marks the pane as changed; the line itself is not
// written here. Empty text is ignored, so the field can't be cleared from this window.
void MEDparamApply(MEDparamWindow& w)
{
    methodeditor* e = w.liveEditor();
    const std::string t = w.text();
    if (!e || t.empty())
        return;
    MEDpaneField* f = e->pane.field(MEDpLineText);
    // Equal text returns before the flag is set, so opening and closing the window without typing
    // does not count as an edit.
    if (!f || f->text == t)
        return;
    f->text = t;
    e->pane.changed = true;
    MEDsyncPaneWindow(*e);
}

void MEDparamRefresh(MEDparamWindow& w)
{
    methodeditor* e = w.liveEditor();
    if (!e)
        return;
    if (const MEDpaneField* f = e->pane.field(MEDpLineText))
        w.setText(f->text);
    if (e->pane.listCommand > 0 && w.windowObject)
        XWNDsetTitle(w.windowObject, MEDstr(commandTitle(*e)));
}

bool MEDparamWindow::canClose(int, int)
{
    if (closing)
        return true;
    // Set before the loop, because each window closed from it may run this same method: the flag
    // makes the others pass over this one instead of closing it again.
    closing = true;
    for (MEDparamWindow* other : MEDparamWindows())
        if (other != this && !other->closing && other->windowObject)
            XWNDclose(other->windowObject, 0, 0);
    // The text is applied on closing too, not just by the button, so typed text is kept.
    MEDparamApply(*this);
    return true;
}

void MEDparamWindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (child && child->number == applyButton && event.code == FLDevClick) {
        MEDparamApply(*this);
        // The editor is fetched anew after the apply and may be null. If it is there, the focus
        // goes back to its line text field.
        if (methodeditor* e = liveEditor())
            e->pane.focusQueue.push_back(MEDpLineText);
        // The click is used up here: the base class does not see it.
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

// Finds the windows by walking the open ones at each call, so there is no list to keep up to date.
// Closed windows are skipped.
std::vector<MEDparamWindow*> MEDparamWindows()
{
    std::vector<MEDparamWindow*> found;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (o && !o->closed && o->id == MEDparamWindowId)
            if (auto* w = dynamic_cast<MEDparamWindow*>(o->rootField))
                found.push_back(w);
    return found;
}

MEDparamWindow* MEDopenParamWindow(methodeditor& e, const std::string& title, const std::string& label)
{
    auto* w = new MEDparamWindow(&e, label);
    xwnd* o = WNDopenDialog(w, MEDparamTemplate);
    if (!o)
        return nullptr;
    // MEDparamWindows finds the window by this id; without it the toggle would open a second
    // window instead of reusing this one.
    o->id = MEDparamWindowId;
    XWNDsetTitle(o, MEDstr(title));
    setFieldText(WNDfieldByNumber(w, labelField), label);
    if (const MEDpaneField* f = e.pane.field(MEDpLineText))
        w->setText(f->text);
    std::string font;
    int16_t size = 0;
    MEDreadFont(lineTextFont, font, size, false);
    MEDapplyFont(w, textField, font, size, false);
    MEDapplyFont(w, labelField, font, size, true);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return w;
}

// Does one of three things: a parameter window on top is closed, one that is open behind others
// gets the current title and comes to the front, and if there is none a new one is opened. Without
// a command it just beeps.
void MEDtoggleParamWindow(methodeditor& e)
{
    if (e.pane.listCommand < 1) {
        SYSbeep();
        return;
    }
    const std::string title = commandTitle(e);
    const std::vector<MEDparamWindow*> open = MEDparamWindows();
    if (!open.empty()) {
        MEDparamWindow* w = open.front();
        if (XWNDtopWindow() == w->windowObject) {
            XWNDclose(w->windowObject, 0, 0);
            return;
        }
        XWNDsetTitle(w->windowObject, MEDstr(title));
        XWNDbringToFront(w->windowObject, 1, 0);
        return;
    }
    const MEDpaneField* label = e.pane.field(905);
    MEDopenParamWindow(e, title, label ? label->text : std::string());
}

// ---- the method description

std::string MEDmethodDescription(methodeditor& e, int row)
{
    // Rows are counted from 1, as MEDselectListedMethod gives them, while the table starts at 0.
    // Any other number gives an empty description.
    if (row < 1 || row > int(e.methodTable.size()))
        return std::string();
    const MEDmethodRow& r = e.methodTable[size_t(row - 1)];
    if (!MEDhasClass(r.cls))
        return std::string();
    int error = 0;
    INSTFMT format(r.cls.library, r.cls.number, error);
    if (error || !format.hasRecord())
        return std::string();
    // The description is read for the position set here, so this must come before getMethodDesc.
    format.setPosition(MEDitemOfGroup(r.group), r.method);
    fldval value;
    format.getMethodDesc(value);
    std::string text;
    CALCvalueText(value, text);
    return text;
}

void MEDshowMethodDescription(methodeditor& e)
{
    // Cleared first, so that the early return without a method leaves the description closed to
    // editing. It is opened again below for methods that are not inherited.
    e.descriptionEditable = false;
    const int row = MEDselectListedMethod(e);
    if (row < 1) {
        e.statusText = MEDplain(DBGglobal().statusText);
        e.statusInherited = false;
        return;
    }
    e.statusText = MEDmethodDescription(e, row);
    e.statusInherited = e.methodTable[size_t(row - 1)].inherited;
    e.descriptionEditable = !e.statusInherited;
}

bool MEDmayEditDescription(methodeditor& e)
{
    // The silent form of MEDaskEditDescription: the same conditions, but without a message when
    // the text is too long.
    return e.descriptionEditable && !FLDisDisabled(&e) && e.statusText.size() < size_t(MEDtextDescriptionTooLong);
}

bool MEDaskEditDescription(methodeditor& e)
{
    if (!e.descriptionEditable || FLDisDisabled(&e))
        return false;
    if (e.statusText.size() < size_t(MEDtextDescriptionTooLong))
        return true;
    int32_t quiet = 0;
    CFGget(MEDsettingsGroup, MEDsettingLongDescription, quiet, 0);
    // A stored 1 means that the user has ticked the box in this message before, so it is not shown
    // again. Editing is refused with or without the message.
    if (quiet != 1) {
        MISCmessageRequest request(MEDstr(MEDtext(MEDtextLongDescription)), MISCcheckLabelText);
        MISCrunModalWindow(request, &e);
        if (request.checked) {
            CFGsetValue(MEDsettingsGroup, MEDsettingLongDescription, 1);
            CFGsave();
        }
    }
    return false;
}

// Returns 0 on success, 1 if no method is chosen, it is inherited or there is no class, and
// otherwise the error of the class format. The status text changes only after the format has taken
// the description.
int MEDsetMethodText(methodeditor& e, const std::string& text)
{
    const int row = MEDselectListedMethod(e);
    if (row < 1 || e.methodTable[size_t(row - 1)].inherited || !MEDhasClass(e.cls))
        return 1;
    const MEDmethodRow& r = e.methodTable[size_t(row - 1)];
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    if (error || !format.hasRecord())
        return error ? error : 1;
    format.setPosition(MEDitemOfGroup(r.group), r.method);
    fldval value;
    // The stored text is cut to one below the limit, so that a description read back later still
    // passes the length test for editing.
    value.setChar(MEDstr(text.substr(0, size_t(MEDtextDescriptionTooLong - 1))), 0);
    if (int failed = format.setMethodDesc(value))
        return failed;
    e.statusText = text;
    e.savePending = true;
    return 0;
}

// ---- the debugger

void MEDsetDebuggerPosition(methodeditor& e, bool refresh, const DBGposition* position)
{
    if (!DBGisActive())
        return;
    int16_t item = 0, method = 0;
    const bool has = MEDmarkKeys(e, item, method);
    if (refresh && has)
        MEDsyncLineMarks(e, item, method, false, false);
    // A reference into the line marks: what is assigned to it below is what DBGapplyLineMarks
    // receives at the end.
    DBGposition& at = e.lineMarks.selection;
    // A given position counts only if it lies in the edited class. Otherwise one is made up from
    // the editor's own method and line.
    if (position && position->library == e.cls.library && position->classNumber == e.cls.number) {
        at = *position;
    } else {
        at = DBGposition{};
        at.library = e.cls.library;
        at.classNumber = e.cls.number;
        at.item = has ? item : 0;
        at.method = has ? method : -1;
        at.line = 0;
        if (!e.locked && has) {
            const MEDstoredPlaces places = MEDplacesOf(e.lines);
            for (int n = std::max<int>(e.currentLine, 1); n <= MEDmaxLines && !at.line; ++n)
                at.line = places.place[size_t(n)];
        }
    }
    DBGapplyLineMarks(e.lineMarks);
}

bool MEDisWindowVisible(const methodeditor& e)
{
    // The visible style bit (bit 28) of the window.
    return e.windowObject && !e.windowObject->closed && WNDisWindowVisible(e.windowObject->window);
}

// ---- small services

void MEDchooseName(methodeditor&, std::string&)
{
    // The name chooser window is not there yet: the text stays as typed.
}

void MEDselectCommand(methodeditor& e, int32_t command, int32_t external)
{
    e.pane.listCommand = command;
    // The external number is kept for the external command alone and is 0 for the others. Both
    // values must be set before commandTitle, which reads them.
    e.pane.listExternal = command == MCMDexternalLine ? external : 0;
    if (MEDpaneField* f = e.pane.field(MEDpCommandList))
        f->text = command > 0 ? commandTitle(e) : std::string();
}

void MEDinitialFocus(methodeditor& e, bool keepFocus)
{
    e.lineList.currentRow = e.currentLine;
    e.lineList.visible = true;
    if (!keepFocus)
        e.pane.focusQueue.push_back(3);
}

void MEDdebugMenuLines(qmenuref menu, int classKind)
{
    MENUbuildFromTexts(menu, MEDtextDebugMenuLines, true);
    const bool hasObjects = classKind == kindWindow || classKind == kindRemoteForm || classKind == kindMenu ||
                            classKind == kindReport || classKind == kindToolbar;
    // For other kinds of class the objects command is taken out after the whole menu has been
    // built from its texts.
    if (!hasObjects)
        MENUdeleteCommand(menu, commandObjects);
}

void MEDrebuildGroupList(methodeditor& e, std::vector<std::string>& out)
{
    out.clear();
    // The table may not have been loaded yet, and without it the list would come out empty.
    if (e.groupTable.empty())
        MEDloadMethodTable(e, -1);
    for (const MEDgroupRow& g : e.groupTable)
        out.push_back(g.group == MEDgroupNone ? MEDfill(MEDtext(MEDtextGroupClassRow), g.name) : g.name);
    MEDfillGroups(e);
}

// Compares exactly seven values, so both arrays must hold at least that many: the size in the
// parameter is not enforced by the language.
bool RDEsamePosition(const uint32_t a[7], const uint32_t b[7]) { return std::equal(a, a + 7, b); }
