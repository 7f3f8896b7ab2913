// The export, import, import format and picker windows: see transferwindows.h.
#include "ide/datatools/transferwindows.h"

#include <string>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include <cmath>

#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "platform/gdicolours.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "core/ticks.h"
#include "platform/wndcomponents.h"
#include "ide/datatools/transfercommands.h"
#include "ide/datatools/transferdesign.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/headedlist.h"
#include "listfields/listbase.h"
#include "platform/xwnd.h"
#include "print/chardest.h"
#include "print/job.h"
#include "windows/dialogfields.h"
#include "windows/filechoice.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"
#include "windows/winnums.h"

namespace {

// Texts of the windows.
constexpr int txtExportTitle = 17010, txtExportNoLibrary = 17014, txtImportTitle = 18010, txtImportNoLibrary = 18011;
constexpr int txtPickWindowClass = 17002, txtPickFileClass = 17001, txtPickLibrary = 17011;
constexpr int txtExportColumnTitles = 17012, txtImportColumnTitles = 18012, txtColumnWidths = 17013,
              txtImportColumnWidths = 18013;
constexpr int txtExportFileTitle = 13084;
// The settings of the windows' places.
constexpr int cfgExportPlace = 24, cfgImportPlace = 25;
// The lists grow with the window.
constexpr uint32_t floatStretch = 2;

// The text is converted in a local copy, because convertCharset works in place and the argument is
// const. The length is read after the conversion, so it belongs to the converted bytes.
std::string textOf(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(t.cstring(STRtagInternal), size_t(t.length()));
}


// A str255 holds at most 255 bytes, so longer text is cut: 300 bytes keep their first 255. The cut
// counts bytes, not characters.
str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size() > 255 ? 255 : s.size()), STRtagInternal);
    return t;
}

// Replaces the first '$' of the text with the name: "A $ B" and "x" give "A x B". The name goes in
// as it is, so a '$' inside it stays, and a text without '$' comes back unchanged.
std::string withName(int text, const std::string& name)
{
    std::string t = REStext(text);
    if (const size_t at = t.find('$'); at != std::string::npos)
        t.replace(at, 1, name);
    return t;
}

// A null field is ignored, so the result of a lookup by number can be passed without a test.
void setText(fldbasic* f, const std::string& text)
{
    if (f) {
        FLDsetText(f, STRtagInternal, text.data(), int32_t(text.size()), true);
        f->invalidateRect(nullptr);
    }
}

// Strips spaces at both ends, but no tabs or other blanks. A null field and a failed read both
// give an empty string, which a caller can't tell from a field left blank.
std::string fieldText(fldbasic* f)
{
    str255 t;
    if (!f || !FLDgetText(f, t))
        return std::string();
    std::string s = textOf(t);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    return s;
}

// A null pointer or a field of another class fails the cast and reads as not ticked, so callers
// need no test of their own.
bool isChecked(fldbasic* f)
{
    auto* c = dynamic_cast<fldcheck*>(f);
    return c && c->isTicked();
}

void setChecked(fldbasic* f, bool on)
{
    if (auto* c = dynamic_cast<fldcheck*>(f)) {
        c->setTicked(on);
        c->invalidateRect(nullptr);
    }
}

// Codes below 100, 0 for success among them, are dropped without a message. That lets callers pass
// a result straight in, as the import and export runs do with their last code.
void showError(int error)
{
    if (error >= 100)
        ERRreportNoLocation(false, error);
}

// The format names: texts 10001 onward up to the first empty one.
std::vector<std::string> formatNames()
{
    std::vector<std::string> out;
    for (int n = XFRtextFormats;; ++n) {
        std::string name = REStext(n);
        if (name.empty())
            break;
        out.push_back(name);
    }
    return out;
}

fldlist* makeList(fldbasic* parent, int32_t number)
{
    auto* list = WNDmakeInPlaceOf<fldlist>(parent, number, qrect{4, 4, 200, 100}, FLDstyleVisible | FLDstyleVScroll);
    return list;
}

fldhlist* makeHeadedList(fldbasic* parent, int32_t number, int titlesText, int widthsText)
{
    // The columns, titles and widths are set on the object before createWindow. The float comes
    // last because it works on the field's window.
    FLDCREATE rec;
    rec.initFromParent(parent, nullptr);
    rec.number = number;
    rec.rect = WNDretireStandIn(parent, number, qrect{4, 4, 200, 100});
    rec.style |= FLDstyleVisible | FLDstyleVScroll;
    auto* list = new fldhlist(&rec);
    list->setDefaults();
    const std::string titles = REStext(titlesText);
    // One column more than there are commas: "A,B,C" has two commas and gives three columns. An
    // empty text still gives one column.
    list->setColumnCount(int32_t(std::count(titles.begin(), titles.end(), ',') + 1));
    list->setTitles(titles);
    list->setWidths(REStext(widthsText));
    list->createWindow(rec);
    WNDsetFloat(list->fieldWindow, floatStretch);
    return list;
}

