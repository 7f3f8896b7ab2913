// ide/inspector/inspectorwindow: the one property inspector and the operations the rest of the design
// environment calls on it: inspecting, detaching, redrawing a changed property, holding the rows
// while a selection is collected, the title and the commands of its context menu.
//
// The inspector holds its grid from PRPopenWindow to PRPcloseWindow; every operation on a closed
// inspector does nothing. Drawing is the window's: here a redrawn line is recorded in the grid's
// redrawn list for the window (and the tests) to take.
#include <algorithm>
#include <memory>

#include "core/clipboard.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/texts.h"
#include "fields/field.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorwin.h"
#include "library/classformat.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "values/services.h"

namespace {

// Declared ahead because PRPcommand calls it before its body appears in the later unnamed
// namespace.
bool applyCommand(PRPgrid& grid, int command);

// Holds the one grid as a function-local static, built at the first call. The pointer is null
// while the inspector is closed, and that null is what the other operations test through
// PRPcurrent.
std::unique_ptr<PRPgrid>& theGrid()
{
    static std::unique_ptr<PRPgrid> grid;
    return grid;
}

constexpr int textOneObject = 21234;
constexpr int textObjects = 21233;
constexpr int textLocked = 21236;
constexpr int propLocked = 723;
constexpr int questionPaste = 16520;
constexpr int msgNoMemory = 1249;
constexpr int msgClipboardFailed = 4065;
constexpr int msgBadList = 15016;

}  // namespace

void PRPredrawRow(PRPgrid& grid, int id, bool immediate)
{
    for (std::size_t i = 0; i < grid.lines.size(); ++i)
        if (grid.rows[std::size_t(grid.lines[i].row)].id == id) {
            // The cell editor sits over the current line, so a change there also raises refresh
            // besides redrawing the line.
            if (int(i) + 1 == grid.currentLine)
                grid.refresh = true;
            grid.redrawn.push_back(int(i) + 1);
            PRPwindowRedrawLine(int(i) + 1, immediate);
            return;
        }
}

// An entry counts as locked by its own flag, or when its item answers 1 for the locked property.
// The flag is tested first, so a flagged entry is counted once and its item is not asked. An entry
// with neither flag nor item counts as unlocked.
int PRPcountLocked(PRPgrid& grid)
{
    int locked = 0;
    for (const PRPentry& e : grid.entries) {
        if (e.locked) {
            ++locked;
            continue;
        }
        if (!e.item)
            continue;
        fldvalbuf v;
        if (e.item->invoke(propLocked, 0, 0, e.context, 127, 255, nullptr, NOTnoParams, v, false) && v.getLong() == 1)
            ++locked;
    }
    return locked;
}

namespace {

// The rows a copy or paste leaves out: methods, run-time properties of design objects, inherited
// rows, and hidden values (a class's whole record is one: pasting it would replace the class).
bool skippedForCopy(PRPgrid& grid, const PRProw& row)
{
    // The checks on the property's description come first, as they need no value. Run-time
    // properties are left out only for the design class; for other classes they are copied.
    const PRPinfo info = grid.info(row.id);
    if (!info.exists() || info.tabGroup == PRPtabMethods || info.has(PRPattrHiddenValue))
        return true;
    if (info.has(PRPattrRuntime) && grid.objectClass == PRPclassDesign)
        return true;
    PRProwState state;
    fldvalbuf ignored;
    // Whether a row is inherited is known only from the state that comes with reading its value,
    // so the value is fetched and thrown away.
    PRPgetValue(ignored, grid, row.id, row.owner, &state);
    return state.inherited != 0;
}

}  // namespace

PRPgrid* PRPcurrent() { return theGrid().get(); }

// Settings are loaded only when the grid is made. A second call keeps the grid with its entries
// and switches, and just brings the window to the front. The result is 0 in either case.
int PRPopenWindow()
{
    if (!theGrid()) {
        theGrid() = std::make_unique<PRPgrid>();
        PRPloadSettings(*theGrid());
    }
    PRPopenInspectorWindow(*theGrid());
    return 0;
}

// Drops the grid without touching the window. The window's grid field holds the grid by reference,
// so it must not use it after this call.
void PRPforgetGrid() { theGrid().reset(); }

