// The choice list popup; see popupchoice.h.
//
// The popup owns its list through the popup window; leaving the list (OK) hands the value on and
// closes the window, which deletes the list, so OK is always the last thing a handler does.
#include "ide/popups/popupchoice.h"

#include <algorithm>
#include <memory>

#include "calc/constants.h"
#include "core/keys.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorwin.h"
#include "exec/tasks.h"
#include "external/compfield.h"
#include "external/compstore.h"
#include "notation/classitem.h"
#include "library/idetable.h"
#include "library/libbase.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "core/rootapp.h"
#include "core/errors.h"
#include "core/file.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr uint8_t popupBorderKind = 3;
constexpr int32_t margin = 3;
constexpr int32_t startHeight = 100;
// A list of more than shownLines lines scrolls. The 32 bits then show six lines at a time, and the
// number set, which is tested against the same limit of six, shows five.
constexpr int32_t shownLines = 6, shownNumberSetLines = 5;
constexpr int32_t pastInspector = 4;
// widthFrom falls back to defaultWidth when the inspector leaves less than narrowest, while the
// number set's popup is widened to narrowest instead.
constexpr int32_t defaultWidth = 200, narrowest = 60;
constexpr int bitCount = 32;
// Column 1 is the text of a line; column 2 carries its value, which lineData reads back. The two
// numbers must match the order in which fill adds the columns.
constexpr int textColumn = 1, dataColumn = 2;
constexpr uint8_t okKey = 28;
// The constant ranges the factories list.
constexpr int32_t boldConst = 161, italicConst = 162, underlineConst = 163;
constexpr int32_t ctrlConst = 781, altConst = 783;
constexpr int32_t dockFirst = 1430, dockLast = 1434;
constexpr int32_t labelFirst = 1446, labelLast = 1455;
constexpr int32_t tabsFirst = 1490, tabsLast = 1494;

// The bytes of the result are in the internal character set. Code that turns such a string back
// into a str255 has to pass STRtagInternal, as fill does.
std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string constName(int id)
{
    str255 name;
    CALCgetConstName(id, name);
    return plain(name);
}

// The number replaces the first "$" of the text; a text without one gets the number after a space.
// With n = 3, "Bit $" would become "Bit 3", and "Bit" would become "Bit 3" too.
std::string bitText(int n)
{
    str255 t;
    RESloadString(POPchoiceBitText, t);
    std::string s = plain(t);
    const size_t dollar = s.find('$');
    const std::string number = std::to_string(n);
    return dollar == std::string::npos ? s + " " + number : s.replace(dollar, 1, number);
}

// A constant without a name adds no line, so a gap in a range only shortens the list. The line is
// checked when its value shares a bit with the current one: a value of 4 is checked for a current
// 6 (4 + 2), and a value of 0 is never checked.
void addConstant(std::vector<POPchoiceLine>& out, int id, uint32_t current)
{
    std::string name = constName(id);
    if (name.empty())
        return;
    const uint32_t value = uint32_t(CALCconstValue(id));
    out.push_back({std::move(name), value, (value & current) != 0});
}

// A start-up library's name; an entry kept without one goes by its file's name.
std::string entryName(int n)
{
    str255 name;
    BASEideLibraryName(n, name);
    std::string text = plain(name);
    if (!text.empty())
        return text;
    BASEideLibraryFile(n, name);
    text = plain(name);
    const size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// The open library of a start-up entry: by its name, or, without one, by its file.
libfile* openEntry(int n)
{
    str255 name;
    BASEideLibraryName(n, name);
    if (name.length())
        return APPlibFindByName(name, false, nullptr);
    str255 file;
    BASEideLibraryFile(n, file);
    libfile* library = nullptr;
    // The search starts from null and goes through the open libraries. One that is no tqappfile
    // leaves its name empty and is passed over, so it can't match an entry.
    while (APPlibNext(library, false, nullptr) && library) {
        str255 own;
        if (auto* app = dynamic_cast<tqappfile*>(library))
            app->getFileName(own);
        if (own.length() && own.compare(file, true) == 0)
            return library;
    }
    return nullptr;
}

// A missing or empty value counts as 0, which checks no line.
int32_t valueOf(const qpropedit& edit)
{
    return edit.value && !edit.value->isEmpty() ? int32_t(edit.value->getLong()) : 0;
}

// From the corner to just past the inspector's right edge; without an inspector window a plain
// width.
int32_t widthFrom(int16_t x)
{
    PRPwindow* w = PRPinspectorWindow();
    if (!w || !w->windowObject || !XWNDisObject(w->windowObject))
        return defaultWidth;
    qrect r;
    XWNDgetWindowRect(w->windowObject, r);
    // With the inspector's right edge at 500, a corner at x = 380 gives 500 + 4 - 380 = 124. A
    // corner at 450 gives 54, less than narrowest, so the width is 200.
    const int32_t width = r.right + pastInspector - x;
    return width >= narrowest ? width : defaultWidth;
}

}  // namespace

