// The tree list made from a window class's field record, and its settings written back: see tree.h.
//
// Column 3 of the field record holds a row of the tree's settings, by entry number (below). An
// entry the row does not hold (a class whose source names only some of them) keeps the tree's own
// default, so a row made by one property never turns the lines, the icons or the indent off.
#include <algorithm>

#include "core/strings.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "listfields/listbox.h"
#include "listfields/tree.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Each number is a column of the settings row. TREErecordAttribute and TREEstoreField write by
// these numbers and readSettings and readColumns read by them, so renumbering one would make rows
// already stored read as other settings.
enum : int {
    setVerticalLines = 1,
    setHorizontalLines = 2,
    setShowIcons = 3,
    setBoxesAtLevel = 4,
    setBoxIcon = 5,
    setDefaultIcon = 6,
    setLeftMargin = 7,
    setIndent = 8,
    setExtraSpacing = 9,
    setDesignList = 10,
    setOpenImageMode = 11,
    setColumnCount = 12,
    setDefaultWidth = 13,
    setHeadings = 14,
    setHeaderFlags = 15,
    setHeadingColour = 16,
    setHeadingTextColour = 17,
    setPositions = 18,
    setThemeMode = 19,
};
// Bits packed into the single number at setHeaderFlags. Two are the reverse of the member they
// serve: hdrShown clears headerHidden, and hdrNoFullRow clears fullRowHighlight. A value of 0x22,
// for instance, is a shown header with resizable columns.
enum : uint32_t {
    hdrColumnLines = 0x01,
    hdrResizable = 0x02,
    hdrBold = 0x04,
    hdrColourStored = 0x08,
    hdrTextColourStored = 0x10,
    hdrShown = 0x20,
    hdrSetUp = 0x40,
    hdrNoFullRow = 0x80,
};

// The number of an entry, when the row holds one.
bool stored(crb* row, int column, int32_t& out)
{
    // A null row, an absent entry and a null value all give false and leave out as it was, which
    // is how a caller's default survives.
    fldval* v = row ? row->getFieldVal(column, false) : nullptr;
    if (!v || v->isNull())
        return false;
    out = v->getLong();
    return true;
}

// Null when there is no row, no entry, or an entry of another type. Callers only read or copy the
// list and never delete it.
qlist* storedList(crb* row, int column)
{
    fldval* v = row ? row->getFieldVal(column, false) : nullptr;
    return v && v->type() == fftList ? v->getList(false, false, true) : nullptr;
}