// Places a narrow window along the right edge of the work area. The right edge is inclusive, hence
// the + 1: with a work area from 0 to 1920 across, right is 1915 and left is 1666, which makes 250
// columns.
PRPwindowRect PRPdefaultWindowRect(const PRPwindowRect& workArea)
{
    constexpr int32_t inset = 5, width = 250;
    PRPwindowRect r;
    r.right = workArea.right - inset;
    r.left = r.right - width + 1;
    r.top = workArea.top + inset;
    r.bottom = workArea.bottom - inset;
    return r;
}

// Leaves r untouched when it returns false, so a caller can fill in a default first or afterwards.
// Settings never saved read as 0 for both corners, which is an empty rectangle and therefore none.
bool PRPloadWindowRect(PRPwindowRect& r)
{
    int32_t topLeft = 0, bottomRight = 0;
    CFGget(PRPsettingsGroup, PRPsetRectTopLeft, topLeft, 0);
    CFGget(PRPsettingsGroup, PRPsetRectBottomRight, bottomRight, 0);
    // Each corner is one 32-bit setting, x in the low half and y in the high half. The cast
    // through int16_t restores the sign, which matters for a window left of or above the main
    // screen: 0x0032FF9C reads as x -100, y 50.
    const auto low = [](int32_t v) { return int32_t(int16_t(uint32_t(v) & 0xffff)); };
    const auto high = [](int32_t v) { return int32_t(int16_t(uint32_t(v) >> 16)); };
    const PRPwindowRect stored{low(topLeft), high(topLeft), low(bottomRight), high(bottomRight)};
    // An empty stored rectangle reads as none.
    if (stored.right <= stored.left || stored.bottom <= stored.top)
        return false;
    r = stored;
    return true;
}

void PRPsaveWindowRect(const PRPwindowRect& r)
{
    // Must stay the reverse of low and high in PRPloadWindowRect. The mask on a keeps the sign
    // bits of a negative x out of the y half. Coordinates outside -32768 to 32767 do not survive
    // the packing.
    const auto pack = [](int32_t a, int32_t b) { return int32_t((uint32_t(a) & 0xffff) | (uint32_t(b) << 16)); };
    CFGsetValue(PRPsettingsGroup, PRPsetRectTopLeft, pack(r.left, r.top));
    CFGsetValue(PRPsettingsGroup, PRPsetRectBottomRight, pack(r.right, r.bottom));
}

// The value used is the one CFGget returns, with its last argument as the default; v is only a
// scratch output. All switches start on when nothing is stored.
void PRPloadSettings(PRPgrid& grid)
{
    int32_t v = 0;
    grid.split = CFGget(PRPsettingsGroup, PRPoptSplit, v, PRPdefaultSplit);
    grid.tooltips = CFGget(PRPsettingsGroup, PRPoptTooltips, v, 1) != 0;
    grid.sorted = CFGget(PRPsettingsGroup, PRPoptSorted, v, 1) != 0;
    grid.showRuntime = CFGget(PRPsettingsGroup, PRPoptShowRuntime, v, 1) != 0;
    grid.tabStrip = CFGget(PRPsettingsGroup, PRPoptTabStrip, v, 1) != 0;
}

void PRPsaveSettings(const PRPgrid& grid)
{
    CFGsetValue(PRPsettingsGroup, PRPoptSplit, grid.split);
    CFGsetValue(PRPsettingsGroup, PRPoptTooltips, grid.tooltips ? 1 : 0);
    CFGsetValue(PRPsettingsGroup, PRPoptSorted, grid.sorted ? 1 : 0);
    CFGsetValue(PRPsettingsGroup, PRPoptShowRuntime, grid.showRuntime ? 1 : 0);
    CFGsetValue(PRPsettingsGroup, PRPoptTabStrip, grid.tabStrip ? 1 : 0);
    PRPsaveShownFieldProperties();
    // The rectangle is written only while a window is open; otherwise the one stored earlier stays
    // as it is.
    PRPwindowRect r;
    if (PRPcurrentWindowRect(r))
        PRPsaveWindowRect(r);
}

void PRPcloseWindow()
{
    // The window goes first, since its grid field refers to the grid that the next line destroys.
    PRPcloseInspectorWindow();
    theGrid().reset();
}

