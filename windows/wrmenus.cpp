// A window class's menus, status bar and icon pages, kept in its main record.
//
// Icon pages are rows (group, name) of the list in column 40 and read as text: names joined by
// "," within a group, groups 0 to 3 joined by ";" (group 3 names are "library.page"). Only
// names found among the pages of their group are kept.
#include <string>
#include <vector>

#include "library/qspec.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/services.h"
#include "windows/wrfmt.h"

namespace {

constexpr int32_t newPaneSetting = 0x40000001;
constexpr int32_t newPaneWidth = 60;
constexpr int32_t maxStatusPanes = 20;

// The list held in a column of a record (null when it holds none).
qlist* listIn(crb* record, int column)
{
    fldval* v = record ? record->getFieldVal(column, false) : nullptr;
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

// Starts with one empty part, so the result is never empty: "" gives one empty part and "a,,b"
// gives "a", "", "b". WRFMTsetIconPages depends on empty parts being kept, because a part's
// position is its group number; the loops over names skip empty ones themselves.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

}  // namespace

// Columns are numbered from 1 in the order of the types given. Null means the record definition
// could not be made, so callers must test for it before they use the list.
qlist* WRFMTnewList(std::initializer_list<fftdesc> types)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    int c = 1;
    for (const fftdesc& t : types)
        RECDEFsetColumnType(*d, c++, t);
    return new qlist(d, true, false, error);
}

// Gives one entry for each row, in row order, so an absent cell still yields an empty name and
// positions match the rows. While WRflagMenusValid is clear the result is empty, whatever the
// column holds.
void WRFMTgetMenus(wrfmt& f, std::vector<std::string>& out)
{
    out.clear();
    qlist* list = (f.windowFlags() & WRflagMenusValid) ? listIn(f.mainRecord(), WRmainMenus) : nullptr;
    for (int32_t row = 1; list && row <= list->rowCount(); ++row) {
        fldval* v = list->getColValRef(row, 1, false);
        str255 name;
        if (v)
            v->getChar(name);
        out.push_back(textOf(name));
    }
}

void WRFMTsetMenusFromText(wrfmt& f, const strxxx& text) { WRFMTsetMenusFromText(f, textOf(text)); }

void WRFMTsetMenusFromText(wrfmt& f, const std::string& text) { WRFMTsetMenus(f, split(text, ',')); }

// Replaces the whole menu list rather than editing it: the new list is filled first and put into
// the record last, so an early return leaves the old menus as they were. With no usable names the
// class gets an empty list that still counts as valid.
void WRFMTsetMenus(wrfmt& f, const std::vector<std::string>& names)
{
    crb* main = f.mainRecord();
    if (!main)
        return;
    qlist* list = WRFMTnewList({{fftChar, 0, 255}});
    if (!list)
        return;
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        int32_t row = 0;
        list->addRow(&row);
        str255 value;
        value.set(name.data(), int(name.size()), STRtagInternal);
        fldvalbuf v;
        v.setChar(value, 0);
        list->putColValGrow(row, 1, v, false);
    }
    main->getFieldVal(WRmainMenus, true)->setList(list, true, false);
    main->markChanged(WRmainMenus);
    // WRFMTgetMenus looks at this flag before the column, so without it the list just stored would
    // read as no menus.
    f.setWindowFlag(WRflagMenusValid, true);
}

// A stored value of 0 means there is no bar, and the caller then gets value 1, rows 1 and font 0.
// A negative stored value means a bar with no current pane and comes back as 0: -1 gives 0, 3
// gives 3.
void WRFMTgetStatusBar(wrfmt& f, int32_t& font, int32_t& rows, int32_t& value)
{
    int32_t stored = f.mainLong(WRmainStatusValue);
    if (stored == 0) {
        value = rows = 1;
        font = 0;
        return;
    }
    value = stored < 0 ? 0 : stored;
    qlist* list = listIn(f.mainRecord(), WRmainStatusPanes);
    rows = list ? list->rowCount() : 0;
    font = f.mainLong(WRmainStatusFont);
}

bool wrfmt::statusFont(qspec& out)
{
    out.setPacked(QSPECfont, uint32_t(mainLong(WRmainStatusFont)));
    return out.second > 0;
}

void wrfmt::setStatusFont(const qspec& font)
{
    uint32_t word = uint32_t(mainLong(WRmainStatusFont));
    font.getPacked(QSPECfont, word);
    setMainLong(WRmainStatusFont, int32_t(word));
}

