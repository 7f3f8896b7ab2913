// The variable list viewer: see vvwvarlist.h.
#include "ide/debugger/vvwvarlist.h"

#include <algorithm>

#include "calc/vartable.h"
#include "core/config.h"
#include "core/designnotify.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "exec/designservices.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugwatch.h"
#include "ide/methodeditor/medshared.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "notation/item.h"
#include "platform/xwnd.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// The value cell's field on the display, and the status line.
constexpr int cellField = 30;
// Limits in bytes for textOf: minimum and maximum cells are cut at 40, other values at 255.
// Character values in the value column do not pass through valueLength; cellText compares them
// with VVWlongCell instead.
constexpr int extremeLength = 40, valueLength = 255;
// A class of this kind has no instances, so no instance variables.
constexpr int codeClassKind = 7;
// The three options take keyOption1 + 0 to 2, that is 1002 to 1004, so the next free key after
// them is 1005.
enum : int { keyValuePane = 1000, keyReuse = 1001, keyOption1 = 1002, keySignature = 1005 };

// Builds the record on the first call and hands the same one to each viewer afterwards; it lives
// until the program ends, so no window may delete it.
const FLDCREATE* listRecord()
{
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = VVWreferenceViewer;
        return r;
    }();
    return &record;
}

// A null pointer and an empty value both give an empty text, so callers can pass an extreme that
// has not been set.
std::string textOf(fldval* value, size_t maximum)
{
    if (!value || value->type() == fftEmpty)
        return std::string();
    std::string s = VVWvalueText(*value);
    if (s.size() > maximum)
        s.resize(maximum);
    return s;
}

std::string tabText(int number, int index)
{
    const std::string all = MEDtext(number);
    size_t from = 0;
    for (int i = 1; i < index && from != std::string::npos; ++i) {
        from = all.find('~', from);
        if (from != std::string::npos)
            ++from;
    }
    if (from == std::string::npos)
        return std::string();
    return all.substr(from, all.find('~', from) == std::string::npos ? std::string::npos : all.find('~', from) - from);
}

// Judges the type of the present value, not the declared one; types outside this list are shown
// but cannot be typed over.
bool editableType(int32_t type)
{
    switch (type) {
    case fftChar:
    case fftBool:
    case fftDate:
    case fftNumber:
    case fftInteger:
    case fftItemRef: return true;
    default: return false;
    }
}

// Replaces the first "$" only; a text without one comes back unchanged.
std::string withName(std::string text, const std::string& insert)
{
    if (size_t at = text.find('$'); at != std::string::npos)
        text.replace(at, 1, insert);
    return text;
}

}  // namespace

// Reads the same settings that VVWcmdSaveSettings writes. Until that command runs, a change to
// them stays in the members of the one window.
VVWrefWindow::VVWrefWindow(VVWprompts& prompts) : fldDialogWindow(listRecord()), pane(prompts)
{
    pane.owner = this;
    int32_t v = 0;
    CFGget(VVWlistSettingsGroup, keyValuePane, v, 0);
    valuePane = v != 0;
    CFGget(VVWlistSettingsGroup, keyReuse, v, 0);
    reuse = v != 0;
    for (int i = 0; i < 3; ++i) {
        CFGget(VVWlistSettingsGroup, keyOption1 + i, v, 0);
        options[i] = v != 0;
    }
    CFGget(VVWlistSettingsGroup, keySignature, v, 0);
    pane.binary.setSignature(v != 0);
}

VVWrefWindow::~VVWrefWindow() = default;

