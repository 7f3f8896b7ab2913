// The toolbars dialog (window 4015) and the toolbar options dialog (window 4016).
//
// Both are made from their templates; the check boxes of the templates become check box fields
// here, at the places the templates give (the template's field 1 of the toolbars dialog is the
// place of its four lines). Settings are written only by OK: the options dialog stores 37/1100 and
// applies what changed; the toolbars dialog stores 6/1000-1003 and installs or removes toolbars.
// Cancel of the toolbars dialog puts back the toolbars as they were shown when it opened.
#include "ide/idetoolbars.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/texts.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/dialogbuttons.h"
#include "ide/idenums.h"
#include "menus/toolbarfield.h"
#include "menus/toolinstall.h"
#include "platform/xwnd.h"

namespace {

const FLDCREATE* recordOf(int32_t kind)
{
    static FLDCREATE toolbars = [] {
        FLDCREATE r;
        r.kind = IDEtoolbarsWindowId;
        return r;
    }();
    static FLDCREATE options = [] {
        FLDCREATE r;
        r.kind = IDEoptionsWindowId;
        return r;
    }();
    return kind == IDEtoolbarsWindowId ? &toolbars : &options;
}

// A check box field numbered `number` at a place of the window, with a caption.
fldcheck* makeCheckBox(fldbasic* window, int32_t number, const qrect& place, const std::string& caption)
{
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.kind = FLDkindCheckBox;
    rec.number = number;
    rec.rect = place;
    auto* box = new fldcheckbound(&rec, 0, 0);
    box->setDefaults();
    box->createWindow(rec);
    FLDsetText(box, STRtagOs, caption.data(), int32_t(caption.size()), false);
    return box;
}

// Replaces the template's stand-in numbered `number` by a check box with its caption.
void replaceByCheckBox(fldbasic* window, int32_t number)
{
    qrect place{};
    std::string caption;
    if (!dynamic_cast<fldcheck*>(WNDfieldByNumber(window, number)) && IDEtakeStandIn(window, number, place, caption))
        makeCheckBox(window, number, place, caption);
}

fldcheck* boxOf(const fldbasic* window, int32_t number)
{
    return dynamic_cast<fldcheck*>(WNDfieldByNumber(const_cast<fldbasic*>(window), number));
}

void closeWindow(fldwindow& w)
{
    if (w.windowObject)
        XWNDclose(w.windowObject, 1, 0);
}

// The names of the four toolbars: text 21130, its lines separated by "+".
std::vector<std::string> toolbarNames()
{
    str255 t;
    RESloadString(IDEtextToolbarNames, t);
    std::string all(t.cstring(STRtagOs), size_t(t.length()));
    std::vector<std::string> names;
    size_t from = 0;
    for (size_t plus; (plus = all.find('+', from)) != std::string::npos; from = plus + 1)
        names.push_back(all.substr(from, plus - from));
    names.push_back(all.substr(from));
    names.resize(IDEtoolbarCount);
    return names;
}

bool isSwitch(int box) { return box == 1 || box == 5 || box == 9; }

// The nibble of group g (0 to 2) of an options value.
int32_t nibble(int32_t value, int g) { return (value >> (4 * g)) & 0xF; }

// OK confirms a dialog, Cancel and closing cancel it; true when the event was one of those.
template <class W>
bool answered(W& w, fldevent& event, qevent*& result)
{
    if (event.code == FLDevOk)
        w.confirm();
    else if (event.code == FLDevCancel || event.code == FLDevClose)
        w.cancel();
    else
        return false;
    result = &EVTemptyEvent;
    return true;
}

// The dialog of an id: the open one brought to the front, else a new one opened from its template
// and built (made tells which); null when the template is missing.
template <class W>
W* openOnce(int32_t id, uint32_t templateNumber, bool& made)
{
    made = false;
    if (xwnd* o = XWNDfindById(id)) {
        XWNDbringToFront(o, 1, 0);
        return dynamic_cast<W*>(o->rootField);
    }
    auto* w = new W();
    xwnd* o = WNDopenDialog(w, templateNumber);
    if (!o)
        return nullptr;
    o->id = id;
    w->build();
    made = true;
    return w;
}

}  // namespace

// ---- the toolbars dialog

IDEtoolbarsWindow::IDEtoolbarsWindow() : fldDialogWindow(recordOf(IDEtoolbarsWindowId)) {}