// Takes over item: it goes into the new entry, or is deleted here when the inspector is frozen.
// The caller must not use or delete it afterwards.
void PRPinspect(const RECREF& context, void* inspected, int32_t owner, notationitem* item, void* field, bool replace,
                bool notify, bool runtime)
{
    // Opened when needed: an inspector already shown stays where it is, so that the design
    // window whose selection it follows keeps the activation, its next click and key its own.
    if (!theGrid() || !PRPinspectorWindow())
        PRPopenWindow();
    PRPgrid& grid = *theGrid();
    // A frozen inspector keeps its present objects, so the entries, the inspected pointer and the
    // runtime flag are all left alone.
    if (grid.frozen) {
        delete item;
        return;
    }
    grid.refresh = true;
    grid.runtime = runtime;
    PRPaddEntry(grid, context, owner, item, field, replace, notify);
    grid.inspected = inspected;
    // While a selection is collected between PRPbeginSelection and PRPendSelection, the window is
    // not updated for each object; PRPendSelection does it once for them all.
    if (!grid.held)
        PRPwindowChanged();
}

// Acts only if the inspected pointer is the one the grid follows, so a window that closes late
// cannot clear the objects of another. The inspector stays open, with no entries, rows or lines.
void PRPdetach(void* inspected)
{
    PRPgrid* grid = PRPcurrent();
    if (!grid || grid->inspected != inspected)
        return;
    grid->refresh = true;
    // A design window that is made again detaches and shows its object anew: the tab stays.
    if (grid->currentTab > 0 && grid->currentTab <= int(grid->tabs.size()))
        grid->detachedGroup = grid->tabs[std::size_t(grid->currentTab - 1)].group;
    // From here the grid is emptied, and currentTab is reset too, which is why the tab's group had
    // to be remembered before this.
    PRPclearEntries(*grid);
    grid->rows.clear();
    grid->lines.clear();
    grid->currentLine = 0;
    grid->currentTab = 0;
    grid->inspected = nullptr;
    grid->runtime = false;
    PRPwindowChanged();
}

void* PRPgetInspected() { return PRPcurrent() ? PRPcurrent()->inspected : nullptr; }

// Redraws the property's line if the current tab shows it. Without an inspector it does nothing,
// so callers need not test for one.
void PRPpropertyChanged(int id, bool immediate)
{
    // While a superclass's values are copied into a class, every property changes at once.
    if (!PRPcurrent() || FMTinheriting())
        return;
    PRPredrawRow(*PRPcurrent(), id, immediate);
}

// Opens the bracket in which PRPinspect adds several objects. It must be matched by
// PRPendSelection, which resumes the rows and shows the result.
void PRPbeginSelection(bool clear)
{
    // As for PRPinspect: an inspector already shown is not brought over the design window whose
    // selection changes (a design rebuilt after a change selects anew).
    if (!theGrid() || !PRPinspectorWindow())
        PRPopenWindow();
    PRPgrid& grid = *theGrid();
    grid.refresh = true;
    // A new selection starts as a design one; each PRPinspect that follows sets the flag again
    // from its own argument.
    grid.runtime = false;
    PRPholdRows(grid, clear);
}

void PRPendSelection()
{
    if (PRPcurrent())
        PRPresumeRows(*PRPcurrent());
    PRPwindowChanged();
}

// Selects the row before the window is opened or raised, so that the window shows the wanted line.
// It does not create a grid: with the inspector closed nothing happens.
void PRPshowProperty(int id)
{
    if (!PRPcurrent())
        return;
    PRPcurrent()->refresh = true;
    PRPselectRow(*PRPcurrent(), id);
    PRPopenInspectorWindow(*PRPcurrent());
    PRPwindowChanged();
}

bool PRPisRuntime() { return PRPcurrent() && PRPcurrent()->runtime; }

// For design objects the title is a count, followed by the number locked if there are any. With
// three objects of which one is locked, the plural text receives 3 and the locked text with 1 is
// appended. A count of 0 takes the plural text as well.
void PRPupdateTitle(PRPgrid& grid, strxxx& out)
{
    // A running object is named by its notation path.
    if (grid.runtime && !grid.entries.empty() && grid.entries.front().item) {
        fldvalbuf path;
        grid.entries.front().item->fullPath(grid.entries.front().context, path, true, false, true);
        path.getChar(out);
        return;
    }
    const int count = int(grid.entries.size());
    RESloadString(count == 1 ? textOneObject : textObjects, out);
    str255 number;
    const std::string n = std::to_string(count);
    number.set(n.data(), int(n.size()), STRtagInternal);
    out.insertstr(number);
    const int locked = PRPcountLocked(grid);
    if (locked > 0) {
        str255 more, figure;
        RESloadString(textLocked, more);
        const std::string l = std::to_string(locked);
        figure.set(l.data(), int(l.size()), STRtagInternal);
        more.insertstr(figure);
        out.concat(more);
    }
}