// Gives null when no window has the id, when it is already marked closed, or when its root field
// is not a W. Windows are found through xwnd::id, so a window can be found from the moment its
// opener has set that id.
template <class W>
W* openOf(int32_t id)
{
    xwnd* o = XWNDfindById(id);
    return o && !o->closed ? dynamic_cast<W*>(o->rootField) : nullptr;
}

void closeWindowOf(fldwindow* root)
{
    if (root && root->windowObject)
        XWNDclose(root->windowObject, 1, 0);
}

// Where a window opens: its kept place, else the middle of the work area.
void place(xwnd* o, int group)
{
    CFGrect saved;
    CFGgetRect(group, saved);
    // A kept rectangle counts when it has both width and height. One of 100,100,100,400 has no
    // width, so the window is centred instead.
    if (saved.right > saved.left && saved.bottom > saved.top) {
        const qrect r{saved.left, saved.top, saved.right, saved.bottom};
        XWNDsetRect(o, &r);
    } else {
        WNDcenterOnWorkArea(o);
    }
}

void show(xwnd* o, fldbasic* root)
{
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(root, true, true, true);
}

// The records are static because the caller gets a pointer that must outlive this call. There is
// one slot per window kind, and a kind that is none of the first three lands in slot 3, the
// picker's.
const FLDCREATE* windowRecord(int32_t kind)
{
    static FLDCREATE records[4];
    const int at = kind == XFRexportWindowId ? 0 : kind == XFRimportWindowId ? 1 : kind == XFRformatWindowId ? 2 : 3;
    records[at].kind = kind;
    return &records[at];
}

// The check boxes and radio buttons of the windows draw their box (the template's buttons show
// only their label) and put the label after it.
class boxCheck : public fldcheck {
public:
    using fldcheck::fldcheck;
    void drawIcon(os::Dc* dc, qrect& r, bool, FLDtextSpec& spec) override
    {
        // Centres the box vertically; the bottom row belongs to the rectangle, hence the + 1. With
        // top 10, bottom 29 and a box size of, say, 12, there are 20 rows and the box starts at 10
        // + (20 - 12) / 2 = 14.
        const int32_t top = r.top + (r.bottom - r.top + 1 - CHECKboxSize) / 2;
        if (dc)
            CHECKdrawBox(dc, qrect{r.left + 1, top, r.left + CHECKboxSize, top + CHECKboxSize - 1}, isTicked(),
                         pressed(), FLDisDisabled(this));
        // The left edge moves past the box even when dc is null and nothing was painted, so the
        // label gets the same place with and without drawing.
        r.left += CHECKboxSize + CHECKlabelGap + 1;
        spec.property &= ~3u;
    }
};

class boxRadio : public fldradio {
public:
    using fldradio::fldradio;
    void drawIcon(os::Dc* dc, qrect& r, bool, FLDtextSpec& spec) override
    {
        // The circle is one pixel smaller than the check box size, but the label offset below uses
        // the full size, so labels of check boxes and radio buttons line up.
        const int32_t size = CHECKboxSize - 1, top = r.top + (r.bottom - r.top + 1 - size) / 2, left = r.left + 1;
        if (dc) {
            const bool grey = FLDisDisabled(this);
            const double radius = size / 2.0;
            for (int32_t y = 0; y < size; ++y)
                for (int32_t x = 0; x < size; ++x) {
                    // Distances are measured from the pixel's middle (+ 0.5), which keeps the
                    // circle symmetric. With size 12 the radius is 6: pixel (0,0) lies about 7.8
                    // from the centre and is skipped, while (0,5) lies about 5.5 away and belongs
                    // to the rim.
                    const double dx = x + 0.5 - radius, dy = y + 0.5 - radius, d = std::sqrt(dx * dx + dy * dy);
                    if (d > radius)
                        continue;
                    // Splits the circle along its diagonal: the rim's upper left half takes the
                    // shadow colours and the lower right half the light ones, which makes it look
                    // sunken. From outside in, the first 1.2 pixels are the outer ring, the next
                    // 1.0 the inner ring, and the rest is filled. With radius 6 the limits are 4.8
                    // and 3.8.
                    const bool upper = dx + dy < 0;
                    const uint32_t colour = d > radius - 1.2 ? (upper ? CHECKshadowColour : CHECKlightColour)
                                            : d > radius - 2.2 ? (upper ? CHECKdarkShadowColour : CHECKinnerLightColour)
                                            : grey            ? CHECKfaceColour
                                                              : CHECKwindowColour;
                    GDIfillColour(*dc, os::Rect{left + x, top + y, left + x + 1, top + y + 1}, colour);
                }
            if (isTicked()) {
                // The dot is two overlapping rectangles, 4 by 3 and 2 by 5 pixels. Together they
                // give rows 2, 4, 4, 4 and 2 pixels wide, a rounded spot.
                const int32_t c = left + size / 2, m = top + size / 2;
                const uint32_t dot = grey ? CHECKgreyColour : CHECKdotColour;
                GDIfillColour(*dc, os::Rect{c - 2, m - 1, c + 2, m + 2}, dot);
                GDIfillColour(*dc, os::Rect{c - 1, m - 2, c + 1, m + 3}, dot);
            }
        }
        r.left += CHECKboxSize + CHECKlabelGap + 1;
        spec.property &= ~3u;
    }
};