// Rebuilds the tabs for the current reference. Kinds without groups, and contexts whose class has
// no library, end with no tabs and tab 0. It can change the kind of reference, so callers must
// read the kind again afterwards. For an instance variable inside a method call the order is task,
// class, instance, locals, parameters, which makes tab 3.
void VVWrefWindow::makeTabs()
{
    tabs.clear();
    tab = 0;
    const int32_t kind = reference.getKind();
    if (kind != REFkindClassVar && kind != REFkindTaskVar && kind != REFkindInstanceVar && kind != REFkindLocal)
        return;
    void* library = nullptr;
    int32_t cls = 0;
    reference.context.getClass(library, cls);
    if (!library)
        return;
    const bool call = reference.context.methodCall != nullptr;
    const int classKind = static_cast<tqappfile*>(library)->getClassKind(cls);
    tabs.push_back({REFkindTaskVar, false});
    tabs.push_back({REFkindClassVar, false});
    if (classKind != codeClassKind)
        tabs.push_back({REFkindInstanceVar, false});
    if (call) {
        tabs.push_back({REFkindLocal, false});
        // Locals and parameters share one kind; only the flag tells these two tabs apart, which is
        // why the search below compares it for locals alone.
        tabs.push_back({REFkindLocal, true});
    }
    // A group whose tab went is shown as the class variables.
    int32_t shown = kind;
    if ((kind == REFkindLocal && !call) || (kind == REFkindInstanceVar && classKind == codeClassKind))
        shown = REFkindClassVar;
    // The member itself is changed because fill and title read the kind from it; otherwise the
    // rows would belong to a group that has no tab.
    if (shown != kind)
        reference.setKind(shown);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].kind == shown && (shown != REFkindLocal || tabs[i].parameters == parameters))
            tab = int(i) + 1;
}

// Appends the named variables of one kind in one context to rows, each row keeping its own context
// so that an inherited variable is read and written where it belongs.
void VVWrefWindow::addGroup(const RECREF& context, int32_t kind, bool params, bool inherited)
{
    // DMgetColumnDef sets this when the definition is to be deleted here; the delete at the end
    // must stay reachable from each path that got a definition.
    bool owned = false;
    recdef* def = DMgetColumnDef(context, kind, -1, 0, owned);
    if (!def)
        return;
    const int count = RECDEFcolumnCount(def);
    std::vector<VVWvarRow> ordered;
    for (int c = 1; c <= count; ++c) {
        str255 name;
        RECDEFgetColumnName(*def, c, name);
        if (!name.length())
            continue;
        VVWvarRow row;
        row.name = MEDplain(name);
        // A name already listed hides the inherited one. As fill climbs from the class to its
        // parents, the nearest declaration wins.
        if (inherited && std::any_of(rows.begin(), rows.end(), [&](const VVWvarRow& r) { return r.name == row.name; }))
            continue;
        row.variable = FVALREF(kind, int16_t(c));
        row.variable.context = context;
        if (kind == REFkindLocal) {
            int flags = 0;
            const int attribute = RECDEFgetColumnAttr(*def, c, flags);
            // A positive attribute is a parameter's number, zero or less marks an ordinary local;
            // params chooses which of the two sorts is kept.
            if ((attribute > 0) != params)
                continue;
            if (params) {
                // Parameters stand in the rows of their numbers.
                if (int(ordered.size()) < attribute)
                    ordered.resize(size_t(attribute));
                // Numbers without a parameter leave default rows with an empty name: parameters 1
                // and 3 give three rows, the second blank. cellText, editable and rowOf take an
                // empty name to mean that the row has no variable.
                ordered[size_t(attribute - 1)] = row;
                continue;
            }
        }
        rows.push_back(row);
    }
    for (const VVWvarRow& r : ordered)
        rows.push_back(r);
    if (owned)
        delete def;
}

// Rebuilds the rows and makes the first one current. It ends in loadCell, which overwrites the
// cell, so a pending edit has to be stored before this is called.
void VVWrefWindow::fill()
{
    rows.clear();
    firstInherited = -1;
    const int32_t kind = reference.getKind();
    RECREF context = reference.context;
    addGroup(context, kind, parameters, false);
    if (kind == REFkindClassVar || kind == REFkindTaskVar || kind == REFkindInstanceVar) {
        // A first guess, the row after the group's own variables. With 3 own rows it is 4; if no
        // parent adds a row, 4 exceeds the 3 rows and the mark returns to -1.
        firstInherited = int(rows.size()) + 1;
        if (kind == REFkindTaskVar)
            context.resolveClass();
        // context is a copy, so climbing leaves reference alone. The level limit ends the loop
        // even if the chain of parents never does.
        for (int level = 0; level < VVWmaxLevels && context.toParent(true); ++level)
            addGroup(context, kind, false, true);
        if (firstInherited > int(rows.size()))
            firstInherited = -1;
    }
    current = rows.empty() ? 0 : 1;
    loadCell();
}