// Commands it does not know count as enabled; applyCommand is what turns them down. Copy needs
// exactly one entry, the same condition PRPcopyList sets.
bool PRPcommandEnabled(int command)
{
    PRPgrid* grid = PRPcurrent();
    if (!grid)
        return false;
    switch (command) {
    case PRPoptShowRuntime: return !grid->runtime;
    case PRPcmdCopy: return !grid->lines.empty() && grid->entries.size() == 1;
    case PRPcmdPaste: return CLIPhasData(CLIPtypeProperties);
    default: return true;
    }
}

bool PRPcommand(int command)
{
    PRPgrid* grid = PRPcurrent();
    if (!grid || !PRPcommandEnabled(command))
        return false;
    const bool done = applyCommand(*grid, command);
    // The grid is looked up again, because carrying out the command may have closed the inspector.
    if (PRPcurrent())
        PRPwindowChanged();
    return done;
}

namespace {

bool applyCommand(PRPgrid& g, int command)
{
    PRPgrid* grid = &g;
    switch (command) {
    case PRPcmdFreeze: grid->frozen = !grid->frozen; return true;
    case PRPcmdSaveSettings: PRPsaveSettings(*grid); return true;
    case PRPoptTooltips: grid->tooltips = !grid->tooltips; return true;
    case PRPoptTabStrip: grid->tabStrip = !grid->tabStrip; return true;
    case PRPoptSorted: {
        grid->sorted = !grid->sorted;
        // The tab number is kept aside before currentTab is zeroed, so that the same tab is filled
        // again in the new order.
        const int tab = grid->currentTab;
        grid->currentTab = 0;
        PRPfillTabLines(*grid, tab);
        return true;
    }
    case PRPoptShowRuntime:
        grid->showRuntime = !grid->showRuntime;
        // This switch changes which rows exist, not just their order, so the rows are built anew
        // and the general tab is shown.
        PRPrebuildRows(*grid, PRPtabGeneral);
        return true;
    case PRPcmdCopy: return PRPcopyProperties(*grid) == 0;
    // A paste that read a list but assigned nothing returns 0 and still counts as done; only -1
    // means it was declined or failed.
    case PRPcmdPaste: return PRPpasteProperties(*grid) >= 0;
    default: return false;
    }
}

}  // namespace

// ---- copying and pasting

bool PRPcopyList(PRPgrid& grid, fldval& out)
{
    if (grid.entries.size() != 1)
        return false;
    auto list = std::make_unique<qlist>();
    const fftdesc types[3] = {{fftInteger, 0, 0}, {fftChar, 0, 100000000}, {fftChar, 0, 100000000}};
    for (const fftdesc& t : types) {
        int column = 0;
        if (list->defineColumn(column, nullptr, &t, nullptr, nullptr, false))
            return false;
    }
    for (const PRProw& row : grid.rows) {
        // Rows with id 0 stand for no property and are passed over, whereas a nonzero id without a
        // description ends the whole copy.
        if (row.id == 0)
            continue;
        if (!grid.info(row.id).exists())
            return false;
        if (skippedForCopy(grid, row))
            continue;
        std::int32_t r = 0;
        // addRow leaves the number of the new row in r, which both putColVal calls then use.
        list->addRow(&r);
        fldvalbuf id, value;
        id.setLong(row.id);
        list->putColVal(r, 1, id);
        PRPgetValue(value, grid, row.id, row.owner, nullptr);
        list->putColVal(r, 3, value);
    }
    // An empty list counts as failure, so that a copy with nothing to take does not replace what
    // the clipboard holds.
    if (list->rowCount() == 0)
        return false;
    // Ownership moves from the unique_ptr to out here; on the earlier returns the unique_ptr frees
    // the list.
    out.setList(list.release(), true, false);
    return true;
}

