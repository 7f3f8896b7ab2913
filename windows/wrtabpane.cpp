// The stored tab count of a tab pane's record: see wrtabpane.h. The row of column 3 holds the
// style flags, icons only, the indent, the two tab colours, two kept values (columns 1 to 7), the
// tab list (8: caption, tooltip, icon id), the design tab (9) and the shared fields (10).
#include "windows/wrtabpane.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "core/texts.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Column numbers of the row that extraRow makes and the other functions here read and write. They
// describe stored data, so changing one would make rows already written read wrongly.
constexpr int extraColumn = 3, tabsColumn = 8, designTabColumn = 9, sharedColumn = 10;
constexpr int maxTabs = 32;
constexpr int newTabText = 19499;

// Finds the row held in column 3 of the current field's record. Without create it returns null
// when there is no row. With create it goes through WRFMTfieldRecordAt and puts a new row in the
// column when none is held there. Callers must still check for null, as the record, the value or
// the definition can be missing.
crb* extraRow(wrfmt& format, bool create)
{
    crb* record = create ? WRFMTfieldRecordAt(format, true) : WRFMTcurrentFieldRecord(format);
    fldval* held = record ? record->getFieldVal(extraColumn, create) : nullptr;
    if (held && held->type() == fftCrb)
        return held->getCrb(false);
    if (!create || !held)
        return nullptr;
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    // Column 8 is a list, column 10 binary, and the other eight are integers, including columns 6
    // and 7, which this code never reads or sets.
    for (int c = 1; c <= sharedColumn; ++c)
        RECDEFsetColumnType(*d, c,
                            fftdesc{c == tabsColumn ? fftList : c == sharedColumn ? fftBinary : fftInteger, 0, 0});
    auto* row = new crb(d, true, false, error);
    held->setCrb(row, true);
    return row;
}

// The tab list; a paged pane's keeps each tab's name in a fourth column.
qlist* tabList(crb* row, bool create, bool paged = false)
{
    // A null row gives a null list, so callers can pass the result of extraRow on without testing
    // it first.
    fldval* held = row ? row->getFieldVal(tabsColumn, create) : nullptr;
    qlist* list = held && held->type() == fftList ? held->getList(false, true, false) : nullptr;
    if (list || !create || !held)
        return list;
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    RECDEFsetColumnType(*d, 1, fftdesc{fftChar, 0, 255});
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 255});
    RECDEFsetColumnType(*d, 3, fftdesc{fftInteger, 0, 0});
    // The name column exists only in a list made for a paged pane. The flag matters only when the
    // list is created, as a list already there is returned as it stands.
    if (paged)
        RECDEFsetColumnType(*d, 4, fftdesc{fftChar, 0, 80});
    held->setList(new qlist(d, true, false, error), true, false);
    return held->getList(false, true, false);
}

}  // namespace

