// platform/filedialog: the file dialog's window, its folder listing and its choice. Every file
// system question is asked with an error code, so a folder that cannot be read lists nothing.
#include "platform/filedialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "os/display.h"
#include "os/input.h"
#include "os/pathmap.h"
#include "os/message.h"
#include "os/update.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/msgbox.h"
#include "platform/shell.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* dialogClass = "zarvoFileDialog";
// Each top is derived from the one above, so a change of listRows moves everything below the list.
// Here nameTop is 34 + 11 * 16 + 14 = 224, typeTop 250 and buttonTop 280; the buttons end at 303,
// inside the height of 330.
constexpr int32_t width = 440, height = 330, margin = 12, rowHeight = 16, listTop = 34, listRows = 11,
                  nameTop = listTop + listRows * rowHeight + 14, typeTop = nameTop + 26, buttonTop = typeTop + 30,
                  buttonWidth = 75, buttonHeight = 23, labelWidth = 80;
constexpr int cannotWriteText = 226, notFoundText = 227, replaceText = 24975;
constexpr int okWord = 9, cancelWord = 10;
constexpr int mouseUpGraceMs = 100;
constexpr int nameLabelText = 24976, typeLabelText = 24977;

struct Entry {
    std::string name;
    bool folder = false;
};

// The state of one run, living on the stack of DLGrunFileWindow; spec points to the caller's
// record, which must outlive the run. selected is -1 when no row is chosen, and top is the entry
// shown in the first row. done ends the modal loop; chosen is set only by accept, so escape,
// cancel and close answer false.
struct Dialog {
    DLGfileDialogSpec* spec = nullptr;
    os::Win win = 0;
    DLGfilters filters;
    std::string folder, name, extension, pattern;
    std::string okText = "OK", cancelText = "Cancel";  // the locale's words, DLGsetOkCancelTexts
    std::vector<Entry> entries;
    int selected = -1, top = 0;
    bool done = false, chosen = false;
};

// The one open dialog, or null. The window procedure finds its state here, and a non-null value
// refuses a second dialog.
Dialog* current = nullptr;

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

std::string textOf(int number)
{
    str255 s;
    // Number 0 gives an empty text without a look-up, and a negative length counts as empty.
    int n = number ? RESloadString(number, s) : 0;
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(std::max(n, 0)));
}

std::string word(int item, const char* fallback)
{
    str255 w;
    LOCgetItem(item, w, STRtagOs, true);
    std::string s(reinterpret_cast<const char*>(w.chars()), size_t(w.length()));
    // Only the first mark is dropped: "&Cancel" becomes "Cancel".
    size_t amp = s.find('&');
    if (amp != std::string::npos)
        s.erase(amp, 1);
    return s.empty() ? fallback : s;
}

// The buttons in the locale's words for OK and Cancel (their mnemonic marks dropped).
void DLGsetOkCancelTexts(Dialog& d)
{
    d.okText = word(okWord, "OK");
    d.cancelText = word(cancelWord, "Cancel");
}

bool message(const std::string& text, int kind)
{
    str255 t, caption;
    t.set(text.c_str(), STRtagOs);
    caption.set("", STRtagOs);
    return APPmessageBox(t, caption, kind, kind ? 32 : 48);
}

// The text of a number with "$" replaced by a value.
std::string filled(int number, const std::string& value, const char* fallback)
{
    std::string t = textOf(number);
    if (t.empty())
        t = fallback;
    // Only the first "$" is replaced: "File $ is missing" with "a.txt" gives "File a.txt is
    // missing". A text without "$" gets the value added after a space, so the name is shown either
    // way.
    size_t at = t.find('$');
    return at == std::string::npos ? t + " " + value : t.substr(0, at) + value + t.substr(at + 1);
}