void wrfmt::getStatusPanes(std::vector<std::pair<uint32_t, int32_t>>& out)
{
    out.clear();
    qlist* list = mainLong(WRmainStatusValue) != 0 ? listIn(mainRecord(), WRmainStatusPanes) : nullptr;
    for (int32_t row = 1; list && row <= list->rowCount(); ++row) {
        fldval flags, width;
        list->getColVal(row, 1, fftInteger, 0, flags);
        list->getColVal(row, 2, fftInteger, 0, width);
        out.emplace_back(uint32_t(flags.getLong()), width.getLong());
    }
}

// Null means no bar or no pane list. With forChange the column and the properties slot are marked
// here, before the caller edits, so callers that change cells need no marking of their own.
qlist* wrfmt::statusPaneList(bool forChange)
{
    if (mainLong(WRmainStatusValue) == 0)
        return nullptr;
    crb* main = mainRecord();
    qlist* list = listIn(main, WRmainStatusPanes);
    if (list && forChange) {
        main->markChanged(WRmainStatusPanes);
        markSlotChanged(FMTslotProperties);
    }
    return list;
}

int32_t wrfmt::statusPaneCell(int pane, int column)
{
    qlist* list = statusPaneList(false);
    if (!list || pane < 1 || pane > list->rowCount() || column < 1 || column > list->colCnt())
        return 0;
    fldval v;
    list->getColVal(pane, column, fftInteger, 0, v);
    return v.getLong();
}

bool wrfmt::setStatusPaneCell(int pane, int column, int32_t value)
{
    qlist* list = statusPaneList(true);
    if (!list || pane < 1 || pane > list->rowCount() || column < 1 || column > 3)
        return false;
    if (list->colCnt() < column) {
        // An older list of two columns: copied into one of three.
        qlist* wider = WRFMTnewList({{fftInteger, 0, 0}, {fftInteger, 0, 0}, {fftInteger, 0, 0}});
        if (!wider)
            return false;
        for (int32_t row = 1; row <= list->rowCount(); ++row)
            for (int c = 1; c <= list->colCnt() && c <= 3; ++c) {
                fldval cell;
                list->getColVal(row, c, fftInteger, 0, cell);
                wider->putColValGrow(row, c, cell, false);
            }
        wider->unloadRow();
        mainRecord()->getFieldVal(WRmainStatusPanes, true)->setList(wider, true, false);
        // The record now holds the wider list, while the pointer still refers to the replaced one,
        // so it must be fetched again before the write below.
        list = listIn(mainRecord(), WRmainStatusPanes);
        if (!list)
            return false;
    }
    fldvalbuf v;
    v.setLong(value);
    list->putColValGrow(pane, column, v, false);
    list->unloadRow();
    return true;
}

bool wrfmt::addStatusPane(int32_t width)
{
    // Without a bar statusPaneList returns null, so a bar with no panes is made first, keeping the
    // stored font. The -1 makes the stored value non-zero, which is what marks the bar as present.
    if (mainLong(WRmainStatusValue) == 0)
        WRFMTsetStatusBar(*this, mainLong(WRmainStatusFont), 0, -1);
    qlist* list = statusPaneList(true);
    if (!list || list->rowCount() >= maxStatusPanes)
        return false;
    const int32_t row = list->rowCount() + 1;
    fldvalbuf a, b;
    a.setLong(newPaneSetting);
    b.setLong(width);
    list->putColValGrow(row, 1, a, false);
    list->putColValGrow(row, 2, b, false);
    list->unloadRow();
    return true;
}

void wrfmt::removeStatusPane(int pane)
{
    qlist* list = statusPaneList(true);
    if (!list || pane < 1 || pane > list->rowCount())
        return;
    list->deleteRow(pane);
    // The stored value is a pane number, so it must follow the rows as they move up. With 3
    // stored, removing pane 2 gives 2, removing pane 3 gives -1 (none, but the bar stays), and
    // removing pane 4 leaves 3.
    const int32_t current = mainLong(WRmainStatusValue);
    if (current == pane)
        setMainLong(WRmainStatusValue, -1);
    else if (current > pane)
        setMainLong(WRmainStatusValue, current - 1);
}

