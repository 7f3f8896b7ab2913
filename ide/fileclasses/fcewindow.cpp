// ide/fileclasses/fcewindow: the file class editor's window on the display. The outer window comes from
// template 305 and its fields from template 304; after every operation of the editor the fields
// show what the editor holds for them (text, visibility, whether they take input), and the two
// lists show their current line. Without a frame window (a process without a display) the editor
// works without one.
#include <algorithm>

#include "core/dialogtemplate.h"
#include "core/queue.h"
#include "core/registry.h"
#include "core/strings.h"
#include "fields/buttons.h"
#include "fields/droplist.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/classbrowser/classeditor.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/fileclasses/fcefields.h"
#include "ide/fileclasses/fcenums.h"
#include "ide/popups/popupchoice.h"
#include "library/filefmt.h"
#include "listfields/headedlist.h"
#include "core/texts.h"
#include "rows/qlist.h"
#include "platform/wnd.h"
#include "rows/recdef.h"
#include "platform/shell.h"
#include "library/libfile.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/standins.h"

namespace {

fileclasseditor* editorOfWindow(const fldbasic* root)
{
    for (fileclasseditor* e : FCEeditors())
        if (e->windowRoot == root)
            return e;
    return nullptr;
}

class fcewindow : public classeditor {
public:
    explicit fcewindow(const CLASSREF& edited) : classeditor(FCEeditorKind, FCEtxtTitle, edited) {}
    // What the developer does in a field reaches the editor: the field's text or state first,
    // then the event; the editor's answer shows in every field again.
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // A window closed by the user or at the end of the program takes its editor with it, which
    // stores what was changed while its library is open.
    ~fcewindow() override
    {
        for (fileclasseditor* e : FCEeditors())
            if (e->windowRoot == this) {
                e->window = nullptr;
                e->windowRoot = nullptr;
                if (libfile::isRegistered(e->cls.library))
                    FCEclose(e);
                else
                    delete e;
                return;
            }
    }
};

xwnd* liveWindow(const fileclasseditor& e)
{
    auto* o = static_cast<xwnd*>(e.window);
    return o && REGisLive(o, XWNDtag, e.windowSerial) && !o->closed ? o : nullptr;
}

void showText(fldbasic* f, const std::string& text)
{
    str255 current;
    FLDgetText(f, current);
    std::string now(reinterpret_cast<const char*>(current.chars()), size_t(current.length()));
    if (now != text)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

// A line's cells separated by tabs; an empty cell keeps its place.
std::string lineOfCells(const std::vector<std::string>& cells)
{
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i)
        out += (i ? "\t" : "") + cells[i];
    return out;
}

// A list shows its current line's cells.
std::string currentLine(const FCElistField& list)
{
    if (list.current < 1 || list.current > int(list.lines.size()))
        return std::string();
    return lineOfCells(list.lines[size_t(list.current - 1)]);
}

// The template's stand-ins the window replaces with fields that take input, by kind.
constexpr int entryFields[] = {FCEfName, FCEfLength, FCEfDescription, FCEfIndexName, FCEfIndexColumns, FCEfKeyLength};
constexpr int checkFields[] = {FCEfOptionBit1, FCEfIndexed, FCEfUnique, FCEfPartFlag};
constexpr int radioFields[] = {FCEfOptionClear, FCEfOptionSet};
constexpr int buttonFields[] = {FCEfSwitch, FCEfNumberSet};
constexpr int listFields[] = {FCEfColumnList, FCEfIndexList};

std::string textOfField(fldbasic* f)
{
    str255 t;
    FLDgetText(f, t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// A list's columns, their headings and widths from a numbered text ("Name,12+Type,6+...": each
// heading with its width in widths of "W").
void setUpList(fldhlist& list, int widthsText)
{
    str255 widths;
    RESloadStringConv(widthsText, widths, STRtagInternal);
    list.setColumnWidths(std::string(reinterpret_cast<const char*>(widths.chars()), size_t(widths.length())));
}

void makeRealFields(fileclasseditor& e, fldbasic* root)
{
    for (int n : entryFields)
        WNDreplaceStandIn<flded>(root, n);
    // A drop list's template item is as tall as its drop-down; the box itself is one line.
    flddlist* drops[] = {WNDreplaceStandIn<flddlist>(root, FCEfType), WNDreplaceStandIn<fcesubtypelist>(root, FCEfSubtype, &e)};
    for (flddlist* drop : drops)
        if (drop) {
            qrect r;
            FLDgetRectInParent(drop, r);
            if (fldbasic* name = WNDfieldByNumber(root, FCEfName)) {
                qrect line;
                FLDgetRectInParent(name, line);
                r.bottom = r.top + (line.bottom - line.top);
                WNDsetWindowPos(FLDgetHwnd(drop), 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                os::swp::noZOrder | os::swp::noActivate);
            }
        }
    for (int n : checkFields)
        WNDreplaceStandIn<fldcheck>(root, n, 0, 0);
    for (int n : radioFields)
        WNDreplaceStandIn<fldradio>(root, n, 0, 0);
    for (int n : buttonFields)
        WNDreplaceStandIn<fldpush>(root, n, 0, PUSHstyleSystem);
    if (auto* columns = WNDreplaceStandIn<fcecolumnlist>(root, FCEfColumnList, &e))
        setUpList(*columns, FCEtxtColumnWidths);
    if (auto* indexes = WNDreplaceStandIn<fcecolumnlist>(root, FCEfIndexList, &e))
        setUpList(*indexes, FCEtxtIndexWidths);
    // The background of the property fields stays behind the fields made here.
    if (fldbasic* background = WNDfieldByNumber(root, FCEfBackground))
        FLDshowWindow(background, false);
}

// A headed list shows the editor's lines, cells between tabs, and its current line.
void showList(fldhlist& list, const FCElistField& lines)
{
    list.clearLines();
    for (const std::vector<std::string>& cells : lines.lines)
        list.insertLine(list.getLineCount() + 1, lineOfCells(cells));
    if (lines.current >= 1 && lines.current <= list.getLineCount())
        list.setCurrentLine(lines.current, true);
}

// A field the editor asked to be entered (a go-to request's part, a new index's name), once the
// event that asked has ended: it takes the focus as a tab key gives it, and an entry has its whole
// text chosen, so that typing replaces it.
class fcefocus : public qevent {
public:
    explicit fcefocus(fldbasic* field) : qevent(EVTkindSendMessage), field_(field, FLDtag) {}
    void run() override
    {
        if (fldbasic* f = field_.get()) {
            EVsendFieldEvent(FLDevFocusOnly, f, nullptr, nullptr, 0, true, nullptr, 0, false, 0);
            if (auto* entry = dynamic_cast<flded*>(field_.get()); entry && FLDglobals().focus == entry)
                entry->setSelection(0, FCEmaxLength);
        }
        dispose();
    }
    qevent* clone() const override
    {
        fldbasic* f = field_.get();
        return f ? new fcefocus(f) : nullptr;
    }

private:
    REGref<fldbasic> field_;
};

void showChoices(flddlist& drop, const FCEchoiceList& choices, const std::string& text)
{
    if (qlist* l = drop.getList())
        l->clearAllRows();
    for (const std::string& line : choices.lines)
        drop.addLine(line);
    int32_t current = choices.current;
    for (size_t i = 0; !current && i < choices.lines.size(); ++i)
        if (choices.lines[i] == text)
            current = int32_t(i + 1);
    drop.setCurrentLine(current);
}

// The field's value as the developer left it, into the editor's copy of the field.
void takeFieldValue(fileclasseditor& e, fldbasic* child)
{
    const int n = child->number;
    if (auto* list = dynamic_cast<fldhlist*>(child)) {
        FCElistField& lines = n == FCEfColumnList ? e.columnList : e.indexList;
        lines.current = list->current;
        return;
    }
    if (auto* drop = dynamic_cast<flddlist*>(child)) {
        std::string text;
        const int32_t line = drop->currentLineText(text);
        FCEchoiceList& choices = n == FCEfType ? e.typeList : e.subtypeList;
        choices.current = line;
        e.field(n).text = text;
        return;
    }
    if (auto* check = dynamic_cast<fldcheck*>(child)) {
        e.field(n).checked = check->isTicked();
        return;
    }
    if (dynamic_cast<flded*>(child))
        e.field(n).text = textOfField(child);
}

}  // namespace

void fcewindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    fileclasseditor* e = editorOfWindow(this);
    const int n = child ? child->number : 0;
    if (!e || !n) {
        classeditor::handleChildEvent(child, event, result);
        return;
    }
    int code = 0;
    switch (event.code) {
    case FLDevFocused: code = FCEevFocusIn; break;
    case FLDevForward: code = FCEevLeave; break;
    // A list's line made current, a choice in a drop list, a click on a button or box.
    case FLDevClick:
    case FLDevDoubleClick: code = FCEevPick; break;
    default: break;
    }
    if (!code) {
        classeditor::handleChildEvent(child, event, result);
        return;
    }
    takeFieldValue(*e, child);
    if (!FCEhandleChildEvent(*e, n, code))
        result = &EVTemptyEvent;
}

bool FCEopenWindow(fileclasseditor& e)
{
    if (!APPshell().frame || liveWindow(e))
        return liveWindow(e) != nullptr;
    auto* root = new fcewindow(e.cls);
    xwnd* o = WNDopenDialog(root, FCEwindowTemplate);
    if (!o)
        return false;
    o->id = FCEeditorKind;
    WNDbuildFieldsOfTemplate(FCEfieldsTemplate, root);
    makeRealFields(e, root);
    root->setTitle();
    e.window = o;
    e.windowSerial = o->serial;
    e.windowRoot = root;
    FCEsyncWindow(e);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return true;
}

void FCEsyncWindow(fileclasseditor& e)
{
    if (!liveWindow(e))
        return;
    auto* root = static_cast<fldbasic*>(e.windowRoot);
    for (const auto& [number, f] : e.fields) {
        fldbasic* field = WNDfieldByNumber(root, number);
        // The background panel would stand over the fields made in the window.
        if (!field || number == FCEfColumnList || number == FCEfIndexList || number == FCEfBackground)
            continue;
        if (auto* subtype = dynamic_cast<fcesubtypelist*>(field))
            subtype->iconNumber = e.subtypeIcon;
        if (auto* drop = dynamic_cast<flddlist*>(field))
            showChoices(*drop, number == FCEfType ? e.typeList : e.subtypeList, f.text);
        else if (auto* check = dynamic_cast<fldcheck*>(field)) {
            check->setTicked(f.checked);
            // A box whose label the editor words itself (the empty-value option, by the type).
            if (!f.text.empty())
                showText(field, f.text);
        } else
            showText(field, f.text);
        FLDshowWindow(field, f.shown);
        FLDenable(field, !f.refuses);
    }
    for (int number : listFields) {
        const FCElistField& lines = number == FCEfColumnList ? e.columnList : e.indexList;
        if (auto* list = dynamic_cast<fldhlist*>(WNDfieldByNumber(root, number)))
            showList(*list, lines);
        else if (fldbasic* plainList = WNDfieldByNumber(root, number))
            showText(plainList, currentLine(lines));
    }
    // The last field asked for is the one entered; the window has taken the requests.
    if (!e.postedFocus.empty()) {
        fldbasic* wanted = WNDfieldByNumber(root, e.postedFocus.back());
        e.postedFocus.clear();
        qeventqueue* q = EVTmainQueue();
        if (wanted && q && FLDisShown(wanted, false))
            q->insertAfterPending(new fcefocus(wanted));
    }
}

void FCEcloseWindow(fileclasseditor& e)
{
    // Let go of the window first: its going must not take the editor along again.
    xwnd* o = liveWindow(e);
    e.window = nullptr;
    e.windowRoot = nullptr;
    if (o)
        XWNDclose(o, 1, 0);
}

bool FCEhasWindow(const fileclasseditor& e) { return liveWindow(e) != nullptr; }

bool FCEopenNumberSetPicker(fileclasseditor& e)
{
    if (!liveWindow(e))
        return false;
    fldbasic* button = WNDfieldByNumber(static_cast<fldbasic*>(e.windowRoot), FCEfNumberSet);
    const int32_t column = e.column ? e.column : e.columnList.current;
    if (!button || !FLDgetHwnd(button) || column < 1)
        return false;
    filefmt fmt(e.library(), e.cls.number);
    recdef* def = fmt.getRecordDefinition(false);
    const uint32_t set = def && column <= RECDEFcolumnCount(def) ? uint32_t(RECDEFgetColumnNumber(*def, column)) : 0;
    qrect client;
    WNDgetClientRect(FLDgetHwnd(button), &client);
    qpoint corner{0, client.bottom + 1};
    WNDmapWindowPoint(FLDgetHwnd(button), 0, &corner);
    return POPopenNumberSetChoice(e, int16_t(corner.x), int16_t(corner.y), client.right - client.left + 1, set) != 0;
}