std::vector<POPchoiceLine> POPchoiceLines(int32_t first, int32_t last, uint32_t current)
{
    std::vector<POPchoiceLine> out;
    if (first == POPchoiceBits || first == POPchoiceNumberSet) {
        for (int n = 1; n <= bitCount; ++n) {
            const uint32_t bit = 1u << (n - 1);
            out.push_back({bitText(n), bit, (current & bit) != 0});
        }
        return out;
    }
    if (first == POPchoiceRemoteEvents) {
        for (int n = first; n <= last && out.size() < size_t(bitCount); ++n) {
            str255 t;
            CALCloadConstText(31000 + n, t);
            std::string s = plain(t);
            // The part before the first colon is the line's text; a text without a colon is taken
            // whole.
            s = s.substr(0, s.find(':'));
            if (s.empty())
                continue;
            // The bit follows the line's place in the list, not the number of its text, so an
            // empty text uses up no bit. The loop's limit of 32 lines keeps the shift inside the
            // 32-bit value.
            const uint32_t bit = 1u << out.size();
            out.push_back({std::move(s), bit, (current & bit) != 0});
        }
        return out;
    }
    if (first == POPchoiceLibraries) {
        // The check marks come from the entries' own flags, not from the current value. No entry
        // is skipped, even one with an empty text, because POPapplyLibraryChoice takes line n for
        // entry n.
        for (int n = 1; n <= BASEideLibraryCount(); ++n) {
            std::string text = entryName(n);
            for (char& c : text)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            out.push_back({std::move(text), uint32_t(n), BASEideLibraryFlag(n) != 0});
        }
        return out;
    }
    if (first == POPchoiceBorder) {
        addConstant(out, POPchoiceBorderFirst, current);
        for (int id = first; id <= last; ++id)
            if (id != POPchoiceBorderFirst)
                addConstant(out, id, current);
        return out;
    }
    for (int id = first; id <= last; ++id)
        addConstant(out, id, current);
    return out;
}

// ---- the list

void fldchoicelist::fill(const std::vector<POPchoiceLine>& lines)
{
    auto* l = new qlist(LSTstandard);
    l->addColumn(nullptr, fftdesc{fftChar, 0, 255});
    l->addColumn(nullptr, fftdesc{fftInteger, 0, 0});
    for (const POPchoiceLine& line : lines) {
        int32_t row = 0;
        // A row that can't be added ends the filling; the lines added so far stay.
        if (l->addRow(&row) || row < 1)
            break;
        str255 text;
        text.set(line.text.data(), int(line.text.size()), STRtagInternal);
        fldval cell;
        cell.setChar(text, 0);
        l->putColVal(row, textColumn, cell, false);
        // The value passes through a signed number and lineData turns it back, so all 32 bits
        // survive, bit 32 and the negative event numbers included.
        cell.setLong(int32_t(line.data));
        l->putColVal(row, dataColumn, cell, false);
    }
    // The lines are the popup's own, not a data name's.
    modeFlags = uint8_t(modeFlags & ~LSTmSync);
    setList(l, true);
    // Selecting comes after setList, as the lines to select belong to the list the field holds by
    // then.
    for (int32_t n = 1; n <= int32_t(lines.size()); ++n)
        if (lines[size_t(n - 1)].checked)
            selectLine(n, true);
}