namespace {

enum : int {
    idTabCountOld = 797, idCurrentColour = 832, idOtherColour = 833, idTabCount = 840, idCaption = 841,
    idPlacement = 842, idStyle = 843, idShowIcons = 844, idStripFocus = 845, idSeveralRows = 846,
    idIconsOnly = 847, idTabIcon = 848, idTooltip = 849, idCurrentTab = 864, idCurrentPage = 865,
    idPageCount = 866, idCaptions = 928, idTooltips = 929, idTabName = 1079,
};
// The five style constants run from 674 to 678, directly below top (679) and bottom (680). The
// style code counts offsets from 674, so their order matters.
constexpr int firstStyleConstant = 674, topConstant = 679, bottomConstant = 680;
constexpr uint32_t bottomBit = 0x4, drawStyleBits = 0xF0, themedBits = 0xF0000000u, iconsBit = 0x100,
                   focusBit = 0x800, singleRowBit = 0x200, slantedBits = 0x20, curvedBits = 0x80, stackedBits = 0x40,
                   themedBit = 0x10000000;

void answer(fldval& result, bool on) { result.setLong(on ? 1 : 0); }

std::string cellText(qlist& list, int32_t row, int column)
{
    fldval v;
    list.getColVal(row, column, fftChar, 0, v);
    str255 text;
    v.getChar(text);
    return std::string(text.cstring(STRtagInternal), size_t(text.length()));
}

void setCellText(qlist& list, int32_t row, int column, const std::string& text)
{
    // Text is cut to 255 bytes before the str255 is built, which matches the width declared for
    // the caption and tooltip columns.
    str255 made(int(std::min<size_t>(text.size(), 255)), text.data(), STRtagInternal);
    fldval cell;
    cell.setChar(made, 0);
    list.putColVal(row, column, cell);
}

std::string valueText(fldval* value)
{
    str255 text;
    if (value)
        value->getChar(text);
    return std::string(text.cstring(STRtagInternal), size_t(text.length()));
}

// The tab count: new rows are captioned "Tab n", surplus rows go.
bool setRowCount(crb* row, qlist* list, int32_t n)
{
    // A count outside 1 to 32 is refused before any row is touched, so a failed request leaves the
    // list as it was.
    if (!list || n < 1 || n > maxTabs)
        return false;
    // Rows go from the end, so the tabs that stay keep their numbers.
    while (list->rowCount() > n)
        list->deleteRow(list->rowCount());
    // A row that cannot be added ends the loop. The comparison on the last line then gives false,
    // though rows added before it remain.
    while (list->rowCount() < n) {
        int32_t at = 0;
        if (list->addRow(&at) != 0)
            break;
        str255 caption;
        RESloadString(newTabText, caption);
        std::string text(caption.cstring(STRtagInternal), size_t(caption.length()));
        // The first $ in the loaded text becomes the new row's number, so for row 3 it is replaced
        // by 3. Text without a $ is used unchanged.
        if (size_t d = text.find('$'); d != std::string::npos)
            text.replace(d, 1, std::to_string(at));
        setCellText(*list, at, 1, text);
    }
    // A design tab outside the new range goes back to 1: with tab 5 stored and a new count of 3,
    // tab 1 is stored, not tab 3.
    if (row->getLong(designTabColumn) > n || row->getLong(designTabColumn) < 1)
        row->setLong(designTabColumn, 1);
    return list->rowCount() == n;
}

// The themed bit is tested first and wins over the draw style bits. Otherwise the whole 0xF0 group
// must match: flags 0x220 give 0x20, slanted, so 677. A group with none or several of its bits set
// gives 675.
int styleConstantOf(uint32_t flags)
{
    if (flags & themedBit)
        return firstStyleConstant;
    switch (flags & drawStyleBits) {
    case stackedBits: return firstStyleConstant + 2;
    case slantedBits: return firstStyleConstant + 3;
    case curvedBits: return firstStyleConstant + 4;
    default: return firstStyleConstant + 1;
    }
}

// The captions or tooltips of every row, each followed by a carriage return, and back.
std::string joinedColumn(qlist* list, int column)
{
    std::string out;
    for (int32_t r = 1; list && r <= list->rowCount(); ++r)
        out += cellText(*list, r, column) + '\r';
    return out;
}

// The list's row count decides how many parts are used: surplus parts are dropped, and rows
// without a part are blanked. The trailing carriage return that joinedColumn writes therefore
// makes no extra tab.
void splitIntoColumn(qlist* list, int column, const std::string& text)
{
    size_t from = 0;
    for (int32_t r = 1; list && r <= list->rowCount(); ++r) {
        std::string part;
        // A start position one past the size marks the text as used up. With "A\rB" and three
        // rows, row 1 gets A, row 2 gets B and moves the start to 4, and row 3 gets an empty
        // string.
        if (from <= text.size()) {
            size_t cr = text.find('\r', from);
            part = text.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
            from = cr == std::string::npos ? text.size() + 1 : cr + 1;
        }
        setCellText(*list, r, column, part);
    }
}

// A column of the design tab's row: caption, tooltip, icon or name.
bool designTabCell(qlist* list, int32_t designTab, int property, int code, fldval* value, fldval& result)
{
    // Any property other than the first three means the name in column 4. The caller lets that id
    // through only for a paged pane, whose list is created with that column.
    const int column = property == idCaption ? 1 : property == idTooltip ? 2 : property == idTabIcon ? 3 : 4;
    bool ok = false;
    if (code == 10) {
        answer(result, true);
    } else if (code == 0) {
        if (column == 3) {
            fldval cell;
            // When reading, the list can be missing or empty while designTab is still 1, so the
            // row is checked before the cell is fetched.
            if (list && designTab <= list->rowCount())
                list->getColVal(designTab, 3, fftInteger, 0, cell);
            result.setLong(cell.getLongConv(ok));
        } else {
            const std::string text = list && designTab <= list->rowCount() ? cellText(*list, designTab, column) : "";
            str255 out(int(text.size()), text.data(), STRtagInternal);
            result.setChar(out, 0);
        }
    } else if (column == 3) {
        fldval cell;
        cell.setLong(value ? value->getLongConv(ok) : 0);
        // The list is not tested here because the caller refuses a change when it has no list, and
        // gives an empty list its first row.
        list->putColVal(designTab, 3, cell);
        answer(result, ok);
    } else {
        std::string text = valueText(value);
        // Names are cut to the 80 characters of column 4, while captions and tooltips are limited
        // to 255 in setCellText.
        setCellText(*list, designTab, column, column == 4 ? text.substr(0, 80) : text);
        answer(result, true);
    }
    return true;
}

// Works on a copy of the flags in column 1. Reads and refusals return early and leave the stored
// flags alone; only a case that breaks out of the switch reaches the store at the end. The return
// value is true throughout, as success or refusal is given in result. The row may be null for code
// 10 only.
bool styleProperty(crb* row, int property, int code, fldval* value, fldval& result)
{
    uint32_t flags = row ? uint32_t(row->getLong(1)) : 0;
    const bool slantedOrCurved = (flags & drawStyleBits) == slantedBits || (flags & drawStyleBits) == curvedBits;
    if (code == 10) {
        // Several rows is refused for slanted and curved tabs, and icons only needs the single row
        // bit. These answers match the checks made below when a value is set.
        answer(result, property == idSeveralRows ? !slantedOrCurved
                       : property == idIconsOnly ? (flags & singleRowBit) != 0
                                                 : true);
        return true;
    }
    bool ok = false;
    const int32_t v = value ? value->getLongConv(ok) : 0;
    switch (property) {
    case idPlacement:
        if (code == 0) {
            result.setConst(int16_t((flags & bottomBit) ? bottomConstant : topConstant));
            return true;
        }
        if (!ok || (v != topConstant && v != bottomConstant))
            return answer(result, false), true;
        flags = v == bottomConstant ? flags | bottomBit : flags & ~bottomBit;
        break;
    case idStyle: {
        if (code == 0) {
            result.setConst(int16_t(styleConstantOf(flags)));
            return true;
        }
        if (!ok || v < firstStyleConstant || v > firstStyleConstant + 4)
            return answer(result, false), true;
        // Indexed by the constant minus 674, so 677 picks entry 3, slanted plus single row. Flags
        // of 0x40 then become 0x220. Changing on to 675 clears the draw style but not the single
        // row bit, leaving 0x200.
        static const uint32_t bits[] = {themedBit, 0, stackedBits, slantedBits | singleRowBit,
                                        curvedBits | singleRowBit};
        flags = (flags & ~(drawStyleBits | themedBits)) | bits[v - firstStyleConstant];
        break;
    }
    case idIconsOnly:
        // While the tabs may take several rows, icons only reads as 0 whatever column 2 holds, and
        // setting it is refused.
        if (!(flags & singleRowBit))
            return answer(result, false), true;
        if (code == 0)
            return answer(result, row->getLong(2) != 0), true;
        row->setLong(2, v == 1 ? 1 : 0);
        return answer(result, true), true;
    default: {
        // Several rows is stored the other way round, as the absence of the single row bit. With
        // flags 0x200 it reads 0; setting it to 1 differs from that, so the bit is flipped and the
        // flags become 0.
        const uint32_t bit = property == idShowIcons ? iconsBit : property == idStripFocus ? focusBit : singleRowBit;
        const bool inverted = property == idSeveralRows;
        const bool now = ((flags & bit) != 0) != inverted;
        if (code == 0)
            return answer(result, now), true;
        if (property == idSeveralRows && slantedOrCurved)
            return answer(result, false), true;
        const bool on = v == 1;
        if (on != now)
            flags ^= bit;
        // Icons only depends on a single row, so allowing several rows also clears column 2.
        // Otherwise the old setting would come back with the next change to a single row.
        if (property == idSeveralRows && on)
            row->setLong(2, 0);
        break;
    }
    }
    row->setLong(1, int32_t(flags));
    answer(result, true);
    return true;
}

}  // namespace