void IDEtoolbarsWindow::build()
{
    fldbasic* list = WNDfieldByNumber(this, IDEtoolbarsListField);
    qrect place{0, 0, 160, 4 * 16};
    if (list) {
        FLDgetRectInParent(list, place);
        delete list;
    }
    const std::vector<std::string> names = toolbarNames();
    const int32_t step = std::max<int32_t>((place.bottom - place.top) / IDEtoolbarCount, 1);
    for (int i = 0; i < IDEtoolbarCount; ++i) {
        int32_t shown = 1;
        CFGget(IDEtoolbarShownGroup, IDEtoolbarShownFirst + i, shown, 1);
        qrect line{place.left, place.top + i * step, place.right, place.top + (i + 1) * step - 1};
        fldcheck* box = makeCheckBox(this, IDEtoolbarsLineFirst + i, line, names[size_t(i)]);
        box->setTicked(shown != 0);
        started[size_t(i)] = shown != 0;
    }
    currentLine = 1;
    IDEmakeOkAndCancel(this);
}

bool IDEtoolbarsWindow::lineChecked(int i) const
{
    fldcheck* box = boxOf(this, IDEtoolbarsLineFirst + i);
    return box && box->isTicked();
}

void IDEtoolbarsWindow::setLineChecked(int i, bool on)
{
    if (fldcheck* box = boxOf(this, IDEtoolbarsLineFirst + i))
        box->setTicked(on);
}

void IDEtoolbarsSave(IDEtoolbarsWindow& w)
{
    for (int i = 0; i < IDEtoolbarCount; ++i)
        CFGsetValue(IDEtoolbarShownGroup, IDEtoolbarShownFirst + i, w.lineChecked(i) ? 1 : 0);
    CFGsave();
}

void IDEtoolbarsApply(IDEtoolbarsWindow& w)
{
    std::array<bool, 4> shown{};
    for (int i = 0; i < IDEtoolbarCount; ++i)
        shown[size_t(i)] = w.lineChecked(i);
    IDEtoolbarsSetShown(shown);
}

void IDEtoolbarsRestore(IDEtoolbarsWindow& w) { IDEtoolbarsSetShown(w.started); }

void IDEtoolbarsWindow::confirm()
{
    IDEtoolbarsSave(*this);
    IDEtoolbarsApply(*this);
    closeWindow(*this);
}

void IDEtoolbarsWindow::cancel()
{
    IDEtoolbarsRestore(*this);
    closeWindow(*this);
}

void IDEtoolbarsWindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (answered(*this, event, result))
        return;
    if (child && event.code == FLDevClick && child->number >= IDEtoolbarsLineFirst &&
        child->number < IDEtoolbarsLineFirst + IDEtoolbarCount)
        currentLine = child->number - IDEtoolbarsLineFirst + 1;
    fldDialogWindow::handleChildEvent(child, event, result);
}

IDEtoolbarsWindow* IDEopenToolbarsWindow()
{
    bool made = false;
    auto* w = openOnce<IDEtoolbarsWindow>(IDEtoolbarsWindowId, IDEtoolbarsTemplate, made);
    if (!w || !made)
        return w;
    xwnd* o = w->windowObject;
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return w;
}

// ---- the toolbar options dialog

int32_t IDEoptionsAfterSwitch(int32_t value, int switchBox)
{
    if (!isSwitch(switchBox) || !(value & (1 << (switchBox - 1))))
        return value;
    const int shift = switchBox - 1;
    return (value & ~(0xF << shift)) | (IDEoptionsGroupReset << shift);
}

IDEtoolbarOptionsWindow::IDEtoolbarOptionsWindow() : fldDialogWindow(recordOf(IDEoptionsWindowId)) {}

void IDEtoolbarOptionsWindow::build()
{
    for (int n = 1; n <= IDEoptionsBoxes; ++n)
        replaceByCheckBox(this, n);
    IDEmakeOkAndCancel(this);
}

bool IDEtoolbarOptionsWindow::boxChecked(int n) const
{
    fldcheck* box = boxOf(this, n);
    return box && box->isTicked();
}

bool IDEtoolbarOptionsWindow::boxEnabled(int n) const
{
    fldcheck* box = boxOf(this, n);
    return box && !FLDisDisabled(box);
}

int32_t IDEtoolbarOptionsWindow::boxesValue() const
{
    int32_t value = 0;
    for (int n = 1; n <= IDEoptionsBoxes; ++n)
        if (boxChecked(n))
            value |= 1 << (n - 1);
    return value;
}