std::string cellText(qlist& l, int32_t row)
{
    fldval v;
    l.getColVal(row, 1, fftChar, 0, v);
    str255 t;
    v.getChar(t);
    // Converted before the pointer and the length are taken, so that both describe the same bytes.
    t.convertCharset(STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

// Overwrites only what the row holds, so the defaults must be in place before this runs. The
// scratch n is used only after stored has returned true, since otherwise it still holds the
// previous entry.
void readSettings(fldtree& t, crb* row)
{
    int32_t n = 0;
    const auto flag = [&](int column, bool& to) {
        if (stored(row, column, n))
            to = n != 0;
    };
    flag(setVerticalLines, t.verticalLines);
    flag(setHorizontalLines, t.horizontalLines);
    flag(setShowIcons, t.showIcons);
    if (stored(row, setBoxesAtLevel, n))
        t.boxesAtLevel = n;
    if (stored(row, setBoxIcon, n))
        t.boxIcon = n;
    if (stored(row, setDefaultIcon, n))
        t.defaultIcon = n;
    if (stored(row, setLeftMargin, n))
        t.textIndent = std::clamp(n, -TREEmostSpacing, TREEmostSpacing);
    // Clamped before it is narrowed: 40000 becomes 32767, where a bare cast to 16 bits would turn
    // it negative.
    if (stored(row, setIndent, n))
        t.indent = int16_t(std::clamp(n, 0, 32767));
    if (stored(row, setExtraSpacing, n))
        t.extraSpacing = std::clamp(n, -TREEmostSpacing, TREEmostSpacing);
    if (stored(row, setOpenImageMode, n))
        t.openImageMode = n;
    // A width outside the limits is dropped, not clamped, so the tree's own default width stays.
    if (stored(row, setDefaultWidth, n) && n >= TREEleastDefaultWidth && n <= TREEmostDefaultWidth)
        t.defaultColumnWidth = int16_t(n);
    if (stored(row, setThemeMode, n))
        t.setThemeMode(n, true);
}

// The columns are made first because positions and headings are laid over columns that exist. The
// header flags are read before the colours because two of their bits decide whether the colours
// count.
void readColumns(fldtree& t, crb* row)
{
    int32_t count = 0;
    stored(row, setColumnCount, count);
    // A missing count is still 0 here and becomes 1, as does the 0 that TREErecordAttribute
    // writes, so at least one column is asked for.
    count = std::clamp(count, 1, TREEmostColumns);
    for (int32_t i = 0; i < count; ++i)
        t.addColumn("", t.defaultWidth());
    if (qlist* p = storedList(row, setPositions); p && p->rowCount())
        t.loadColumnPositions(*p);
    // List rows count from 1 and headings from 0. Stopping at the smaller of the two counts keeps
    // a list with more rows than columns from indexing past the headings.
    if (qlist* h = storedList(row, setHeadings))
        for (int32_t r = 1; r <= std::min(h->rowCount(), t.columnCount()); ++r)
            t.headings[size_t(r - 1)]->text = cellText(*h, r).substr(0, TREEheadingMost);
    int32_t flags = 0;
    const bool hasFlags = stored(row, setHeaderFlags, flags);
    // Without a flags entry, all these members keep their defaults and both colours below fall
    // back to theirs.
    if (hasFlags) {
        const uint32_t f = uint32_t(flags);
        t.optionsC = uint8_t(f & hdrColumnLines ? t.optionsC | LSTcPaintsAll : t.optionsC & ~LSTcPaintsAll);
        t.columnsResizable = f & hdrResizable;
        t.boldHeadings = f & hdrBold;
        t.headerHidden = !(f & hdrShown);
        t.columnsSetUp = f & hdrSetUp;
        t.fullRowHighlight = !(f & hdrNoFullRow);
    }
    // A stored colour is taken only when its own bit is set in the flags; a colour entry without
    // the bit is ignored.
    int32_t colour = 0;
    t.headingColour = hasFlags && (uint32_t(flags) & hdrColourStored) && stored(row, setHeadingColour, colour)
                          ? uint32_t(colour)
                          : TREEheadingColour;
    t.headingTextColour = hasFlags && (uint32_t(flags) & hdrTextColourStored) && stored(row, setHeadingTextColour, colour)
                              ? uint32_t(colour)
                              : TREEdefaultColour;
}

qlist* newOneColumnList(fftdesc type)
{
    auto* l = new qlist(LSTstandard);
    l->addColumn(nullptr, type);
    return l;
}

// Takes the list over in either case: it goes to the entry's value, or is deleted when the entry
// cannot be had. The caller must not use it afterwards.
void putList(crb* row, int column, qlist* list)
{
    if (fldval* v = row->getFieldVal(column, true))
        v->setList(list, true, false);
    else
        delete list;
}

}  // namespace

// Row r holds the edge at index r - 1, so there is one more edge than there are columns: rows of
// 0, 100 and 250 describe two columns, from 0 to 100 and from 100 to 250.
void fldtree::loadColumnPositions(qlist& list)
{
    for (int32_t r = 1; r <= list.rowCount() && r - 1 <= TREEmostColumns; ++r) {
        // A position beyond the columns adds one.
        while (r - 1 > columnCount() && r < list.rowCount())
            addColumn("", defaultWidth());
        fldval v;
        list.getColVal(r, 1, fftInteger, 0, v);
        // Clamped before narrowing to 16 bits: -5 is kept as 0 and 40000 as 32767.
        positions[size_t(r - 1)] = int16_t(std::clamp<int32_t>(v.getLong(), 0, 32767));
    }
    // The first edge is 0 whatever the list says. The widths are brought into step only now, when
    // all the edges are final.
    positions[0] = 0;
    syncColumnWidths();
}

// Writes the form that loadColumnPositions reads, left edge first: two columns give three rows.
// The caller owns the list.
qlist* fldtree::storeColumnPositions() const
{
    qlist* list = newOneColumnList(fftdesc{fftInteger, 0, 4});
    for (int32_t n = 0; n <= columnCount(); ++n) {
        int32_t made = 0;
        list->insertRow(0, nullptr, 0, &made);
        fldval cell;
        cell.setLong(positions[size_t(n)]);
        list->putColVal(made, 1, cell);
    }
    return list;
}

fldtree* TREEmakeField(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    // Comes before the tree is made, because the constructor is given this record.
    LSTlistBoxStyle(format, record);
    auto* t = new fldtree(&record);
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    const uint32_t flags2 = uint32_t(format.fieldLong(WRfldFlags2));
    if (flags & (1u << LBOXbitMultiple))
        t->optionsA |= LSTaMultiple;
    if (flags2 & (1u << LBOXbitStyled))
        t->optionsC |= LSTcStyledText;
    if (flags2 & (1u << LBOXbitAcceptsDrops))
        t->optionsB |= LSTbAcceptsDrops;
    if (flags & (1u << LBOXbitDropsBetween))
        t->optionsB |= LSTbDropsBetween;
    // The defaults first, then what the record holds (the window layer sets the defaults again
    // after making the field: the tree keeps what it read).
    t->setDefaults();
    // This is null when the class has no settings row. The readers accept that: the settings keep
    // their defaults and readColumns still adds one column.
    crb* row = LSTsubRecord(format, false);
    readSettings(*t, row);
    readColumns(*t, row);
    t->settingsRead = true;
    // The tree takes a copy, since the list found here belongs to the record, and builds its lines
    // from that copy. An empty list leaves designList unset.
    if (qlist* design = storedList(row, setDesignList); design && design->rowCount()) {
        t->designList = std::make_unique<qlist>(LSTstandard);
        t->designList->copyFrom(*design);
        t->rebuildFromList(*t->designList);
    }
    (void)container;
    return t;
}

// The return is false on every path, so filling in the row is only a side effect and the
// assignment itself is left to the caller.
bool TREErecordAttribute(wrfmt& format, int, int code, fldval*, fldval&)
{
    // A tree list's first setting given to its record (by a class source, say) starts the
    // settings row from the tree's defaults, so that what is not given keeps its default.
    if (code != FLDopAssign || format.fieldKind() != WRkindTreeList || LSTsubRecord(format, false))
        return false;
    // The test above looked for a row without making one; this call makes it. Later assignments
    // find the row and stop at that test, so settings already given are not reset.
    crb* row = LSTsubRecord(format, true);
    if (!row)
        return false;
    const auto put = [row](int column, int32_t n) { LSTsubPutLong(row, column, n); };
    put(setVerticalLines, 1);
    put(setHorizontalLines, 1);
    put(setShowIcons, 1);
    put(setBoxesAtLevel, 1);
    put(setBoxIcon, TREEboxIcon);
    put(setDefaultIcon, TREEdefaultIcon);
    put(setLeftMargin, TREEdefaultMargin);
    put(setIndent, TREEdefaultIndent);
    put(setExtraSpacing, 0);
    put(setOpenImageMode, 0);
    put(setColumnCount, 0);
    put(setDefaultWidth, 0);
    // The value is 0x1A. Both colour bits are set so that readColumns takes the two colours put
    // below, and hdrShown is left out, so the header starts hidden.
    put(setHeaderFlags, int32_t(hdrColourStored | hdrTextColourStored | hdrResizable));
    put(setHeadingColour, int32_t(TREEheadingColour));
    put(setHeadingTextColour, int32_t(TREEdefaultColour));
    put(setThemeMode, 0);
    return false;
}

// The counterpart of readSettings and readColumns: a setting added to one side needs the same
// entry number and meaning on the other.
void TREEstoreField(fldtree& t, wrfmt& format)
{
    crb* row = LSTsubRecord(format, true);
    if (!row)
        return;
    const auto put = [row](int column, int32_t n) { LSTsubPutLong(row, column, n); };
    put(setVerticalLines, t.verticalLines);
    put(setHorizontalLines, t.horizontalLines);
    put(setShowIcons, t.showIcons);
    put(setBoxesAtLevel, t.boxesAtLevel);
    put(setBoxIcon, t.boxIcon);
    put(setDefaultIcon, t.defaultIcon);
    put(setLeftMargin, t.textIndent);
    put(setIndent, t.indent);
    put(setExtraSpacing, t.extraSpacing);
    if (qlist* design = t.designList.get(); design && design->rowCount()) {
        // putList gives its list away while the tree goes on using designList, so the row gets a
        // copy.
        auto* copy = new qlist(LSTstandard);
        copy->copyFrom(*design);
        putList(row, setDesignList, copy);
    }
    put(setOpenImageMode, t.openImageMode);
    put(setColumnCount, t.columnCount());
    put(setDefaultWidth, t.defaultColumnWidth);
    qlist* headings = newOneColumnList(fftdesc{fftChar, 0, TREEheadingMost});
    // One row for each heading, in column order, because readColumns matches headings to columns
    // by row number alone.
    for (const auto& h : t.headings) {
        str255 text(int(h->text.size()), h->text.data(), STRtagOs);
        headings->insertRow(0, &text, 0);
    }
    putList(row, setHeadings, headings);
    // Both colours are written below, so both bits are set; without them readColumns would ignore
    // the stored colours. With resizable columns, a shown header and full row highlight, the flags
    // come to 0x3A.
    uint32_t flags = hdrColourStored | hdrTextColourStored;
    const auto bitIf = [](bool on, uint32_t bit) { return on ? bit : 0u; };
    flags |= bitIf(t.optionsC & LSTcPaintsAll, hdrColumnLines) | bitIf(t.columnsResizable, hdrResizable);
    flags |= bitIf(t.boldHeadings, hdrBold) | bitIf(!t.headerHidden, hdrShown) | bitIf(t.columnsSetUp, hdrSetUp);
    flags |= bitIf(!t.fullRowHighlight, hdrNoFullRow);
    put(setHeaderFlags, int32_t(flags));
    put(setHeadingColour, int32_t(t.headingColour));
    put(setHeadingTextColour, int32_t(t.headingTextColour));
    putList(row, setPositions, t.storeColumnPositions());
    put(setThemeMode, t.themeMode);
}