// Returning false means the field, id or code is not handled here; a refused change returns true
// with 0 in result. Code 0 reads, code 9 sets, and code 10 answers 1 or 0 without making the row
// or list.
bool WRTPANErecordAttribute(wrfmt& format, int property, int code, fldval* value, fldval& result)
{
    const int kind = format.fieldKind();
    if (kind != WRkindTabPane && kind != WRkindPagePane)
        return false;
    // This list must name each id the switch handles. The default case sends the rest to
    // styleProperty, which would treat an unknown id as the several rows flag.
    static const int served[] = {idTabCountOld, idCurrentColour, idOtherColour, idTabCount, idCaption, idPlacement,
                                 idStyle, idShowIcons, idStripFocus, idSeveralRows, idIconsOnly, idTabIcon,
                                 idTooltip, idCurrentTab, idCurrentPage, idPageCount, idCaptions, idTooltips,
                                 idTabName};
    if (std::find(std::begin(served), std::end(served), property) == std::end(served))
        return false;
    const bool paged = kind == WRkindPagePane;
    if ((property == idTabName && !paged) || ((property == idCaptions || property == idTooltips) && paged))
        return false;
    if (code != 0 && code != 9 && code != 10)
        return false;
    // Reading uses the record as it stands; a change makes the row and the tab list first.
    crb* row = extraRow(format, code == 9);
    qlist* list = tabList(row, code == 9, paged);
    // Past this point a change has both a row and a list, and the setting branches below use them
    // without further tests.
    if (code == 9 && (!row || !list)) {
        answer(result, false);
        return true;
    }
    // The count is raised to at least 1 because std::clamp needs an upper bound no lower than its
    // lower one. An empty list with 0 stored gives design tab 1.
    const int32_t rows = list ? std::max(list->rowCount(), int32_t(1)) : 1;
    int32_t designTab = row ? std::clamp(row->getLong(designTabColumn), int32_t(1), rows) : 1;
    // A change to an empty list first makes tab 1, so the design tab worked out above names a real
    // row.
    if (code == 9 && list && list->rowCount() == 0)
        setRowCount(row, list, 1);
    bool ok = false;
    const int32_t v = value ? value->getLongConv(ok) : 0;
    switch (property) {
    case idTabCountOld:
    case idTabCount:
    case idPageCount:
    case idCurrentTab:
    case idCurrentPage: {
        // Setting a tab number stores it only after the range test passes, through the comma
        // expression at the end of the && chain. An invalid number answers 0 and leaves column 9
        // alone.
        const bool tabNumber = property == idCurrentTab || property == idCurrentPage;
        if (code == 0)
            result.setLong(tabNumber ? designTab : list ? list->rowCount() : 1);
        else if (code == 10)
            answer(result, true);
        else if (tabNumber)
            answer(result, ok && v >= 1 && v <= list->rowCount() && (row->setLong(designTabColumn, v), true));
        else
            answer(result, ok && setRowCount(row, list, v));
        return true;
    }
    case idCurrentColour:
    case idOtherColour: {
        const int column = property == idCurrentColour ? 4 : 5;
        if (code == 0)
            result.setLong(row ? row->getLong(column) : 0);
        else if (code == 10)
            answer(result, true);
        else {
            row->setLong(column, v);
            // Setting either colour turns on both 0x3000 bits and keeps the other flags: 0x220
            // becomes 0x3220.
            row->setLong(1, int32_t(uint32_t(row->getLong(1)) | 0x3000u));
            answer(result, ok);
        }
        return true;
    }
    case idCaption:
    case idTooltip:
    case idTabName:
    case idTabIcon: return designTabCell(list, designTab, property, code, value, result);
    case idCaptions:
    case idTooltips: {
        const int column = property == idCaptions ? 1 : 2;
        if (code == 0) {
            const std::string text = joinedColumn(list, column);
            // The result holds at most 255 bytes, so a longer joined text is cut there, possibly
            // in the middle of a caption.
            str255 out(int(std::min<size_t>(text.size(), 255)), text.data(), STRtagInternal);
            result.setChar(out, 0);
        } else if (code == 10) {
            answer(result, true);
        } else {
            splitIntoColumn(list, column, valueText(value));
            answer(result, true);
        }
        return true;
    }
    default:
        if (code == 9 || row)
            return styleProperty(row, property, code, value, result);
        // A record without its row reads the defaults: top, standard, one row of tabs... none set.
        {
            crb* none = nullptr;
            // Code 10 needs no row: with null the flags count as 0, so several rows answers 1 and
            // icons only answers 0.
            if (code == 10)
                return styleProperty(none, property, code, value, result);
            // These are the values a row with flags 0 would give, so a pane reads the same before
            // and after its row is made.
            result.setLong(property == idPlacement ? topConstant : property == idStyle ? firstStyleConstant + 1
                                                                  : property == idSeveralRows ? 1 : 0);
            return true;
        }
    }
}