uint32_t fldchoicelist::lineData(int32_t line)
{
    qlist* l = getList();
    // The 0 for a line outside the list adds nothing when checkedValue combines the lines.
    if (!l || line < 1 || line > l->rowCount())
        return 0;
    fldval v;
    l->getColVal(line, dataColumn, fftInteger, 0, v);
    return uint32_t(v.getLong());
}

uint32_t fldchoicelist::checkedValue()
{
    // Checked lines with the values 1 and 4 give 5; with no line checked the result is 0.
    uint32_t value = 0;
    for (int32_t line : selectedLines())
        value |= lineData(line);
    return value;
}

void fldchoicelist::checkEvery(bool on)
{
    const int32_t lines = getLineCount();
    for (int32_t n = 1; n <= lines; ++n)
        selectLine(n, on);
    invalidateRect(nullptr);
}

void fldchoicelist::checkHook(int32_t line, bool on)
{
    // Only the border choice sets exclusiveFirst; in the other lists the lines are independent of
    // each other.
    if (!popup || !popup->exclusiveFirst)
        return;
    // The first line stands alone: it clears the others, and any other clears it.
    if (line == 1) {
        checkEvery(false);
    } else if (on && isLineSelected(1)) {
        selectLine(1, false);
        drawLines(1, 1, false);
    }
}

// The choice goes one of three ways: to the start-up libraries, to the file class editor, or to
// the inspected property. The value is collected first, while the list still exists, and whatever
// the outcome the popup closes at the end. Callers must not touch the list afterwards.
void fldchoicelist::ok()
{
    popchoice* p = popup;
    const uint32_t value = checkedValue();
    if (p && p->first == POPchoiceLibraries) {
        // The combined value can't tell the entries apart: entries 1 and 2 together give 3, the
        // same as entry 3 alone. So the state of each line is passed on separately, line n at
        // index n - 1.
        std::vector<bool> checked(size_t(std::max(getLineCount(), 0)), false);
        for (int32_t line : selectedLines())
            if (line >= 1 && line <= int32_t(checked.size()))
                checked[size_t(line - 1)] = true;
        POPapplyLibraryChoice(checked);
        PRPpropertyChanged(POPcurrentEdit().propertyId, false);
    } else if (p && p->first == POPchoiceNumberSet) {
        const auto& open = FCEeditors();
        // The editor may have been closed while the popup was open, so its address is looked up
        // among the open editors before it is used. If it isn't there, the choice is dropped.
        if (p->editor && std::find(open.begin(), open.end(), p->editor) != open.end())
            FCEsetNumberSet(*p->editor, value);
    } else {
        qpropedit& edit = POPcurrentEdit();
        if (edit.inspector) {
            fldval v;
            v.setLong(int32_t(value));
            // A refused value sends no change notice, yet the popup closes all the same. This
            // differs from POPdeliverValue, which leaves the popup open after a refusal.
            if (PRPassignValue(v, *edit.inspector, edit.propertyId, 0, true))
                PRPpropertyChanged(edit.propertyId, false);
        }
    }
    POPcloseGridPopup();
}

intptr_t fldchoicelist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmContextMenu && lp && win == FLDgetHwnd(this)) {
        const qpoint at = *reinterpret_cast<const qpoint*>(lp);
        qmenuref ref;
        MENUloadBuiltin(ref, POPchoiceMenuId, POPchoiceMenuText);
        // The point arrives in the list's own coordinates, while the menu is placed on the screen.
        qpoint screen = at;
        WNDmapWindowPoint(win, 0, &screen);
        // The chosen command takes the same path as one sent from elsewhere, through the
        // FLDmCommand branch below. A 0 means that nothing was chosen and changes no line.
        if (const int32_t command = MENUtrackCommand(ref, screen.x, screen.y, win))
            eventProc(win, FLDmCommand, uintptr_t(command), 0, 0);
        // The menu had the mouse; the list takes it back.
        WNDsetCapture(win, 1);
        return 1;
    }
    if (message == FLDmCommand && win == FLDgetHwnd(this)) {
        checkEvery(int32_t(wp) == POPchoiceCheckAll);
        return 1;
    }
    return fldchecklist::eventProc(win, message, wp, lp, flag);
}