// Does not store a pending edit itself; VVWopenForRef does that first when it reuses a window.
void VVWrefWindow::setReference(const FVALREF& r, bool params)
{
    reference = r;
    parameters = params;
    const int16_t selected = reference.getNumber();
    makeTabs();
    fill();
    FVALREF wanted = r;
    // makeTabs may have replaced the kind, and rowOf compares whole references, so the wanted one
    // takes the kind now shown. If no row matches, the first row stays current.
    wanted.setKind(reference.getKind());
    wanted.setNumber(selected);
    if (const int row = rowOf(wanted))
        selectRow(row);
    if (windowObject)
        XWNDsetTitle(windowObject, MEDstr(title()));
}

void VVWrefWindow::chooseTab(int index)
{
    if (index < 1 || index > int(tabs.size()))
        return;
    // Must come before the kind changes and fill rebuilds the rows, because applyCell writes to
    // the variable of the current row.
    applyCell(false);
    tab = index;
    reference.setKind(tabs[size_t(index - 1)].kind);
    parameters = tabs[size_t(index - 1)].parameters;
    fill();
    if (windowObject)
        XWNDsetTitle(windowObject, MEDstr(title()));
}

std::string VVWrefWindow::title() const
{
    void* library = nullptr;
    int32_t cls = 0;
    reference.context.getClass(library, cls);
    std::string className = "???";
    if (library) {
        str255 name;
        static_cast<tqappfile*>(library)->getClassName(cls, name);
        className = MEDplain(name);
    }
    switch (reference.getKind()) {
    case REFkindClassVar: return withName(MEDtext(VVWtxtListClass), className);
    case REFkindTaskVar: return withName(MEDtext(VVWtxtListTask), className);
    case REFkindInstanceVar: return withName(MEDtext(VVWtxtListInstance), className);
    case REFkindRow: return withName(MEDtext(VVWtxtListRow), className);
    case REFkindLocal:
        return withName(MEDtext(parameters ? VVWtxtListParameters : VVWtxtListLocals),
                    reference.context.methodCall ? className : std::string("???"));
    default: return withName(MEDtext(VVWtxtListOther), DBGvariableName(reference));
    }
}

std::string VVWrefWindow::headerText(int column) const
{
    // The header texts have consecutive numbers in column order, so a new column needs its text in
    // the same place.
    return column >= VVWcolName && column <= VVWcolValue ? MEDtext(VVWtxtListHeaders + column - 1) : std::string();
}

