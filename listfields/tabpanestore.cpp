// A live tab pane written back into its field record: the extra-properties row of column 3 (the
// style flags with both colours marked stored, icons only, the indent, the tab colours, the kept
// values, the tab list and the shared fields), the pages' scroll bars in column 12, and then the
// background objects and fields on its pages, each naming the pane and its tab (a shared one: its
// home tab).
#include "listfields/tabpanemake.h"

#include "fields/tree.h"
#include "listfields/tabpane.h"
#include "platform/wnd.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"
#include "windows/wrtabpane.h"

namespace {

enum : int { colTabs = 8, colDesignTab = 9, colShared = 10, lastColumn = 10 };
constexpr uint32_t recordVScroll = 0x4000, recordHScroll = 0x2000;
constexpr uint32_t windowVScroll = 0x00200000, windowHScroll = 0x00100000;

void setCell(qlist& list, int32_t row, int column, const std::string& text)
{
    str255 made(int(std::min<size_t>(text.size(), 255)), text.data(), STRtagOs);
    made.convertCharset(STRtagInternal);
    fldval cell;
    cell.setChar(made, 0);
    list.putColVal(row, column, cell);
}

qlist* tabList(fldtpane& p)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    const int columns = p.paged() ? 4 : 3;
    for (int c = 1; c <= columns; ++c)
        RECDEFsetColumnType(*d, c, fftdesc{c == 3 ? fftInteger : fftChar, 0, c == 4 ? 80 : 255});
    auto* list = new qlist(d, true, false, error);
    for (int n = 1; n <= p.tabCount; ++n) {
        qpanetab* t = p.findTab(n, false);
        int32_t row = 0;
        if (list->addRow(&row) != 0)
            break;
        setCell(*list, row, 1, t->caption.source);
        setCell(*list, row, 2, t->tooltip.source);
        fldval icon;
        icon.setLong(t->iconId);
        list->putColVal(row, 3, icon);
        if (p.paged() && !t->name.empty())
            setCell(*list, row, 4, t->name);
    }
    return list;
}

crb* newExtraRow(wrfmt& format)
{
    crb* holder = WRFMTfieldRecordAt(format, true);
    fldval* held = holder ? holder->getFieldVal(3, true) : nullptr;
    int error = 0;
    recdef* d = held ? RECDEFinit(error) : nullptr;
    if (!d)
        return nullptr;
    for (int c = 1; c <= lastColumn; ++c)
        RECDEFsetColumnType(*d, c, fftdesc{c == colTabs ? fftList : c == colShared ? fftBinary : fftInteger, 0, 0});
    auto* row = new crb(d, true, false, error);
    held->setCrb(row, true);
    return row;
}

// The format's line of a live field or object among those of the pane as they are written: the
// shared list names them by their line.
using storedLines = std::vector<std::pair<const void*, int>>;
std::string sharedBytes(fldtpane& p, const storedLines& lines)
{
    std::vector<int32_t> out;
    for (const qpaneshared& s : p.shared)
        for (const auto& [held, line] : lines)
            if (held && (held == s.field || held == s.object))
                out.push_back(line);
    return WRTPANEsharedBytes(out);
}

}  // namespace

void TPANEstoreIntoRecord(fldtpane& p, wrfmt& format)
{
    const int self = format.currentField();
    uint32_t flags = uint32_t(format.fieldLong(WRfldFlags)) & ~(recordVScroll | recordHScroll);
    if (os::Win w = p.pageWindow(p.findTab(1, false))) {
        const uint32_t style = WNDgetWindowLong(w, -16);
        flags |= (style & windowVScroll) ? recordVScroll : 0;
        flags |= (style & windowHScroll) ? recordHScroll : 0;
    } else {
        flags |= (p.style & TPANEpageVScroll) ? recordVScroll : 0;
        flags |= (p.style & TPANEpageHScroll) ? recordHScroll : 0;
    }
    format.setFieldLong(WRfldFlags, int32_t(flags));
    format.setFieldLong(2, p.paged() ? WRkindPagePane : WRkindTabPane);
    // The objects and fields on the pages first, so that the shared list can name their lines.
    storedLines lines;
    p.adoptObjects();
    for (const auto& o : p.objects) {
        const int tab = o && !o->inheritedFrom ? p.objectTab(o.get()) : 0;
        if (!tab)
            continue;
        const int line = WRFMTstoreObject(*o, format, int32_t((uint32_t(tab) << 16) | uint32_t(self & 0xFFFF)));
        if (line)
            lines.emplace_back(o.get(), line);
    }
    for (fldbasic* f = p.firstChild; f; f = f->nextSibling) {
        if (dynamic_cast<fldpane*>(f) || !f->isClassField())
            continue;
        const int tab = p.fieldTab(f);
        if (!tab)
            continue;
        const int line = FLDstoreField(f, format, int32_t((uint32_t(tab) << 16) | uint32_t(self & 0xFFFF)));
        if (line)
            lines.emplace_back(f, line);
    }
    WRFMTsetCurrentField(format, self);
    crb* row = newExtraRow(format);
    if (!row)
        return;
    row->setLong(1, int32_t(p.style | TPANEotherColourStored | TPANEcurrentColourStored));
    row->setLong(2, (p.state & TPANEiconsOnly) ? 1 : 0);
    row->setLong(3, p.storedIndent);
    row->setLong(4, int32_t(p.currentColour));
    row->setLong(5, int32_t(p.otherColour));
    row->setLong(6, p.extra1);
    row->setLong(7, p.extra2);
    row->setLong(colDesignTab, std::max(p.currentAbsolute(), 1));
    if (qlist* list = tabList(p)) {
        fldval* held = row->getFieldVal(colTabs, true);
        held->setList(list, true, false);
    }
    WRFMTsetColumnBytes(row, colShared, sharedBytes(p, lines));
}

bool TPANEstoreField(fldbasic* field, wrfmt& format)
{
    fldtpane* p = TPANEof(field);
    if (!p)
        return false;
    TPANEstoreIntoRecord(*p, format);
    return true;
}