// A button of the template in the place of its own kind with a box: the same number, place,
// caption and group start.
template <class F>
void boxed(fldbasic* root, int32_t number)
{
    fldbasic* standIn = WNDfieldByNumber(root, number);
    if (!standIn)
        return;
    const std::string caption = fieldText(standIn);
    const bool groupStart = (standIn->settingFlags & FLDtStartsGroup) != 0;
    FLDCREATE rec;
    rec.initFromParent(root, nullptr);
    rec.number = number;
    rec.rect = WNDretireStandIn(root, number, qrect{0, 0, 100, 13});
    rec.style |= FLDstyleVisible;
    auto* f = new F(&rec, 0, 0);
    // The defaults come first, so that they can't overwrite the group flag set after them.
    f->setDefaults();
    if (groupStart)
        f->settingFlags |= FLDtStartsGroup;
    FLDsetText(f, STRtagInternal, caption.data(), int32_t(caption.size()), false);
    f->createWindow(rec);
}

// ---- the export and import windows

class transferWindow : public fldDialogWindow {
public:
    // Makes no fields yet. build() does that, and has to run after WNDopenDialog has given the
    // window its xwnd. The library may be null, in which case the window gets the title without a
    // library name.
    transferWindow(int32_t id, tqappfile* library) : fldDialogWindow(windowRecord(id)), id(id), library(library)
    {
        ctx.init(library);
    }
    ~transferWindow() override
    {
        // The reader reads from source, so it has to go before the file is closed. Members are
        // destroyed after this body has run, so without the reset the file would be closed under a
        // living reader.
        reader.reset();
        if (source.isOpen())
            source.close();
    }

    bool isExport() const { return id == XFRexportWindowId; }
    int32_t commandBase() const { return isExport() ? XFRexportCommands : XFRimportCommands; }

    void build()
    {
        WNDreplaceStandIn<flded>(this, XFRfieldMainFile);
        WNDreplaceStandIn<flded>(this, XFRfieldColumn);
        if (isExport()) {
            boxed<boxCheck>(this, XFRfieldFlagA);
            boxed<boxCheck>(this, XFRfieldKey);
        } else {
            boxed<boxRadio>(this, XFRfieldInsert);
            boxed<boxRadio>(this, XFRfieldUpdate);
        }
        // The format list exists in the export window alone. In the import window formats stays
        // null, which is why later uses test it.
        if (isExport()) {
            formats = makeList(this, XFRfieldFormats);
            for (const std::string& name : formatNames())
                formats->insertLine(formats->getLineCount() + 1, name);
        }
        columns = isExport() ? makeHeadedList(this, XFRfieldColumns, txtExportColumnTitles, txtColumnWidths)
                             : makeHeadedList(this, XFRfieldColumns, txtImportColumnTitles, txtImportColumnWidths);
        retitle();
        xfrcolumns& set = *XFRdesignColumns();
        // A format outside the list, such as 0, leaves the list without a chosen line.
        if (formats && set.format >= 1 && set.format <= formats->getLineCount())
            formats->setCurrentLine(set.format, true);
        if (isExport()) {
            setChecked(field(XFRfieldFlagA), set.flagA != 0);
        } else {
            // flagB holds the import choice: 1 for update, 0 for insert. The two buttons are set
            // to opposite states from it, and ok() later turns it into mode 2 or 1.
            setChecked(field(XFRfieldUpdate), set.flagB != 0);
            setChecked(field(XFRfieldInsert), set.flagB == 0);
            setText(field(XFRfieldImportFile), importFile);
            // The format names start at XFRtextFormats for format 1, hence the - 1: format 3 reads
            // the text XFRtextFormats + 2.
            setText(field(XFRfieldFormatName), REStext(XFRtextFormats - 1 + set.format));
        }
        columnsChanged();
        FLDsetFocusField(columns);
    }

    fldbasic* field(int32_t number) { return WNDfieldByNumber(this, number); }

    void retitle()
    {
        // Called by build() and again when another library is chosen, so the title and ctx change
        // together. The title is skipped while there is no window object.
        const std::string name = XFRlibraryName(library);
        const std::string title = library ? withName(isExport() ? txtExportTitle : txtImportTitle, name)
                                          : REStext(isExport() ? txtExportNoLibrary : txtImportNoLibrary);
        if (windowObject)
            XWNDsetTitle(windowObject, internal(title));
        ctx.init(library);
    }

    // The set changed: the main file's name, the column list refilled, its first line chosen.
    void columnsChanged(int32_t select = 1)
    {
        // The lines are refilled before one is selected, since clearing the list loses its current
        // line. Selecting with keep false drops what the picker field holds: it belonged to the
        // old set, and taking it over would write it into the new one.
        xfrcolumns& set = *XFRdesignColumns();
        setText(field(XFRfieldMainFile), XFRcolumnName(set.mainFile));
        fillColumns();
        selectColumn(select, false);
        updateCommands();
    }