std::string VVWrefWindow::cellText(int row, int column) const
{
    if (row < 1 || row > int(rows.size()))
        return std::string();
    const VVWvarRow& r = rows[size_t(row - 1)];
    if (r.name.empty())
        return std::string();
    switch (column) {
    case VVWcolName: return r.name;
    case VVWcolType: {
        fftdesc d;
        // The type is looked up through a copy, so the row's own reference stays as it is.
        FVALREF v = r.variable;
        VVWgetRefType(v, d);
        FILEFMTtype t;
        t.type = d;
        str255 text;
        FILEFMTtypeText(t, nullptr, text, false, true, false, nullptr);
        return MEDplain(text);
    }
    case VVWcolMinimum:
    case VVWcolMaximum: {
        const int entry = DBGwatchFind(r.variable);
        const DBGwatch* w = entry ? DBGwatchAt(entry) : nullptr;
        // An entry can exist for another sort of watch, such as one on change; only a watch with
        // range set has extremes to show.
        if (!w || !w->range)
            return MEDtext(VVWtxtNotTracked);
        return textOf((column == VVWcolMinimum ? w->minimum : w->maximum).get(), extremeLength);
    }
    case VVWcolValue: {
        fldval value;
        DMgetFieldVal(r.variable, 0, 0, value);
        // Null is tested before the types, so a null value of whatever type shows the null text.
        if (value.isNull())
            return MEDtext(VVWtxtNull);
        if (value.type() == fftItemRef) {
            notationitem* item = value.getItemRef(false, true);
            if (!item)
                return std::string();
            fldval path;
            item->fullPath(r.variable.context, path, true, false, true);
            return VVWvalueText(path);
        }
        if (value.type() == fftChar) {
            const std::string s = VVWvalueText(value);
            // A long text is replaced by a note with its length rather than cut. editable refuses
            // these same rows by the same limit, which keeps the note from being written back as
            // the value; the two tests must stay alike.
            if (s.size() > size_t(VVWlongCell))
                return MEDtext(VVWtxtLongText) + std::to_string(s.size());
            return s;
        }
        return textOf(&value, valueLength);
    }
    default: return std::string();
    }
}

// A null value is not editable even when its type is; nullCell has to turn it into an empty value
// first.
bool VVWrefWindow::editable(int row) const
{
    if (row < 1 || row > int(rows.size()) || rows[size_t(row - 1)].name.empty())
        return false;
    const FVALREF& v = rows[size_t(row - 1)].variable;
    fldval value;
    DMgetFieldVal(v, 0, 0, value);
    if (value.isNull() || !editableType(value.type()) || VVWisReadOnly(v))
        return false;
    return value.type() != fftChar || VVWvalueText(value).size() <= size_t(VVWlongCell);
}

// Replaces the whole entry, its changed flag included, so text not yet stored is dropped. readOnly
// set here is what later stops applyCell from writing a displayed note or path.
void VVWrefWindow::loadCell()
{
    cell = VVWentry{};
    if (current < 1)
        return;
    cell.text = cellText(current, VVWcolValue);
    cell.readOnly = !editable(current);
    cell.grey = cell.readOnly;
    if (valuePane)
        pane.setVariable(rows[size_t(current - 1)].variable);
}

// Returns true only when a value was stored. forced skips the test for a change, so an unchanged
// text is converted and written back too; a read-only cell is refused even then. With the value
// pane on, the pane's edit is applied instead of the cell's.
bool VVWrefWindow::applyCell(bool forced)
{
    if (valuePane)
        return VVWapplyEdit(pane, forced);
    if (current < 1 || cell.readOnly || (!cell.changed && !forced))
        return false;
    const FVALREF& v = rows[size_t(current - 1)].variable;
    fldval old;
    DMgetFieldVal(v, 0, 0, old);
    fftdesc d;
    FVALREF typed = v;
    VVWgetRefType(typed, d);
    fldval value;
    // The declared type decides how the text is read; a variable without one keeps the type of its
    // present value. Text that cannot be converted leaves both the variable and the changed flag
    // as they were.
    if (!VVWtextToValue(v, d.type == fftEmpty ? old.type() : d.type, d.subtype, cell.text, false, value))
        return false;
    DMputFieldVal(v, value);
    cell.changed = false;
    // v points into rows, so nothing that answers this notification may rebuild them; broadcast
    // only reloads the cell.
    VVWnotifyWindows(this, VVWnoteChanged, const_cast<FVALREF*>(&v), 0);
    return true;
}

void VVWrefWindow::selectRow(int row)
{
    if (row < 1 || row > int(rows.size()) || row == current)
        return;
    if (!valuePane)
        applyCell(true);
    current = row;
    loadCell();
}

// Gives the row number from 1, or 0 when the variable is not listed.
int VVWrefWindow::rowOf(const FVALREF& variable) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].name.empty() && rows[i].variable.equals(variable, false))
            return int(i) + 1;
    return 0;
}