bool fldchoicelist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // The list holds the mouse capture, so presses anywhere outside it arrive here as well. A
    // press beyond the client area means that the user is leaving the list, and the choice is
    // taken over, not abandoned.
    if ((message == FLDmLeftDown || message == FLDmLeftDouble) && win == FLDgetHwnd(this)) {
        qrect client;
        WNDgetClientRect(win, &client);
        if (point.x < client.left || point.x > client.right || point.y < client.top || point.y > client.bottom) {
            // The capture has to be given up before ok(), which deletes the window that holds it.
            WNDreleaseCapture(1);
            ok();
            return true;
        }
    }
    const bool done = fldchecklist::mouseEvent(win, message, key, point, flag);
    // POPopenEditor sets this guard when a button press opens the popup. A new press inside the
    // list, with the button still down, clears it.
    if (message == FLDmLeftDown && WNDmouseLeftButtonDown())
        POPbuttonUpGuard() = false;
    // The basic handling of a button release or a right press can end the capture. Without taking
    // it back, the list would no longer hear of a click outside and would stay open.
    if ((message == FLDmLeftUp || message == FLDmRightDown) && win == FLDgetHwnd(this) && !WNDhasCapture(win, 1))
        WNDsetCapture(win, 1);
    return done;
}

bool fldchoicelist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // The check list sees the key first, so a line it changes is already part of the value that
    // ok() collects. After ok() the list is gone, hence the plain return without touching a
    // member.
    const bool done = fldchecklist::keyEvent(win, message, key, flag);
    if (message == FLDmKeyDown && key.isVirtual() && key.getVChar() == okKey) {
        ok();
        return true;
    }
    return done;
}

// ---- the popup

fldbasic* popchoice::contentFactory(FLDCREATE& record, int32_t& hMargin, int32_t& vMargin)
{
    hMargin = vMargin = margin;
    // With multi set the lines are worked out from the range and the current value; otherwise the
    // factory has already put the component's events into eventLines.
    const std::vector<POPchoiceLine> lines = multi ? POPchoiceLines(first, last, current) : eventLines;
    // Without lines no list is made, and the null tells the caller that there is no content.
    if (lines.empty())
        return nullptr;
    const int32_t limit = multi ? shownLines : POPeventShownLines;
    const int32_t most = first == POPchoiceNumberSet ? shownNumberSetLines : limit;
    const bool scrolls = int32_t(lines.size()) > limit;
    record.border.kind = popupBorderKind;
    // The height is only provisional: the line height is known once the list exists, and the
    // window gets its real size further down.
    record.rect = qrect{0, 0, int16_t(width - 2 * margin - 1), int16_t(startHeight - 2 * margin - 1)};
    if (scrolls)
        record.style |= FLDstyleVScroll;
    auto* l = multi ? new fldchoicelist(&record, this) : new fldeventlist(&record, this);
    l->setDefaults();
    l->createWindow(record);
    l->fill(lines);
    list = l;
    const int32_t shown = scrolls ? most : int32_t(lines.size());
    // An odd line height is rounded up to an even one, so 15 counts as 16. Six shown lines then
    // take 6 * 16 + 4 = 100.
    const int32_t lineHeight = l->lineHeight + (l->lineHeight & 1);
    WNDmoveWindow(FLDgetHwnd(l), 0, 0, width - 2 * margin, shown * lineHeight + 4, true);
    // From here on clicks outside the list reach its mouseEvent, which is how the popup notices
    // that it is being left.
    WNDsetCapture(FLDgetHwnd(l), 1);
    return l;
}

intptr_t POPopenChoice(qpropedit& record, int32_t first, int32_t last, bool exclusiveFirst)
{
    auto p = std::make_unique<popchoice>(first, last, true);
    p->exclusiveFirst = exclusiveFirst;
    p->width = widthFrom(record.x);
    // The check marks start from the property's present value; ranges that keep their state
    // elsewhere, such as the libraries, ignore it.
    p->current = uint32_t(valueOf(record));
    return POPopenFieldPopup(record, std::move(p));
}