bool WRTPANEremoveTab(wrfmt& format, int n)
{
    const int self = format.currentField();
    const int kind = format.fieldKind();
    if (kind != WRkindTabPane && kind != WRkindPagePane)
        return false;
    // The record as it is changed (reading it first would not make it so).
    crb* row = extraRow(format, true);
    qlist* list = tabList(row, true, kind == WRkindPagePane);
    // The last remaining tab cannot be removed, so the list still has a row afterwards and the
    // clamp below has valid bounds.
    if (!list || list->rowCount() < 2 || n < 1 || n > list->rowCount())
        return false;
    list->deleteRow(n);
    const int32_t shown = row->getLong(designTabColumn);
    // Removing tab 2 turns design tab 3 into 2 and 2 into 1, and leaves 1 alone. Removing tab 1
    // while it is shown gives 0, which the clamp raises to 1.
    const int32_t now = shown > n ? shown - 1 : shown == n ? n - 1 : shown;
    row->setLong(designTabColumn, std::clamp(now, int32_t(1), list->rowCount()));
    const int32_t fields = format.firstListCount(), objects = WRFMTsecondListCount(format);
    for (int32_t i = 1; i <= fields + objects; ++i) {
        // One loop covers both lists: with 5 fields, i = 7 addresses WRsecondBase + 2. The
        // container calls work on the current field, so it has to be switched for each item.
        WRFMTsetCurrentField(format, i <= fields ? i : WRsecondBase + (i - fields));
        int container = 0, tab = 0;
        WRFMTgetFieldContainerAndPane(format, container, tab);
        // Only items directly in this pane are renumbered. After tab 2 is removed, those on tab 3
        // go to 2 and those on 4 go to 3.
        if (container == self && tab > n)
            WRFMTsetFieldContainer(format, container, tab - 1);
    }
    // The loop has moved the current field, and the caller expects to find the pane current again.
    WRFMTsetCurrentField(format, self);
    return true;
}