// Returns 0 on success and also when there is nothing to copy, otherwise the number of the error
// message.
int PRPcopyProperties(PRPgrid& grid)
{
    fldvalbuf list;
    if (!PRPcopyList(grid, list))
        return 0;
    FVALlistOps* ops = FVALlistOpsGet();
    qlist* l = list.getList(false, false, false);
    // The list services come through a table of function pointers that may be absent or partly
    // filled, so each one used is tested first.
    if (!ops || !ops->storedSize || !ops->writeStored || !l)
        return msgNoMemory;
    handle packed;
    // The size is asked first because writeStored is given only the address of the buffer, not its
    // length.
    const std::int32_t size = ops->storedSize(l);
    if (size <= 0 || !packed.setSize(size)) {
        ERRreportNoLocation(false, msgNoMemory);
        return msgNoMemory;
    }
    ops->writeStored(l, packed.data());
    packed.setLength(size);
    if (CLIPput(CLIPtypeProperties, packed, true) != 0) {
        ERRreportNoLocation(false, msgClipboardFailed);
        return msgClipboardFailed;
    }
    return 0;
}

// Returns the number of properties assigned, or -1 when the user declines, the clipboard has no
// properties, or its bytes do not form a list.
int PRPpasteProperties(PRPgrid& grid)
{
    str255 question;
    RESloadString(questionPaste, question);
    if (!MSGnoYesIcon(question, MSGiconQuestion))
        return -1;
    handle packed;
    if (CLIPget(CLIPtypeProperties, packed) != 0)
        return -1;
    FVALlistOps* ops = FVALlistOpsGet();
    int error = 0;
    void* made = ops && ops->fromStored ? ops->fromStored(packed.data(), packed.length(), error) : nullptr;
    if (!made) {
        // Bytes from the clipboard that do not form a list change nothing.
        ERRreportNoLocation(false, error ? error : msgBadList);
        return -1;
    }
    fldvalbuf list;
    // The value takes the list over, so it is freed on return whatever PRPpasteList does.
    list.setList(static_cast<qlist*>(made), true, false);
    return PRPpasteList(grid, list);
}

// Assigns by property id, not by position, so the list may come from an object with other
// properties. If it holds 5, 9 and 12, the grid has rows 5 and 12, and 12 is inherited here, only
// 5 is assigned and the result is 1.
int PRPpasteList(PRPgrid& grid, fldval& value)
{
    qlist* list = value.type() == fftList ? value.getList(false, false, false) : nullptr;
    if (!list)
        return 0;
    int assigned = 0;
    for (std::int32_t r = 1; r <= list->rowCount(); ++r) {
        fldval* id = list->getColValRef(r, 1, false);
        fldval* v = list->getColValRef(r, 3, false);
        if (!id || !v)
            continue;
        const int wanted = id->getLong();
        const PRProw* found = nullptr;
        for (const PRProw& row : grid.rows)
            if (wanted >= 1 && row.id == wanted) {
                found = &row;
                break;
            }
        // The copy rules are applied again to the receiving object, since its own rows may be
        // inherited or hidden where those of the source were not.
        if (!found || skippedForCopy(grid, *found))
            continue;
        if (PRPassignValue(*v, grid, found->id, found->owner, false))
            ++assigned;
        grid.redrawn.push_back(found->id);
    }
    return assigned;
}

// ---- status, redrawing, replacing

void PRPsetStatusText(const strxxx& text, strxxx& out)
{
    out.set("", STRtagInternal);
    if (PRPcurrent())
        PRPupdateTitle(*PRPcurrent(), out);
    out.concat(text);
    PRPwindowStatus(out);
}

void PRPinvalidate()
{
    PRPgrid* grid = PRPcurrent();
    if (!grid)
        return;
    // Every line is recorded by its number from 1, but the window gets a single call with 0, which
    // stands for all lines.
    for (std::size_t i = 1; i <= grid->lines.size(); ++i)
        grid->redrawn.push_back(int(i));
    PRPwindowRedrawLine(0, false);
}

// Swaps the object behind a single entry while rows, lines and current line stay. It takes over
// item and deletes it when there is no grid or not exactly one entry.
void PRPreplaceInspected(const RECREF& context, notationitem* item, void* field, bool redrawNow)
{
    PRPgrid* grid = PRPcurrent();
    if (!grid || grid->entries.size() > 1) {
        delete item;
        return;
    }
    grid->runtime = false;
    if (grid->entries.empty()) {
        delete item;
        return;
    }
    PRPentry& e = grid->entries.front();
    // The entry owns its item, so the old one is deleted before the pointer is overwritten.
    delete e.item;
    e.item = item;
    e.field = field;
    e.context.copy(context);
    grid->refresh = true;
    PRPinvalidate();
    // PRPinvalidate has asked for a redraw that is not immediate; this second call lets the caller
    // have it at once.
    PRPwindowRedrawLine(0, redrawNow);
}