intptr_t POPopenNumberSetChoice(fileclasseditor& editor, int16_t x, int16_t y, int32_t width, uint32_t set)
{
    // The range code stands at both ends, since these lines depend only on the first number.
    auto p = std::make_unique<popchoice>(POPchoiceNumberSet, POPchoiceNumberSet, true);
    p->editor = &editor;
    p->width = std::max(width, narrowest);
    p->current = set;
    // This popup is not opened through POPopenEditor, so the current edit is set here. The fresh
    // record holds only the corner, and no property or inspector of an earlier edit remains in it.
    qpropedit record;
    record.x = x;
    record.y = y;
    POPcurrentEdit() = record;
    return POPopenFieldPopup(record, std::move(p));
}

// This is the one factory that asks for an exclusive first line, which works together with the
// order POPchoiceLines gives the border flags.
intptr_t POPborderChoiceFactory(qpropedit& r) { return POPopenChoice(r, POPchoiceBorder, POPchoiceBorderLast, true); }
intptr_t POPtextStyleChoiceFactory(qpropedit& r) { return POPopenChoice(r, boldConst, underlineConst); }
intptr_t POPstyleChoiceFactory(qpropedit& r) { return POPopenChoice(r, boldConst, italicConst); }
intptr_t POPmodifierChoiceFactory(qpropedit& r) { return POPopenChoice(r, ctrlConst, altConst); }
intptr_t POPdockChoiceFactory(qpropedit& r) { return POPopenChoice(r, dockFirst, dockLast); }
intptr_t POPlabelChoiceFactory(qpropedit& r) { return POPopenChoice(r, labelFirst, labelLast); }
intptr_t POPtabsChoiceFactory(qpropedit& r) { return POPopenChoice(r, tabsFirst, tabsLast); }
intptr_t POPbitChoiceFactory(qpropedit& r) { return POPopenChoice(r, POPchoiceBits, POPchoiceBits); }
intptr_t POPlibraryChoiceFactory(qpropedit& r) { return POPopenChoice(r, POPchoiceLibraries, POPchoiceLibraries); }

void POPapplyLibraryChoice(const std::vector<bool>& checked)
{
    // The smaller count keeps both the lines and the entries in range. Entries whose state already
    // agrees with their line are left alone.
    const int count = std::min(int(checked.size()), BASEideLibraryCount());
    for (int n = 1; n <= count; ++n) {
        const bool open = BASEideLibraryFlag(n) != 0;
        if (open && !checked[size_t(n - 1)]) {
            // An entry marked open whose library can't be found among the open ones only loses its
            // flag.
            libfile* library = openEntry(n);
            // A close that is refused leaves the entry open.
            if (!library || APPcloseLibrary(library, false))
                BASEsetIdeLibraryFlag(n, 0);
        } else if (!open && checked[size_t(n - 1)]) {
            RTsetMode(0, false, false);
            TASKsetCurrentTask(nullptr, true);
            str255 path;
            BASEideLibraryFile(n, path);
            LIBopenOptions options;
            options.interactive = true;
            tqappfile* library = nullptr;
            // A library that won't open is reported and its flag stays 0, and the loop goes on
            // with the next entry.
            if (const int error = APPopenLibrary(library, path, FILEfolder(), options)) {
                MSGokTextIcon(error, POPchoiceInfoIcon);
                continue;
            }
            if (!library)
                continue;
            libfile::start(library, true, 0, nullptr, 0);
            // The flag is set only after the library has been opened and started, so the saved
            // list never marks an entry whose opening failed here.
            BASEsetIdeLibraryFlag(n, 1);
        }
    }
    BASEsaveIdeLibraries();
}

// ---- the events of a component field

namespace {

constexpr int remoteFormKind = 33;

// "name:number" of a standard event line.
POPchoiceLine standardLine(int text, const std::vector<int32_t>& current)
{
    str255 t;
    RESloadString(text, t);
    const std::string s = plain(t);
    // The last colon separates the number, so a name may contain colons itself: "a:b:12" gives the
    // name "a:b" and the number 12. Without a colon the whole text is the name and the number is
    // 0.
    const size_t colon = s.rfind(':');
    const int32_t number = colon == std::string::npos ? 0 : int32_t(std::atol(s.c_str() + colon + 1));
    const bool on = std::find(current.begin(), current.end(), number) != current.end();
    return {s.substr(0, colon), uint32_t(number), on};
}

std::vector<int32_t> listNumbers(fldval* value)
{
    std::vector<int32_t> out;
    // Any value other than a list gives no numbers. That covers the empty text which fldeventlist
    // assigns when no event is checked.
    qlist* l = value && value->type() == fftList ? value->getList(false, false, false) : nullptr;
    for (int32_t row = 1; l && row <= l->rowCount(); ++row) {
        fldval cell;
        l->getColVal(row, 1, fftInteger, 0, cell);
        out.push_back(int32_t(cell.getLong()));
    }
    return out;
}

}  // namespace