bool WRTPANEsetShared(wrfmt& format, int32_t line, bool shared)
{
    const int kind = format.fieldKind();
    if (kind != WRkindTabPane && kind != WRkindPagePane)
        return false;
    crb* row = extraRow(format, true);
    if (!row)
        return false;
    std::vector<int32_t> lines = WRTPANEsharedLines(row);
    // The line is taken out first in both cases, so it can't be listed twice. Sharing a line that
    // is already listed moves it to the end.
    lines.erase(std::remove(lines.begin(), lines.end(), line), lines.end());
    if (shared)
        lines.push_back(line);
    WRFMTsetColumnBytes(row, sharedColumn, WRTPANEsharedBytes(lines));
    return true;
}

void WRTPANEremapSharedLines(wrfmt& format, const std::map<int32_t, int32_t>& moved,
                             const std::vector<int32_t>* panes)
{
    if (moved.empty())
        return;
    const int32_t saved = format.currentField();
    const int32_t count = format.firstListCount();
    for (int32_t n = 1; n <= count; ++n) {
        // Without a panes list every field of the first list is examined; those that are not panes
        // drop out at the kind test.
        if (panes && std::find(panes->begin(), panes->end(), n) == panes->end())
            continue;
        WRFMTsetCurrentField(format, n);
        const int kind = format.fieldKind();
        crb* row = kind == WRkindTabPane || kind == WRkindPagePane ? extraRow(format, false) : nullptr;
        if (!row)
            continue;
        const std::vector<int32_t> lines = WRTPANEsharedLines(row);
        std::vector<int32_t> kept;
        for (int32_t at : lines) {
            // Each line is looked up once, by its old number, so swaps work: with 3 to 4 and 4 to
            // 3, the list 3, 4 becomes 4, 3. Applying the moves one after another would merge the
            // two.
            if (auto it = moved.find(at); it != moved.end())
                at = it->second;
            if (at)
                kept.push_back(at);
        }
        // An unchanged list is not written, so its record is not fetched for changing without
        // need.
        if (kept == lines)
            continue;
        // The row read above came without create. It is fetched again as part of a record being
        // changed before the bytes are stored.
        if (crb* changed = extraRow(format, true))
            WRFMTsetColumnBytes(changed, sharedColumn, WRTPANEsharedBytes(kept));
    }
    // The loop leaves another field current, so the saved one is put back.
    WRFMTsetCurrentField(format, saved);
}

std::vector<int32_t> WRTPANEsharedLines(crb* extra)
{
    std::vector<int32_t> out;
    const std::string bytes = extra ? WRFMTcolumnBytes(extra, sharedColumn) : std::string{};
    // One to three bytes left over at the end are ignored. The uint8_t casts keep bytes of 0x80
    // and above from being sign-extended where char is signed. Bytes 0, 0, 1, 2 give 258.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        out.push_back(int32_t(uint32_t(uint8_t(bytes[i])) << 24 | uint32_t(uint8_t(bytes[i + 1])) << 16 |
                              uint32_t(uint8_t(bytes[i + 2])) << 8 | uint32_t(uint8_t(bytes[i + 3]))));
    return out;
}

// The inverse of WRTPANEsharedLines: the shift runs 24, 16, 8, 0, so 258 is written as 0, 0, 1, 2.
// An empty list gives an empty string, which reads back as no lines.
std::string WRTPANEsharedBytes(const std::vector<int32_t>& lines)
{
    std::string out;
    for (int32_t line : lines)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(char((uint32_t(line) >> shift) & 0xFF));
    return out;
}