    void fillColumns()
    {
        // Inserts a line for each column number up to XFRmaxColumns, empty columns included, so
        // that a line number is also a column number. A caller has to select a column again
        // afterwards.
        const xfrcolumns& set = *XFRdesignColumns();
        columns->clearLines();
        for (int c = 1; c <= XFRmaxColumns; ++c)
            columns->insertLine(c, isExport() ? XFRexportLine(set, c) : XFRimportLine(set, c));
        columns->invalidateRect(nullptr);
    }

    void redrawColumn(int index)
    {
        // An index of 0 stands for no column and is ignored, which lets setKey pass the old and
        // the new key without testing them.
        if (index < 1 || index > XFRmaxColumns)
            return;
        const xfrcolumns& set = *XFRdesignColumns();
        columns->deleteLine(index);
        columns->insertLine(index, isExport() ? XFRexportLine(set, index) : XFRimportLine(set, index));
        // Deleting and inserting a line can disturb the list's current line, so the selection is
        // put back. It need not be the line that was rebuilt.
        if (selected)
            columns->setCurrentLine(selected, true);
        columns->invalidateRect(nullptr);
    }

    // A new selected column: the picker's name goes into the one that was selected first (keep),
    // then the new one is shown in the picker and the key box.
    bool selectColumn(int32_t index, bool keep)
    {
        // A refused name stops the change before anything is touched: selected and the picker
        // field still belong to the old column.
        if (keep && !takeColumnName())
            return false;
        xfrcolumns& set = *XFRdesignColumns();
        // The key box belongs to the column being left, so its state is stored before selected
        // changes. Clearing happens when that column was the key: with key 2 and column 5 left
        // unticked, the key stays 2. A tick on an empty column is not stored.
        if (keep && isExport() && selected > 0) {
            const bool key = isChecked(field(XFRfieldKey));
            if (key && !set.columns[selected].isNull())
                setKey(selected);
            else if (!key && set.keyColumn == selected)
                setKey(0);
        }
        // An index out of range becomes 0, no selection. The picker field is then emptied and the
        // key box unticked.
        selected = index >= 1 && index <= XFRmaxColumns ? index : 0;
        if (selected) {
            columns->setCurrentLine(selected, true);
            columns->scrollToLine(selected, false);
        }
        setText(field(XFRfieldColumn), selected ? XFRcolumnName(set.columns[selected]) : std::string());
        // The name is read back from the field instead of being kept as it was set. Later
        // comparisons read the field the same way, so trimming or conversion can't make an
        // untouched field look edited.
        shownColumn = fieldText(field(XFRfieldColumn));
        setChecked(field(XFRfieldKey), selected && set.keyColumn == selected);
        return true;
    }

    void setKey(int index)
    {
        xfrcolumns& set = *XFRdesignColumns();
        const int old = set.keyColumn;
        set.keyColumn = int16_t(index);
        redrawColumn(old);
        redrawColumn(index);
    }

    // The name in the picker into the selected column; false (a message shown) when it names no
    // column.
    bool takeColumnName()
    {
        // Callers run this before they leave, use or replace the selected column. Without a
        // selection, or with the name unchanged since it was shown, there is nothing to store and
        // the answer is true.
        const std::string name = fieldText(field(XFRfieldColumn));
        if (!selected || name == shownColumn)
            return true;
        xfrcolumns& set = *XFRdesignColumns();
        if (int e = XFRsetColumnName(set, library, selected, name)) {
            MSGokText(e, true);
            // The last accepted name goes back into the field, so the next call finds it unchanged
            // and succeeds. The user is told once and not held in the field.
            setText(field(XFRfieldColumn), shownColumn);
            return false;
        }
        shownColumn = name;
        // While the set has no main file, the first named column supplies it: its reference is
        // copied and the number set to 0. A main file already chosen is left alone.
        if (set.mainFile.isNull() && !set.columns[selected].isNull()) {
            FVALREF file = set.columns[selected];
            file.setNumber(0);
            set.mainFile = file;
            setText(field(XFRfieldMainFile), XFRcolumnName(set.mainFile));
            shownMainFile = fieldText(field(XFRfieldMainFile));
        }
        // An empty column can't stay the key, so emptying it clears the key too. This comes before
        // the redraw, which builds the line from the set.
        if (set.keyColumn == selected && set.columns[selected].isNull())
            set.keyColumn = 0;
        redrawColumn(selected);
        return true;
    }

    bool takeMainFileName()
    {
        // The comparison is with the set itself and not with a remembered text, so a main file
        // that was filled in from a column counts as unchanged.
        const std::string name = fieldText(field(XFRfieldMainFile));
        xfrcolumns& set = *XFRdesignColumns();
        if (name == XFRcolumnName(set.mainFile))
            return true;
        if (int e = XFRsetMainFileName(set, library, name)) {
            MSGokText(e, true);
            setText(field(XFRfieldMainFile), XFRcolumnName(set.mainFile));
            return false;
        }
        return true;
    }