int IDEtoolbarOptionsWindow::setBoxes(int32_t value, bool redraw)
{
    int changed = 0;
    for (int n = 1; n <= IDEoptionsBoxes; ++n) {
        fldcheck* box = boxOf(this, n);
        if (!box)
            continue;
        const bool checked = (value & (1 << (n - 1))) != 0;
        const int groupSwitch = ((n - 1) / 4) * 4 + 1;
        const bool enabled = isSwitch(n) || (value & (1 << (groupSwitch - 1))) != 0;
        if (box->isTicked() == checked && FLDisDisabled(box) == !enabled)
            continue;
        box->setTicked(checked);
        FLDsetDisabled(box, !enabled);
        ++changed;
        if (redraw)
            box->invalidateRect(nullptr);
    }
    return changed;
}

void IDEtoolbarOptionsWindow::boxClicked(int n)
{
    if (isSwitch(n))
        setBoxes(IDEoptionsAfterSwitch(boxesValue(), n), true);
}

void IDEtoolbarOptionsWindow::confirm()
{
    IDEapplyToolbarOptions(*this);
    closeWindow(*this);
}

void IDEtoolbarOptionsWindow::cancel() { closeWindow(*this); }

void IDEtoolbarOptionsWindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (answered(*this, event, result))
        return;
    if (child && event.code == FLDevClick && child->number >= 1 && child->number <= IDEoptionsBoxes)
        boxClicked(child->number);
    fldDialogWindow::handleChildEvent(child, event, result);
}

IDEtoolbarOptionsWindow* IDEopenToolbarOptions()
{
    bool made = false;
    auto* w = openOnce<IDEtoolbarOptionsWindow>(IDEoptionsWindowId, IDEoptionsTemplate, made);
    if (!w || !made)
        return w;
    xwnd* o = w->windowObject;
    int32_t value = IDEoptionsDefault;
    CFGget(IDEoptionsGroup, IDEoptionsKey, value, IDEoptionsDefault);
    w->setBoxes(value, false);
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return w;
}

// ---- applying the options

namespace {

void giveFlags(toolbarfld& field, int32_t value, int group)
{
    const int32_t n = nibble(value, group);
    TOOLsetDisplayFlags(field, n & 2, n & 4, n & 8, true);
}

// The toolbar field of a window object: field 81 of a method editor, field 31997 of a window
// that has one, else the first window toolbar field below its root.
fldtoolbar* toolbarFieldOf(xwnd* o)
{
    fldbasic* root = o->rootField;
    if (o->id == IDEwindowTypeMethods)
        return dynamic_cast<fldtoolbar*>(WNDfieldByNumber(root, IDEmethodsToolbarField));
    if (auto* t = dynamic_cast<fldtoolbar*>(WNDfieldByNumber(root, TOOLFLDnumber)))
        return t;
    if (o->id == IDEwindowTypeInstance || o->id == IDEwindowTypeComponent)
        return nullptr;
    std::vector<fldbasic*> pending{root};
    while (!pending.empty()) {
        fldbasic* f = pending.back();
        pending.pop_back();
        if (f != root && f->kind == TOOLFLDkindWindow)
            if (auto* t = dynamic_cast<fldtoolbar*>(f))
                return t;
        for (fldbasic* c = f->firstChild; c; c = c->nextSibling)
            pending.push_back(c);
    }
    return nullptr;
}

}  // namespace

void IDEapplyToolbarOptionsValue(int32_t value)
{
    int32_t stored = IDEoptionsDefault;
    CFGget(IDEoptionsGroup, IDEoptionsKey, stored, IDEoptionsDefault);
    if (value == stored)
        return;
    CFGsetValue(IDEoptionsGroup, IDEoptionsKey, value);
    CFGsave();
    if (nibble(value, 0) != nibble(stored, 0))
        for (int i = 0; i < 4; ++i)
            if (toolbarfld* area = TOOLDOCKfield(i))
                giveFlags(*area, value, 0);
    if (nibble(value, 1) != nibble(stored, 1))
        if (toolbarfld* holder = TOOLDOCKfield(TOOLposFloating))
            giveFlags(*holder, value, 1);
    if (nibble(value, 2) == nibble(stored, 2))
        return;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        if (!o->rootField || !XWNDisVisible(o) || o->id == IDEwindowKindRemoteA || o->id == IDEwindowKindRemoteB)
            continue;
        if (fldtoolbar* t = toolbarFieldOf(o))
            giveFlags(t->area, value, 2);
    }
}

void IDEapplyToolbarOptions(IDEtoolbarOptionsWindow& w) { IDEapplyToolbarOptionsValue(w.boxesValue()); }