void WRFMTsetStatusBar(wrfmt& f, int32_t font, int32_t rows, int32_t value)
{
    crb* main = f.mainRecord();
    if (!main)
        return;
    // Read before the next line stores a non-zero value, after which the earlier state could no
    // longer be told. A list left in the column while there was no bar is not reused.
    bool hadBar = main->getLong(WRmainStatusValue) != 0;
    f.setMainLong(WRmainStatusValue, value < 1 ? -1 : value);
    qlist* list = hadBar ? listIn(main, WRmainStatusPanes) : nullptr;
    if (!list) {
        list = WRFMTnewList({{fftInteger, 0, 0}, {fftInteger, 0, 0}});
        if (!list)
            return;
        main->getFieldVal(WRmainStatusPanes, true)->setList(list, true, false);
        list = listIn(main, WRmainStatusPanes);
    }
    // Existing panes keep their cells and only added rows get the defaults: going from 2 to 5 rows
    // fills rows 3 to 5, going from 5 to 2 fills none. A negative count becomes 0.
    int32_t old = list->rowCount();
    list->unloadRow();
    list->setRowCount(rows < 0 ? 0 : rows, false);
    for (int32_t row = old + 1; row <= rows; ++row) {
        fldvalbuf a, b;
        a.setLong(newPaneSetting);
        b.setLong(newPaneWidth);
        list->putColValGrow(row, 1, a, false);
        list->putColValGrow(row, 2, b, false);
    }
    list->unloadRow();
    f.setMainLong(WRmainStatusFont, font);
    main->markChanged(WRmainFlags);
    main->markChanged(WRmainStatusPanes);
    f.markSlotChanged(FMTslotProperties);
}

void WRFMTgetIconPagesText(wrfmt& f, strxxx& out)
{
    // The result holds three semicolons even when groups are empty, so a reader can tell groups by
    // position: rows (0, a), (0, b), (3, lib.p) give "a,b;;;lib.p", and no rows give ";;;". A row
    // without a group value counts as -1 and is dropped.
    std::string groups[4];
    qlist* list = listIn(f.mainRecord(), WRmainIconPages);
    for (int32_t row = 1; list && row <= list->rowCount(); ++row) {
        fldval* g = list->getColValRef(row, 1, false);
        int group = g ? g->getLong() : -1;
        fldval* n = list->getColValRef(row, 2, false);
        str255 name;
        if (n)
            n->getChar(name);
        if (group < 0 || group > 3)
            continue;
        if (!groups[group].empty())
            groups[group] += ',';
        groups[group] += textOf(name);
    }
    std::string text = groups[0] + ";" + groups[1] + ";" + groups[2] + ";" + groups[3];
    out.set(text.data(), int(text.size()), STRtagInternal);
}

void WRFMTsetIconPages(wrfmt& f, const strxxx& text)
{
    crb* main = f.mainRecord();
    if (!main)
        return;
    qlist* list = WRFMTnewList({{fftInteger, 0, 0}, {fftChar, 0, 255}});
    if (!list)
        return;
    const WINservices& s = WINserviceTable();
    std::vector<std::string> groups = split(textOf(text), ';');
    for (size_t g = 0; g < groups.size(); ++g) {
        // Any part after the third semicolon belongs to group 3 too, so "a;;;x.p;y.q" puts both
        // x.p and y.q there.
        int group = g < 3 ? int(g) : 3;
        for (const std::string& name : split(groups[g], ',')) {
            if (name.empty())
                continue;
            std::string libraryName, page = name;
            if (group == 3) {
                // The first dot divides library from page, so "lib.a.b" is page "a.b" of "lib"; a
                // group 3 name without a dot is dropped.
                size_t dot = name.find('.');
                if (dot == std::string::npos)
                    continue;
                libraryName = name.substr(0, dot);
                page = name.substr(dot + 1);
            }
            std::vector<std::string> pages = s.iconPages ? s.iconPages(f, group, libraryName) : std::vector<std::string>{};
            bool found = false;
            for (const std::string& p : pages)
                found = found || p == page;
            if (!found)
                continue;
            int32_t row = 0;
            list->addRow(&row);
            fldvalbuf gv, nv;
            gv.setLong(group);
            str255 stored;
            stored.set(name.data(), int(name.size()), STRtagInternal);
            nv.setChar(stored, 0);
            list->putColValGrow(row, 1, gv, false);
            list->putColValGrow(row, 2, nv, false);
        }
    }
    main->getFieldVal(WRmainIconPages, true)->setList(list, true, false);
    main->markChanged(WRmainIconPages);
    f.markSlotChanged(FMTslotProperties);
}