    // The library command is there while another library is open.
    void updateCommands()
    {
        // A choice needs at least two names, so with none or one the button is disabled. The
        // button's number is the window's own command base plus the offset.
        const size_t open = XFRpickerNames(XFRpickExportLibrary, nullptr).size();
        if (fldbasic* b = field(commandBase() + XFRcmdPickLibrary))
            FLDsetDisabled(b, open < 2);
    }

    void run(int offset)
    {
        xfrcolumns& set = *XFRdesignColumns();
        switch (offset) {
        case XFRcmdPickFileClass: pick(XFRpickFileClass); return;
        case XFRcmdPickWindowClass: pick(XFRpickWindowClass); return;
        case XFRcmdInsertColumn:
        case XFRcmdDeleteColumn: {
            if (!selected)
                return;
            // The column number stays the same across the change: the selection moves to whatever
            // column now stands at that place. keep is false there, because the picker field still
            // shows the column from before and would overwrite the new one.
            const int at = selected;
            if (offset == XFRcmdInsertColumn)
                XFRinsertColumn(set, at);
            else
                XFRdeleteColumn(set, at);
            fillColumns();
            selectColumn(at, false);
            FLDsetFocusField(field(XFRfieldColumn));
            return;
        }
        case XFRcmdClearColumns:
            XFRclearColumns(set);
            columnsChanged();
            return;
        case XFRcmdPickLibrary: pick(isExport() ? XFRpickExportLibrary : XFRpickImportLibrary); return;
        case XFRcmdKeepPlace: {
            // Stores the window's rectangle under the group that place() reads when a window of
            // this kind is next opened.
            qrect r;
            XWNDgetWindowRect(windowObject, r);
            CFGsetRect(isExport() ? cfgExportPlace : cfgImportPlace, CFGrect{r.left, r.top, r.right, r.bottom});
            return;
        }
        default: return;
        }
    }

    // Defined after pickerWindow, since it creates one and needs the whole class.
    void pick(int kind);

    // Changes the title, ctx and the library button. The columns of the design set are left as
    // they are.
    void libraryChosen(tqappfile* chosen)
    {
        library = chosen;
        retitle();
        updateCommands();
    }

    void ok()
    {
        // The main file comes first: taking a column name fills in the main file when it is still
        // null, so a main file the user typed has to be in the set by then.
        if (!takeMainFileName() || !takeColumnName())
            return;
        xfrcolumns& set = *XFRdesignColumns();
        // An export leaves the window open, so another can follow; an import closes it below.
        if (isExport()) {
            exportRecords(set);
            return;
        }
        set.flagB = isChecked(field(XFRfieldUpdate)) ? 1 : 0;
        // The modes are 0 for export, 1 for insert and 2 for update. A set that fails the check
        // for its mode leaves the window open with the reader untouched, so the user can correct
        // it and press the button again.
        const int mode = set.flagB ? 2 : 1;
        if (int e = XFRcheckColumns(set, mode)) {
            showError(e);
            return;
        }
        // The reader serves one import: it is dropped afterwards, and the window closes even when
        // the import gave an error, which is shown first.
        if (reader) {
            reader->setMode(mode, &set, 0);
            showError(XFRimportFile(*reader, false));
            reader.reset();
        }
        closeWindowOf(this);
    }

    void exportRecords(xfrcolumns& set)
    {
        set.flagA = isChecked(field(XFRfieldFlagA)) ? 1 : 0;
        // The set is checked and the channel created before the file is asked for, so the user
        // picks no file for an export that can't start.
        if (int e = XFRcheckColumns(set, 0)) {
            showError(e);
            return;
        }
        std::unique_ptr<xfrchannel> writer;
        if (int e = XFRcreateChannel(set.format, library, writer)) {
            showError(e);
            return;
        }
        writer->setMode(0, &set, 0);
        std::string name;
        if (DLGsaveFile(txtExportFileTitle, filterOf(set.format), extensionOf(set.format), name) != WINfileChosen)
            return;
        // The export file of the file commands is borrowed for the run and given back unprepared
        // with its name as it was.
        PRIsettings& settings = PRIfileSettings();
        const str255 before = settings.textFile;
        PRDunprepare(PRIdestTextFile);
        settings.textFile.set(name.c_str(), STRtagOs);
        int e = PRDprepare(PRIdestTextFile);
        qfile file;
        // Preparing can succeed and still give no file. The code to report then comes from
        // PRIcheckDestination.
        if (e == 0 && !PRIdestinationFile(PRIdestTextFile, file))
            e = PRIcheckDestination(PRIdestTextFile);
        if (e == 0)
            e = writer->setDestination(PRIdestTextFile, file, false, 0);
        if (e == 0)
            e = XFRexportFile(*writer, nullptr, false);
        // The writer was given the destination's file, so it goes before the destination is
        // unprepared. The lines from here on run after a failure too, and the error is shown last,
        // when the borrowed settings are already back.
        writer.reset();
        PRDunprepare(PRIdestTextFile);
        settings.textFile = before;
        showError(e);
    }