void list(Dialog& d)
{
    d.entries.clear();
    d.selected = -1;
    d.top = 0;
    std::error_code ec;
    std::vector<Entry> folders, files;
    // An error while reading ends the loop but keeps the entries found so far.
    for (fs::directory_iterator it(d.folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        // Names beginning with a dot are not listed, though they can still be typed.
        if (n.empty() || n[0] == '.')
            continue;
        // A separate error code, so one entry that cannot be examined does not end the listing; it
        // is then treated as a file.
        std::error_code e2;
        if (it->is_directory(e2))
            folders.push_back({n, true});
        else if (DLGpatternMatches(d.pattern, n))
            files.push_back({n, false});
    }
    auto byName = [](const Entry& a, const Entry& b) { return lower(a.name) < lower(b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // The root has no ".." entry. Elsewhere accept joins ".." to the folder like any other name,
    // and openFolder resolves it to the parent.
    if (fs::path(d.folder).has_parent_path() && fs::path(d.folder) != fs::path(d.folder).root_path())
        d.entries.push_back({"..", true});
    d.entries.insert(d.entries.end(), folders.begin(), folders.end());
    d.entries.insert(d.entries.end(), files.begin(), files.end());
}

// Takes a filter by its number counted from 1 and lists the folder again, so d.folder must be set
// before. A number out of range becomes 1, or 0 with the pattern "*" when there are no filters.
// The number is written into the caller's record at once, so it may have changed there even after
// a cancel.
void setFilter(Dialog& d, int index)
{
    if (index < 1 || index > int(d.filters.size()))
        index = d.filters.empty() ? 0 : 1;
    d.spec->filterIndex = index;
    d.pattern = index ? d.filters[size_t(index - 1)].second : "*";
    list(d);
}

void redraw(const Dialog& d) { os::winInvalidateRect(d.win, nullptr, false); }

void select(Dialog& d, int index)
{
    if (d.entries.empty())
        return;
    // Clamping lets the arrow keys pass an index one beyond either end.
    d.selected = std::clamp(index, 0, int(d.entries.size()) - 1);
    if (d.selected < d.top)
        d.top = d.selected;
    // Scrolls just far enough: with top 0 and 11 rows, choosing entry 11 makes top 1.
    if (d.selected >= d.top + listRows)
        d.top = d.selected - listRows + 1;
    // Choosing a folder leaves the name field as it is.
    if (!d.entries[size_t(d.selected)].folder)
        d.name = d.entries[size_t(d.selected)].name;
    redraw(d);
}

void openFolder(Dialog& d, const fs::path& folder)
{
    std::error_code ec;
    // Resolves ".." and links, so the folder shown does not grow with each step up; when that
    // fails the path is used as given.
    fs::path canonical = fs::weakly_canonical(folder, ec);
    d.folder = (ec ? folder : canonical).string();
    d.name.clear();
    list(d);
    redraw(d);
}

// The name typed (or chosen) taken as a choice; the dialog stays open when it is not one yet.
void accept(Dialog& d)
{
    std::string n = d.name;
    // A chosen folder counts only while the name field is empty; a typed name goes first.
    if (n.empty() && d.selected >= 0 && d.entries[size_t(d.selected)].folder)
        n = d.entries[size_t(d.selected)].name;
    if (n.empty())
        return;
    // Tested before any path is built, so a name holding "*" or "?" is always a filter and never a
    // file.
    if (n.find_first_of("*?") != std::string::npos) {
        // A pattern: the filter with that pattern, else the pattern itself.
        if (int i = DLGfilterIndexOf(d.filters, n))
            setFilter(d, i);
        else {
            d.pattern = n;
            list(d);
        }
        d.name.clear();
        redraw(d);
        return;
    }
    // With the folder "/home/x", "a.txt" becomes "/home/x/a.txt"; an absolute path is taken as
    // typed.
    fs::path p = fs::path(n).is_absolute() ? fs::path(n) : fs::path(d.folder) / n;
    std::error_code ec;
    // Must come before the extension is added, or typing the folder name "docs" would look for a
    // file such as "docs.txt" instead of opening the folder.
    if (fs::is_directory(p, ec)) {
        openFolder(d, p);
        return;
    }
    // With the extension "txt", "report" becomes "report.txt" while "report.old" stays. Done
    // before the existence test, so the tests and messages below concern the final name.
    if (!d.extension.empty() && !p.has_extension())
        p += "." + d.extension;
    const bool exists = fs::exists(p, ec);
    // Without DLGmustExist a missing file is accepted here, and the caller has to deal with it.
    if (!d.spec->save && (d.spec->flags & DLGmustExist) && !exists) {
        message(filled(notFoundText, p.string(), "The file $ was not found."), 0);
        return;
    }
    if (d.spec->save && exists) {
        // Nothing is deleted here: a file that cannot be written is reported, and one that can is
        // replaced by the caller only once the user agreed.
        const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        const bool readOnly = (fs::status(p, ec).permissions() & writable) == fs::perms::none;
        // Both tests are needed: access also grants writing to a superuser on a file without write
        // bits, while the bits alone do not say whether this user may write.
        if (readOnly || ::access(p.c_str(), W_OK) != 0) {
            message(filled(cannotWriteText, p.string(), "The file $ cannot be replaced."), 0);
            return;
        }
        // Answering no returns with done still false, so the dialog stays open for another name.
        if ((d.spec->flags & DLGoverwritePrompt) &&
            !message(filled(replaceText, p.string(), "The file $ exists already. Replace it?"), 1))
            return;
    }
    // The only place where the caller's file name changes; after a cancel it is as it was.
    d.spec->fileName = p.string();
    d.chosen = d.done = true;
}

int32_t textWidth(const std::string& s)
{
    // GDItextWidth takes a 16-bit length, so a longer text is measured up to 65535 bytes.
    return s.empty() ? 0 : GDItextWidth(s.data(), uint16_t(std::min<size_t>(s.size(), 0xFFFF)), &GDIdialogFont);
}

void text(os::Dc& dc, int32_t x, int32_t y, const std::string& s, int32_t room)
{
    std::string shown = s;
    // Bytes are dropped from the front until the text fits, so the end of a long path or of a name
    // being typed stays visible.
    while (!shown.empty() && textWidth(shown) > room)
        shown.erase(0, 1);
    if (!shown.empty())
        GDIdrawText(&dc, x, y, shown.data(), uint16_t(shown.size()), 0);
}

// These rectangles, in client coordinates, serve both paint and onMouse, so what is drawn and what
// can be clicked stay together. The 4 extra units of height leave 2 above the first row and 2
// below the last.
os::Rect listRect() { return os::Rect{margin, listTop, width - margin, listTop + listRows * rowHeight + 4}; }
// Placed from the right edge: OK spans 272 to 347 and Cancel 353 to 428, leaving 6 between them.
os::Rect okRect() { return os::Rect{width - margin - 2 * buttonWidth - 6, buttonTop, width - margin - buttonWidth - 6, buttonTop + buttonHeight}; }
os::Rect cancelRect() { return os::Rect{width - margin - buttonWidth, buttonTop, width - margin, buttonTop + buttonHeight}; }
os::Rect typeRect() { return os::Rect{margin + labelWidth, typeTop, width - margin, typeTop + 20}; }

void button(os::Dc& dc, const os::Rect& r, const std::string& label, bool isDefault)
{
    qrect q{r.left, r.top, r.right - 1, r.bottom - 1};
    GDIdrawSystem3dPushButton(&dc, &q, GDIface3d, GDIcolourNumber(18), isDefault ? GDIbuttonDefault : 0);
    GDIsetTextColor(&dc, GDIcolourNumber(18));
    // Centres the label: for OK, with edges 272 and 347, a label 19 wide starts at (619 - 19) / 2
    // = 300.
    GDIdrawText(&dc, (r.left + r.right - textWidth(label)) / 2, r.top + 4, label.data(), uint16_t(label.size()), 0);
}

void paint(Dialog& d, os::Dc& dc)
{
    // Fills the whole client area, because dialogProc suppresses the separate erasing of the
    // background.
    GDIfillColour(dc, os::Rect{0, 0, width, height}, GDIcolourNumber(15));
    os::Handle font = GDIcreateFont(&GDIdialogFont, GDIdialogFont.style);
    os::Handle old = dc.selectObject(font);
    dc.setBkMode(os::BkTransparent);
    GDIsetTextColor(&dc, GDIcolourNumber(18));
    text(dc, margin, margin, d.folder, width - 2 * margin);
    const os::Rect l = listRect();
    GDIfillColour(dc, l, GDIcolourNumber(5));
    // Draws from top, ending at the last row or the last entry, whichever comes first.
    for (int i = 0; i < listRows && d.top + i < int(d.entries.size()); i++) {
        const Entry& e = d.entries[size_t(d.top + i)];
        const os::Rect row{l.left + 2, l.top + 2 + i * rowHeight, l.right - 2, l.top + 2 + (i + 1) * rowHeight};
        const bool sel = d.top + i == d.selected;
        if (sel)
            GDIfillColour(dc, row, GDIcolourNumber(13));
        GDIsetTextColor(&dc, sel ? GDIcolourNumber(14) : GDIcolourNumber(8));
        text(dc, row.left + 2, row.top + 1, e.folder ? "[" + e.name + "]" : e.name, row.width() - 4);
    }
    GDIsetTextColor(&dc, GDIcolourNumber(18));
    text(dc, margin, nameTop + 3, textOf(nameLabelText), labelWidth);
    GDIfillColour(dc, os::Rect{margin + labelWidth, nameTop, width - margin, nameTop + 20}, GDIcolourNumber(5));
    GDIsetTextColor(&dc, GDIcolourNumber(8));
    // The "_" stands for the caret; it is drawn but is not part of the name.
    text(dc, margin + labelWidth + 3, nameTop + 3, d.name + "_", width - 2 * margin - labelWidth - 6);
    GDIsetTextColor(&dc, GDIcolourNumber(18));
    text(dc, margin, typeTop + 3, textOf(typeLabelText), labelWidth);
    const os::Rect t = typeRect();
    const std::string type = d.spec->filterIndex > 0 && d.spec->filterIndex <= int(d.filters.size())
                                 ? d.filters[size_t(d.spec->filterIndex - 1)].first
                                 : d.pattern;
    text(dc, t.left + 3, t.top + 3, type, t.width() - 6);
    button(dc, okRect(), d.okText, true);
    button(dc, cancelRect(), d.cancelText, false);
    // The old font goes back before the new one is deleted, since an object must not be deleted
    // while selected.
    dc.selectObject(old);
    GDIdeleteObject(font);
}

void onKey(Dialog& d, const os::Msg& m)
{
    if (m.id == os::msg::character) {
        const auto ch = uint8_t(m.wp & 0xFF);
        // Control characters are ignored here; enter, escape and backspace act through their
        // key-down messages instead. The name stops growing at 255 bytes.
        if (ch >= 0x20 && ch != 0x7F && d.name.size() < 255) {
            d.name += char(ch);
            redraw(d);
        }
        return;
    }
    if (m.id != os::msg::keyDown)
        return;
    switch (int(m.wp)) {
    case os::vk::enter: accept(d); return;
    case os::vk::escape: d.done = true; return;
    case os::vk::back:
        if (!d.name.empty()) {
            d.name.pop_back();
            redraw(d);
        }
        return;
    case os::vk::down: select(d, d.selected + 1); return;
    // With nothing chosen, up picks the first entry; down does the same because -1 + 1 is 0.
    case os::vk::up: select(d, d.selected < 0 ? 0 : d.selected - 1); return;
    default: return;
    }
}

void onMouse(Dialog& d, const os::Msg& m)
{
    const os::Point p = os::pointFromLong(m.lp);
    if (m.id != os::msg::lButtonDown && m.id != os::msg::lButtonDblClk)
        return;
    const os::Rect l = listRect();
    if (l.contains(p.x, p.y)) {
        // Undoes the row placement used in paint: y 70 gives (70 - 34 - 2) / 16 = 2, the third
        // visible row. The test below drops clicks under the last entry.
        const int row = d.top + (p.y - l.top - 2) / rowHeight;
        if (row >= 0 && row < int(d.entries.size())) {
            select(d, row);
            if (m.id == os::msg::lButtonDblClk) {
                // For a folder the name is put into the field, so accept opens it even when
                // another name was typed. For a file select has done this already.
                d.name = d.entries[size_t(row)].folder ? d.entries[size_t(row)].name : d.name;
                accept(d);
            }
        }
    } else if (okRect().contains(p.x, p.y)) {
        accept(d);
    } else if (cancelRect().contains(p.x, p.y)) {
        d.done = true;
    } else if (typeRect().contains(p.x, p.y) && !d.filters.empty()) {
        // Goes round: with three filters, 2 leads to 3, and 3 leads to 3 % 3 + 1 = 1.
        setFilter(d, d.spec->filterIndex % int(d.filters.size()) + 1);  // the next filter
        redraw(d);
    }
}

intptr_t dialogProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    Dialog* d = current;
    // While the window is being created d->win is still 0, so messages arriving then take the
    // default handling.
    if (!d || d->win != win)
        return os::winDefProc(win, id, wp, lp);
    switch (id) {
    case os::msg::paint: {
        os::PaintInfo info;
        if (os::Dc* dc = os::paintBegin(win, info)) {
            paint(*d, *dc);
            os::paintEnd(win, info);
        }
        return 0;
    }
    // Claims the background as erased, which avoids flicker; paint covers all of it.
    case os::msg::eraseBkgnd: return 1;
    // Only ends the loop. DLGrunFileWindow destroys the window afterwards, so it must not be
    // destroyed here.
    case os::msg::close: d->done = true; return 0;
    default: return os::winDefProc(win, id, wp, lp);
    }
}

std::function<bool(DLGfileDialogSpec&)>& scripted()
{
    static std::function<bool(DLGfileDialogSpec&)> answerer;
    return answerer;
}

}  // namespace

// Splits a filter into pairs of label and pattern. "Text|*.txt|All|*" gives two pairs; a ready
// filter has zero bytes instead of "|" and ends at two in a row. A last part without a separator
// still counts, but a label left without a pattern is dropped.
DLGfilters DLGfilterPairs(const std::string& filter, bool ready)
{
    std::vector<std::string> parts;
    std::string part;
    const char sep = ready ? '\0' : '|';
    for (size_t i = 0; i < filter.size(); i++) {
        if (filter[i] == sep) {
            parts.push_back(part);
            part.clear();
            if (ready && i + 1 < filter.size() && filter[i + 1] == '\0')
                break;  // the second NUL ends a ready filter
        } else {
            part += filter[i];
        }
    }
    if (!part.empty())
        parts.push_back(part);
    DLGfilters out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

// Counts from 1, so that 0 can mean not found, as accept relies on. The whole pattern is compared
// without regard to case: "*.txt" does not find a filter "*.txt;*.doc".
int DLGfilterIndexOf(const DLGfilters& filters, const std::string& pattern)
{
    for (size_t i = 0; i < filters.size(); i++)
        if (lower(filters[i].second) == lower(pattern))
            return int(i) + 1;
    return 0;
}

// Tries the patterns between semicolons in turn, without regard to case and with leading spaces
// dropped: "*.txt; *.DOC" matches "a.doc". Empty parts match nothing, so an empty list refuses
// every name.
bool DLGpatternMatches(const std::string& patterns, const std::string& name)
{
    const std::string n = lower(name);
    size_t start = 0;
    for (;;) {
        size_t end = patterns.find(';', start);
        std::string p = lower(patterns.substr(start, end == std::string::npos ? std::string::npos : end - start));
        while (!p.empty() && p.front() == ' ')
            p.erase(0, 1);
        if (!p.empty() && os::nameMatchesPattern(p, n))
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

os::Rect DLGcentreInWorkArea(const os::Rect& w, const os::Rect& work)
{
    // A window as large as the work area or larger in either direction keeps its place. Otherwise
    // one of 440 by 350 in a work area of 1920 by 1080 at 0,0 goes to left 740, top 365.
    if (w.width() >= work.width() || w.height() >= work.height())
        return w;
    const int32_t left = work.left + (work.width() - w.width()) / 2, top = work.top + (work.height() - w.height()) / 2;
    return os::Rect{left, top, left + w.width(), top + w.height()};
}

os::Win DLGfileWindow() { return current ? current->win : 0; }

bool DLGrunFileWindow(DLGfileDialogSpec& spec)
{
    if (current)
        return false;  // one file dialog at a time
    Dialog d;
    d.spec = &spec;
    // A filter in the record is in the ready form with zero bytes; one from a text number uses
    // "|".
    d.filters = spec.filter.empty() ? DLGfilterPairs(textOf(spec.filterText), false) : DLGfilterPairs(spec.filter, true);
    d.extension = textOf(spec.extensionText);
    std::error_code ec;
    fs::path start = spec.fileName.empty() ? fs::current_path(ec) : fs::path(spec.fileName);
    // A folder given as the file name opens with an empty name field. Otherwise "/home/x/a.txt"
    // opens "/home/x" with "a.txt" filled in, and a bare name opens in the current folder.
    if (fs::is_directory(start, ec)) {
        d.folder = start.string();
    } else {
        d.folder = start.has_parent_path() ? start.parent_path().string() : fs::current_path(ec).string();
        d.name = start.filename().string();
    }
    // Also fills the list, so it must follow the choice of the folder.
    setFilter(d, spec.filterIndex);

    os::ClassInfo existing;
    // The class stays registered after a run, so only the first dialog registers it.
    if (!os::classFind(dialogClass, existing)) {
        os::ClassInfo info;
        info.name = dialogClass;
        info.style = os::cs::dblClks;
        info.proc = dialogProc;
        os::classRegister(info);
    }
    const uint32_t style = os::ws::popup | os::ws::caption | os::ws::sysMenu;
    // The outer size is worked out from the client size, because the layout and the click
    // rectangles assume a client area of exactly width by height.
    const os::Rect outer = os::winRectForClient(os::Rect{0, 0, width, height}, style, 0);
    const os::Rect placed = DLGcentreInWorkArea(outer, os::displayWorkArea());
    os::CreateInfo ci;
    ci.className = dialogClass;
    ci.text = spec.title.empty() ? textOf(spec.titleText) : spec.title;
    ci.style = style;
    ci.exStyle = os::wsx::topmost;
    ci.parent = APPshell().frame && os::winIsWindow(APPshell().frame) ? APPshell().frame : 0;
    ci.x = placed.left;
    ci.y = placed.top;
    ci.width = outer.width();
    ci.height = outer.height();
    current = &d;
    DLGsetOkCancelTexts(d);
    d.win = os::winCreate(ci);
    if (!d.win) {
        // current must not keep pointing at this stack object; left set, it would also refuse
        // every later dialog.
        current = nullptr;
        return false;
    }
    os::winShow(d.win, os::show::show);
    os::focusSet(d.win);
    os::winUpdate(d.win);
    WNDmodalLoop(
        d.win, d.done, [&](const os::Msg& m) { onKey(d, m); }, [&](const os::Msg& m) { onMouse(d, m); });
    os::winDestroy(d.win);
    // Cleared only after the window is gone, so messages sent during its destruction still find
    // their state.
    current = nullptr;
    DLGflushMouseUps();
    return d.chosen;
}

// The dialog acts when a button is pressed, so the release can come after its window has gone. It
// is taken from the queue here, before it can reach a window that lay beneath.
void DLGflushMouseUps()
{
    // The release may still be on its way from the display when the dialog goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(mouseUpGraceMs));
    os::Msg up;
    while (os::msgPeek(up, 0, os::msg::lButtonUp, os::msg::lButtonUp) ||
           os::msgPeek(up, 0, os::msg::rButtonUp, os::msg::rButtonUp) ||
           os::msgPeek(up, 0, os::msg::mButtonUp, os::msg::mButtonUp)) {
    }
}

// An empty function removes the answerer, and DLGfileDialog goes back to the window.
void DLGsetAnswerer(std::function<bool(DLGfileDialogSpec& spec)> answerer) { scripted() = std::move(answerer); }

bool DLGfileDialog(DLGfileDialogSpec& spec)
{
    // Comes before the display tests, so an answerer also works in server mode or without an x11
    // display.
    if (scripted())
        return scripted()(spec);
    if (APPserverMode() || os::displayDriverName() != "x11")
        return false;  // nobody to answer it
    return DLGrunFileWindow(spec);
}