// Switches the current variable between null and an empty value of its declared type.
void VVWrefWindow::nullCell()
{
    if (valuePane) {
        VVWnullCommand(pane, !pane.nullDown);
        return;
    }
    if (current < 1)
        return;
    const FVALREF& v = rows[size_t(current - 1)].variable;
    fldval value;
    DMgetFieldVal(v, 0, 0, value);
    const bool down = !value.isNull();
    // Asks only on the way to null and only when the cell shows text, since the other direction
    // has no content to lose.
    if (down && !cell.text.empty() && !VVWgetPrompts().confirm(VVWkeyAskNull, VVWtxtAskNull))
        return;
    fftdesc d;
    FVALREF typed = v;
    VVWgetRefType(typed, d);
    fldval written;
    if (down)
        written.setNull(d.type, d.subtype);
    else
        written.setEmpty(d.type, d.subtype);
    DMputFieldVal(v, written);
    VVWnotifyWindows(this, VVWnoteChanged, const_cast<FVALREF*>(&v), 0);
    // Reloads because null changes both the displayed text and whether the cell is read-only.
    loadCell();
}

// Returns true for each command it knows, even if nothing was selected to act on, and false for
// one that neither the window nor the binary pane takes.
bool VVWrefWindow::command(int command)
{
    const FVALREF* selected = current >= 1 ? &rows[size_t(current - 1)].variable : nullptr;
    if (command >= VVWcmdBreakOnChange && command <= VVWcmdLastWatch) {
        // The commands count from 1 and map onto consecutive watch actions: command 3 becomes
        // VVWwatchFirst + 2. The last command is mapped by name, outside that run.
        if (selected)
            DBGwatchCommand(command == VVWcmdLastWatch ? VVWwatchLast : VVWwatchFirst + command - 1, nullptr, *selected);
        return true;
    }
    switch (command) {
    case VVWcmdReuse: reuse = !reuse; return true;
    case VVWcmdSaveSettings:
        CFGsetValue(VVWlistSettingsGroup, keyValuePane, valuePane ? 1 : 0);
        CFGsetValue(VVWlistSettingsGroup, keyReuse, reuse ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            CFGsetValue(VVWlistSettingsGroup, keyOption1 + i, options[i] ? 1 : 0);
        CFGsetValue(VVWlistSettingsGroup, keySignature, pane.binary.signature() ? 1 : 0);
        CFGsave();
        return true;
    case VVWcmdRefresh: loadCell(); return true;
    case VVWcmdValuePane:
        valuePane = !valuePane;
        loadCell();
        return true;
    case VVWcmdOption1:
    case VVWcmdOption2:
    // The option commands must stay consecutive, as their distance from VVWcmdOption1 is the index
    // into options.
    case VVWcmdOption3: options[command - VVWcmdOption1] = !options[command - VVWcmdOption1]; return true;
    case VVWcmdNull: nullCell(); return true;
    default: break;
    }
    return valuePane && pane.shown == VVWshowsBinary && pane.binary.command(command);
}

std::vector<VVWmenuLine> VVWrefWindow::menuState() const
{
    const FVALREF* selected = current >= 1 ? &rows[size_t(current - 1)].variable : nullptr;
    const int entry = selected ? DBGwatchFind(*selected) : 0;
    const DBGwatch* w = entry ? DBGwatchAt(entry) : nullptr;
    const bool scalar = selected && DBGisScalar(*selected);
    std::vector<VVWmenuLine> lines = {{1, scalar, w && w->onChange},
                                      {2, scalar, w && w->once},
                                      {3, selected != nullptr, w && w->onCalculation},
                                      {4, selected && w && w->onCalculation, false},
                                      {5, selected != nullptr, w && w->range},
                                      {6, selected != nullptr, false},
                                      {7, selected != nullptr, false},
                                      {VVWcmdReuse, true, reuse},
                                      {VVWcmdValuePane, true, valuePane}};
    for (int i = 0; i < 3; ++i)
        lines.push_back({VVWcmdOption1 + i, true, options[i]});
    if (valuePane && pane.shown == VVWshowsBinary)
        VVWbinaryMenuState(pane.binary, lines);
    return lines;
}

intptr_t VVWrefWindow::broadcast(int notification, intptr_t first, intptr_t)
{
    // Once closing has begun, further notifications must not reload a cell whose variable may be
    // gone.
    if (closing)
        return 0;
    switch (notification) {
    case VVWnoteChanged:
    case VVWnoteChangedAll: {
        const auto* variable = reinterpret_cast<const FVALREF*>(first);
        // A null variable means that any value may have changed. Otherwise only the current row
        // matters, since the other cells read their values when their text is asked for.
        if (!variable || (current >= 1 && rowOf(*variable) == current))
            loadCell();
        return 0;
    }
    case VVWnoteOwnerGone:
    case VVWnoteClassGone:
        if (!reference.ownerValid()) {
            // The owner is gone, so nothing may be written on the way out. Both flags are set
            // before XWNDclose, so that canClose skips its store and notifications sent meanwhile
            // are ignored.
            applyOnClose = false;
            closing = true;
            if (windowObject)
                XWNDclose(windowObject, 0, 0);
        }
        return 0;
    default: return 0;
    }
}

// Never refuses to close. The flag makes the final store happen once even if the question is asked
// again.
bool VVWrefWindow::canClose(int, int)
{
    if (!closing) {
        closing = true;
        if (applyOnClose)
            applyCell(true);
    }
    return true;
}

void VVWrefWindow::activate(bool on)
{
    if (!on) {
        // Leaving the window stores the cell with force, but the value pane without it.
        applyCell(!valuePane);
        return;
    }
    // Values may have changed while another window was active, so the cell is read again, except
    // while the pane is in the middle of a null command.
    if (!pane.nullRunning)
        loadCell();
}

std::vector<VVWrefWindow*> VVWrefViewers()
{
    // Closed windows can still be met in the walk and are left out. A viewer is found by the id
    // that VVWopenForRef gives it, so it is not listed before that.
    std::vector<VVWrefWindow*> found;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (o && !o->closed && o->id == VVWreferenceViewer)
            if (auto* w = dynamic_cast<VVWrefWindow*>(o->rootField))
                found.push_back(w);
    return found;
}

// Looks first for a viewer already showing the same group, then for one marked for reuse, and only
// then opens a new one. Returns null when the window cannot be opened.
VVWrefWindow* VVWopenForRef(const FVALREF& reference, bool modal, bool parameters)
{
    (void)modal;
    FVALREF group = reference;
    // With the number cleared on both sides, two variables of one group compare equal: variables 2
    // and 5 of the same class lead to the same viewer.
    group.setNumber(0);
    VVWrefWindow* viewer = nullptr;
    const std::vector<VVWrefWindow*> open = VVWrefViewers();
    if (!reference.isColumn())
        for (VVWrefWindow* w : open) {
            FVALREF shown = w->reference;
            shown.setNumber(0);
            if (shown.equals(group, false) && w->parameters == parameters) {
                viewer = w;
                break;
            }
        }
    if (!viewer)
        for (VVWrefWindow* w : open)
            if (w->reuse) {
                // Stores the edit while the old rows still exist; setReference then replaces them.
                w->applyCell(false);
                w->setReference(reference, parameters);
                viewer = w;
                break;
            }
    if (!viewer) {
        auto* w = new VVWrefWindow(VVWgetPrompts());
        xwnd* o = WNDopenDialog(w, VVWlistTemplate);
        if (!o)
            return nullptr;
        o->id = VVWreferenceViewer;
        // The rows are filled before the window is shown.
        w->setReference(reference, parameters);
        XWNDshow(o, 1);
        viewer = w;
    } else if (const int row = viewer->rowOf(reference)) {
        // Needed for a viewer found by its group, which may stand on another row. In a reused one
        // setReference has already selected it, and selectRow returns at once.
        viewer->selectRow(row);
    }
    if (viewer->windowObject)
        XWNDbringToFront(viewer->windowObject, 1, 0);
    return viewer;
}