std::vector<POPchoiceLine> POPeventLines(const extcompinst* instance, const std::vector<int32_t>& current)
{
    // The two standard events come first and are there even without a component instance, in which
    // case they are the whole list.
    std::vector<POPchoiceLine> out{standardLine(POPeventClickText, current), standardLine(POPeventDoubleText, current)};
    if (!instance || !instance->lib || !instance->entry)
        return out;
    extcomplib& lib = *instance->lib;
    const extcompentry& entry = *instance->entry;
    for (int32_t row = entry.first[EXTmemberEvents]; row >= 1 && row <= entry.last[EXTmemberEvents]; ++row) {
        const int32_t number = EXTCOMPgetItemLong(lib, row);
        std::string text;
        // A negative number refers to a constant: -3 is shown under the name of constant 3. The
        // line still carries -3, since that is the number the property's list holds.
        if (number < 0) {
            text = constName(-number);
        } else {
            str255 t;
            EXTCOMPgetItemText(lib, row, t, true, false);
            text = plain(t);
        }
        const bool on = std::find(current.begin(), current.end(), number) != current.end();
        out.push_back({std::move(text), uint32_t(number), on});
    }
    return out;
}

void fldeventlist::checkedEvents(fldval& value)
{
    // The list belongs to this pointer until release() hands it to the value, so it is freed here
    // if no event was checked.
    std::unique_ptr<qlist> chosen(new qlist(LSTstandard));
    chosen->addColumn(nullptr, fftdesc{fftInteger, 0, 0});
    for (int32_t line : selectedLines()) {
        int32_t row = 0;
        if (chosen->addRow(&row) || row < 1)
            break;
        fldval cell;
        // The conversion back to a signed number restores the built-in events: 0xFFFFFFFD becomes
        // -3 again.
        cell.setLong(int32_t(lineData(line)));
        chosen->putColVal(row, 1, cell, false);
    }
    if (chosen->rowCount())
        value.setList(chosen.release(), true, false);
    else
        value.setChar(str255("", STRtagInternal), 0);
}

void fldeventlist::ok()
{
    // Event numbers are no bits and can't be combined into one value, so this version assigns a
    // list. The inherited mouse and key handling calls ok() virtually and ends up here.
    fldval value;
    checkedEvents(value);
    qpropedit& edit = POPcurrentEdit();
    if (edit.inspector && PRPassignValue(value, *edit.inspector, edit.propertyId, 0, true))
        PRPpropertyChanged(edit.propertyId, false);
    POPcloseGridPopup();
}

intptr_t POPeventChoiceFactory(qpropedit& record)
{
    if (!record.inspector || record.inspector->entries.empty())
        return 0;
    // Only the first inspected entry decides what is listed. A remote form class gets the bit
    // list, a component field the list of its events, and anything else opens nothing.
    const PRPentry& inspected = record.inspector->entries.front();
    if (auto* cls = dynamic_cast<APPFMTclassItem*>(inspected.item); cls && cls->classKind() == remoteFormKind)
        return POPopenChoice(record, POPchoiceRemoteEvents, POPchoiceRemoteEvents);
    auto* field = static_cast<fldbasic*>(inspected.field);
    extcomphost* component = field ? EXTFLDhostOf(field) : nullptr;
    if (!component)
        return 0;
    // The range 0 to 0 is not used: without multi the popup shows eventLines, filled below.
    auto p = std::make_unique<popchoice>(0, 0, false);
    p->width = widthFrom(record.x);
    p->eventLines = POPeventLines(component->instance, listNumbers(record.value));
    return POPopenFieldPopup(record, std::move(p));
}