// ---- the line context menu

bool PRPbuildLineMenu(PRPgrid& grid, int line, int classKind, bool fieldInDesignWindow, PRPlineMenu& out)
{
    out = PRPlineMenu{};
    const PRProw* row = PRPlineRow(grid, line);
    if (!row)
        return false;
    // The first argument of PRPinheritance selects the operation: 1 asks whether the row can
    // inherit, 2 whether it does now; PRPlineCommand uses 3 to set and 4 to clear.
    if (PRPinheritance(1, grid, row->id, row->owner)) {
        const bool inherited = PRPinheritance(2, grid, row->id, row->owner);
        out.clearInherited = inherited;
        out.setInherited = !inherited;
    } else
        out.cannotInherit = true;
    const bool designKind = classKind == 2 || classKind == 3 || classKind == 33;
    out.shownField = !grid.runtime && fieldInDesignWindow && designKind;
    if (out.shownField) {
        const PRPinfo info = grid.info(row->id);
        // Being shown and being enabled are separate: on a method or run-time row the shown-field
        // command appears but cannot be chosen.
        out.shownFieldEnabled = row->id >= 0 && row->owner >= 0 && info.tabGroup != PRPtabMethods &&
                                !info.has(PRPattrRuntime);
        out.shownFieldTicked = row->id == PRPgetShownFieldProperty(classKind);
    }
    return true;
}

bool PRPlineCommand(PRPgrid& grid, int line, int command, int classKind)
{
    const PRProw* row = PRPlineRow(grid, line);
    if (!row)
        return false;
    bool done = false;
    if (command == PRPcmdSetInherited || command == PRPcmdClearInherited) {
        done = PRPinheritance(command == PRPcmdSetInherited ? 3 : 4, grid, row->id, row->owner);
        PRPredrawRow(grid, row->id, false);
    } else if (command == PRPoptShownField && row->id >= 1 && row->id != PRPgetShownFieldProperty(classKind)) {
        // The new id is stored before the redraw, which is told only the class kind and not the
        // property.
        PRPsetShownFieldProperty(classKind, row->id);
        PRPredrawShownProperty(classKind);
        done = true;
    }
    return done;
}

// ---- names for the notation

std::vector<std::string> PRPpropertyNames(notationitem* item)
{
    int objectClass = 0;
    std::vector<std::string> names;
    for (int16_t id : PRPpropertyListOfItem(item, objectClass, false)) {
        const PRPinfo info = NOTpropertyInfo(id);
        if (!info.exists() || info.has(PRPattrRuntime) || info.valueKind == PRPkindMethod)
            continue;
        str255 n;
        NOTgetItemName(id, n);
        std::string name(reinterpret_cast<const char*>(n.chars()), std::size_t(n.length()));
        if (name.empty() || (name.size() > 1 && name[1] == ' '))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Refreshes the property list of one entry, found by its field or its item, and keeps the current
// property. False means no inspector, no component given, or one that is not inspected.
bool PRPcomponentChanged(void* field, notationitem* item)
{
    PRPgrid* grid = PRPcurrent();
    if (!grid || (!field && !item))
        return false;
    auto found = std::find_if(grid->entries.begin(), grid->entries.end(), [&](const PRPentry& e) {
        return (field && e.field == field) || (item && e.item == item);
    });
    if (found == grid->entries.end())
        return false;
    // The position is kept rather than the iterator, and the entry is looked up again after
    // PRPholdRows.
    const std::size_t index = std::size_t(found - grid->entries.begin());
    const PRProw* row = PRPlineRow(*grid, grid->currentLine);
    // The current row is remembered by property id, because its line number may differ once the
    // rows are resumed with a new list.
    const int current = row ? row->id : 0;
    PRPholdRows(*grid, false);
    // The component's list as it stands now, as a newly added entry would take it.
    PRPentry& e = grid->entries[index];
    // A copy is passed, as the list functions take the class by reference; the grid's own
    // objectClass is not changed here.
    int objectClass = grid->objectClass;
    if (e.field && FLDisField(e.field))
        e.ids = PRPpropertyListOfField(static_cast<fldbasic*>(e.field), objectClass);
    else if (e.item)
        e.ids = PRPpropertyListOfItem(e.item, objectClass, grid->runtime);
    PRPresumeRows(*grid);
    if (current)
        PRPselectRow(*grid, current);
    grid->refresh = true;
    PRPwindowChanged();
    return true;
}