    // Formats 1 and 4 have a filter of their own; the others share the text one. extensionOf()
    // makes the same split, and the two have to change together, or the dialog would offer one
    // kind of file and add the extension of another.
    static int filterOf(int format)
    {
        switch (format) {
        case 1: return WINtextImportKind1Filter;
        case 4: return WINtextImportKind4Filter;
        default: return WINtextImportTextFilter;
        }
    }
    static int extensionOf(int format)
    {
        switch (format) {
        case 1: return WINtextImportKind1Extension;
        case 4: return WINtextImportKind4Extension;
        default: return WINtextImportTextExtension;
        }
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        const int32_t number = child ? child->number : 0;
        xfrcolumns& set = *XFRdesignColumns();
        if (event.code == FLDevForward && !event.followUp) {
            // A refused name ends the event here, so the base class never gets to act on it.
            if (number == XFRfieldMainFile && !takeMainFileName()) {
                result = &EVTemptyEvent;
                return;
            }
            if (number == XFRfieldColumn && !takeColumnName()) {
                result = &EVTemptyEvent;
                return;
            }
        }
        if (event.code == FLDevClick || event.code == FLDevDoubleClick) {
            if (child == formats && formats) {
                // The choice goes straight into the shared set and the lines are built again for
                // it. Refilling loses the current line, so the same column is selected again.
                if (const int32_t line = formats->getCurrentLine(); line > 0)
                    set.format = line;
                fillColumns();
                selectColumn(selected, false);
            } else if (child == columns) {
                selectColumn(columns->getCurrentLine(), true);
                // In the export window a double click also makes the column the key. It is tested
                // after the selection, so it applies to the column now selected, and an empty
                // column is passed over.
                if (event.code == FLDevDoubleClick && isExport() && selected &&
                    !set.columns[selected].isNull()) {
                    setChecked(field(XFRfieldKey), true);
                    setKey(selected);
                }
            } else if (number == XFRfieldFlagA && isExport()) {
                set.flagA = isChecked(child) ? 1 : 0;
            } else if (number == XFRfieldKey && isExport()) {
                // The typed name is taken first, because whether the column may be the key depends
                // on it being filled.
                if (takeColumnName() && selected) {
                    if (isChecked(child) && !set.columns[selected].isNull())
                        setKey(selected);
                    else if (set.keyColumn == selected)
                        setKey(0);
                    // The box is set from the key the set now has, so a tick on an empty column
                    // disappears again.
                    setChecked(child, set.keyColumn == selected);
                }
            } else if ((number == XFRfieldInsert || number == XFRfieldUpdate) && !isExport()) {
                set.flagB = number == XFRfieldUpdate ? 1 : 0;
            } else if (number > commandBase() && number <= commandBase() + XFRcmdKeepPlace) {
                // The offsets run from 1 to XFRcmdKeepPlace. A new command with a higher offset
                // would not get here unless the bound in the test is raised.
                run(number - commandBase());
            } else if (number == WNDitemDefaultButton) {
                ok();
            } else if (number == WNDitemCancelButton) {
                closeWindowOf(this);
            } else {
                // Other clicks go to the base class. The return keeps the result it gave from
                // being overwritten below.
                fldDialogWindow::handleChildEvent(child, event, result);
                return;
            }
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevOk) {
            ok();
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClose || event.code == FLDevCancel) {
            closeWindowOf(this);
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    const int32_t id;
    // Not owned, and null when there is no current library.
    tqappfile* library;
    RECREF ctx;
    fldlist* formats = nullptr;
    fldhlist* columns = nullptr;
    // The column shown in the picker field and the key box, counted from 1; 0 means none.
    int32_t selected = 0;
    // shownColumn is the picker field's text as last shown or accepted; a different text means an
    // edit that is still to be taken.
    std::string shownColumn, shownMainFile;
    std::string importFile;
    // Filled in before build() for an import and null in an export window. It is also null after
    // the import has run.
    std::unique_ptr<xfrchannel> reader;
    qfile source;  // the import file the reader reads; closed with the window
};

// ---- the picker

class pickerWindow : public fldDialogWindow {
public:
    // Keeps the owner's id and not a pointer: the owner may be closed while the picker is open,
    // and ownerWindow() looks it up afresh each time.
    pickerWindow(transferWindow& owner, int kind)
        : fldDialogWindow(windowRecord(XFRpickerWindowId)), ownerId(owner.id), kind(kind)
    {
    }

    void build()
    {
        list = makeList(this, XFRfieldPickList);
        transferWindow* owner = ownerWindow();
        // names stays in step with the list: line n shows names[n - 1], which is how choose()
        // finds the name.
        names = XFRpickerNames(kind, owner ? owner->library : nullptr);
        for (const std::string& name : names)
            list->insertLine(list->getLineCount() + 1, name);
        if (list->getLineCount() > 0)
            list->setCurrentLine(1, true);
        const int title = kind == XFRpickWindowClass ? txtPickWindowClass
                          : kind == XFRpickFileClass ? txtPickFileClass
                                                     : txtPickLibrary;
        XWNDsetTitle(windowObject, internal(REStext(title)));
        FLDsetFocusField(list);
    }

    transferWindow* ownerWindow() { return openOf<transferWindow>(ownerId); }

    void choose()
    {
        // Without an owner or a chosen line there is nothing to do but beep, and the picker stays
        // open. The line is also checked against names before it is used as an index.
        transferWindow* owner = ownerWindow();
        const int32_t line = list ? list->getCurrentLine() : 0;
        if (!owner || line < 1 || size_t(line) > names.size()) {
            SYSbeep();
            return;
        }
        const std::string name = names[size_t(line) - 1];
        xfrcolumns& set = *XFRdesignColumns();
        if (kind == XFRpickFileClass || kind == XFRpickWindowClass) {
            const bool taken = kind == XFRpickFileClass ? XFRtakeFileClass(set, owner->library, name)
                                                        : XFRtakeWindowClass(set, owner->library, name);
            // A class that can't be taken leaves the picker open for another choice, and the owner
            // is not refreshed.
            if (!taken) {
                SYSbeep();
                return;
            }
            owner->columnsChanged();
        } else if (tqappfile* chosen = XFRlibraryNamed(name)) {
            // The library is looked up by name at this moment. If none is found, the owner stays
            // as it was and the picker closes all the same.
            owner->libraryChosen(chosen);
        }
        closeWindowOf(this);
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        const int32_t number = child ? child->number : 0;
        if ((event.code == FLDevDoubleClick && child == list) ||
            (event.code == FLDevClick && number == WNDitemDefaultButton) || event.code == FLDevOk) {
            choose();
            result = &EVTemptyEvent;
            return;
        }
        if ((event.code == FLDevClick && number == WNDitemCancelButton) || event.code == FLDevClose ||
            event.code == FLDevCancel) {
            closeWindowOf(this);
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    const int32_t ownerId;
    const int kind;
    fldlist* list = nullptr;
    std::vector<std::string> names;
};

void transferWindow::pick(int kind)
{
    // The typed name has to be in the set before a picker opens, since a choice there refills the
    // owner's fields from the set. A refused name opens no picker.
    if (!takeColumnName())
        return;
    // One picker at a time: they all share one id, by which they are found.
    if (pickerWindow* open = openOf<pickerWindow>(XFRpickerWindowId))
        closeWindowOf(open);
    auto* w = new pickerWindow(*this, kind);
    xwnd* o = WNDopenDialog(w, uint32_t(XFRpickerWindowId));
    if (!o)
        return;
    o->id = XFRpickerWindowId;
    w->build();
    // At the owner's top left corner.
    qrect own, r;
    XWNDgetWindowRect(windowObject, own);
    XWNDgetWindowRect(o, r);
    // Moves the picker without changing its size. With the owner at 200,100 and the picker at
    // 50,60,350,260, the result is 200,100,500,300.
    const qrect at{own.left, own.top, own.left + (r.right - r.left), own.top + (r.bottom - r.top)};
    XWNDsetRect(o, &at);
    show(o, w);
}

// ---- the import format window

class formatWindow : public fldDialogWindow {
public:
    formatWindow() : fldDialogWindow(windowRecord(XFRformatWindowId)) {}

    void build()
    {
        boxed<boxCheck>(this, XFRfieldAllFiles);
        list = makeList(this, XFRfieldFormats);
        for (const std::string& name : formatNames())
            list->insertLine(list->getLineCount() + 1, name);
        const int format = XFRdesignColumns()->format;
        if (format >= 1 && format <= list->getLineCount())
            list->setCurrentLine(format, true);
        FLDsetFocusField(list);
    }

    void ok()
    {
        xfrcolumns& set = *XFRdesignColumns();
        tqappfile* library = XFRcurrentLibrary();
        std::unique_ptr<xfrchannel> reader;
        // A new reader is made on each attempt, because the last step hands it over. Cancelling
        // the file dialog or a failed opening leaves this window open to try again.
        if (int e = XFRcreateChannel(set.format, library, reader)) {
            showError(e);
            return;
        }
        // Mode 1, insert, is a start value: the import window sets the mode again from its buttons
        // before it imports.
        reader->setMode(1, &set, 0);
        std::string name;
        const int chosen = isChecked(WNDfieldByNumber(this, XFRfieldAllFiles)) ? DLGopenImportFile(name)
                                                                                : DLGopenImportFileOfKind(set.format, name);
        if (chosen != WINfileChosen)
            return;
        auto* self = this;
        if (int e = openImport(std::move(reader), name)) {
            showError(e);
            return;
        }
        closeWindowOf(self);
    }

    static int openImport(std::unique_ptr<xfrchannel> reader, const std::string& name);

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        const int32_t number = child ? child->number : 0;
        // A click below the last line gives no line and keeps the format. The stored format is
        // what ok() creates the reader for.
        if (event.code == FLDevClick && child == list && list) {
            if (const int32_t line = list->getCurrentLine(); line > 0)
                XFRdesignColumns()->format = line;
            result = &EVTemptyEvent;
            return;
        }
        if ((event.code == FLDevClick && number == WNDitemDefaultButton) || event.code == FLDevOk ||
            (event.code == FLDevDoubleClick && child == list)) {
            ok();
            result = &EVTemptyEvent;
            return;
        }
        if ((event.code == FLDevClick && number == WNDitemCancelButton) || event.code == FLDevClose ||
            event.code == FLDevCancel) {
            closeWindowOf(this);
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    fldlist* list = nullptr;
};

// A window of the export or import kind for the library, opened and shown.
transferWindow* openTransferWindow(int32_t id, tqappfile* library, std::unique_ptr<xfrchannel> reader,
                                   const std::string& importFile, qfile* source)
{
    auto* w = new transferWindow(id, library);
    // The reader, the file name and the source are stored before build(), which shows the name.
    w->reader = std::move(reader);
    w->importFile = importFile;
    if (source)
        w->source.copyFrom(*source);
    xwnd* o = WNDopenDialog(w, uint32_t(id));
    if (!o)
        return nullptr;
    // The id is what openOf() searches for. Without it a second request would not find this
    // window.
    o->id = id;
    w->build();
    place(o, id == XFRexportWindowId ? cfgExportPlace : cfgImportPlace);
    show(o, w);
    return w;
}

// The import window for a reader whose source is set: see XFRopenImportWindow. The window takes
// the import file (source) to close it when it goes.
int openImportWindowWith(std::unique_ptr<xfrchannel> reader, const std::string& shown, qfile* source)
{
    tqappfile* library = XFRcurrentLibrary();
    RECREF ctx;
    ctx.init(library);
    // Comes before the design set is touched or an open import window closed, so an error here
    // leaves both as they were.
    if (int e = reader->beginImport(ctx))
        return e;
    xfrcolumns* set = XFRdesignColumns();
    if (!set)
        return XFRerrNoMemory;
    // The reader's columns replace the whole set, the format with them, so the chosen format is
    // saved and put back.
    const int format = set->format;
    *set = reader->columns;
    set->format = format;
    // Any earlier import window goes first, because the new one takes the same id.
    if (transferWindow* open = openOf<transferWindow>(XFRimportWindowId))
        closeWindowOf(open);
    return openTransferWindow(XFRimportWindowId, library, std::move(reader), shown, source) ? 0 : XFRerrNoMemory;
}

int formatWindow::openImport(std::unique_ptr<xfrchannel> reader, const std::string& name)
{
    qfile file;
    str255 osName;
    osName.set(name.c_str(), STRtagOs);
    if (int e = file.openResolvingLink(osName, FILEfolder(), true, false))
        return e;
    int e = reader->setSource(XFRsourceFile, file, false);
    std::string shown = name;
    // The window shows the name without its folders: "/a/b/data.txt" becomes "data.txt", and a
    // name without a slash stays whole.
    if (const size_t slash = shown.find_last_of('/'); slash != std::string::npos)
        shown = shown.substr(slash + 1);
    if (e == 0)
        e = openImportWindowWith(std::move(reader), shown, &file);
    if (e == 0)
        IMPforget(file);  // the window holds it now
    else
        file.close();
    return e;
}

}  // namespace

int XFRopenExportWindow()
{
    // The set has to exist before the window does, since build() uses it without a test.
    if (!XFRdesignColumns())
        return XFRerrNoMemory;
    // There is one export window: a second request brings it to the front with its selection and
    // library kept, and counts as success.
    if (transferWindow* open = openOf<transferWindow>(XFRexportWindowId)) {
        XWNDbringToFront(open->windowObject, 1, 0);
        return 0;
    }
    return openTransferWindow(XFRexportWindowId, XFRcurrentLibrary(), nullptr, std::string(), nullptr)
               ? 0
               : XFRerrNoMemory;
}

int XFRopenFormatWindow()
{
    if (!XFRdesignColumns())
        return XFRerrNoMemory;
    // A format window that is already open is brought forward, not built again, so the "all files"
    // box keeps its state.
    if (formatWindow* open = openOf<formatWindow>(XFRformatWindowId)) {
        XWNDbringToFront(open->windowObject, 1, 0);
        return 0;
    }
    auto* w = new formatWindow;
    xwnd* o = WNDopenDialog(w, uint32_t(XFRformatWindowId));
    if (!o)
        return XFRerrNoMemory;
    o->id = XFRformatWindowId;
    w->build();
    WNDcenterOnWorkArea(o);
    show(o, w);
    return 0;
}

// Without a reader nothing is opened and the answer is 0. The window gets no file name and no
// source here, so it has no file to close when it goes.
int XFRopenImportWindow(std::unique_ptr<xfrchannel> reader)
{
    return reader ? openImportWindowWith(std::move(reader), std::string(), nullptr) : 0;
}

bool XFRcanExport() { return XFRcurrentLibrary() != nullptr; }
