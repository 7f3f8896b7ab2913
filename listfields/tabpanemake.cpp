// A tab pane (or paged pane) made from its field record: the extra-properties row of column 3
// (style flags, icons only, indent, the two tab colours, the two kept values, the tab list, the
// shared fields), a page per tab, and the fields that name the pane as their container, each put
// on the page of the tab in the high half of its container reference.
#include "listfields/tabpanemake.h"

#include "fields/tree.h"
#include "listfields/tabpane.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/winbackground.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"
#include "windows/wrtabpane.h"

namespace {

enum : int {
    colStyle = 1,
    colIconsOnly = 2,
    colIndent = 3,
    colCurrentColour = 4,
    colOtherColour = 5,
    colExtra1 = 6,
    colExtra2 = 7,
    colTabs = 8,
};
enum : int { tabCaption = 1, tabTooltip = 2, tabIcon = 3, tabName = 4 };
constexpr uint32_t recordVScroll = 0x4000, recordHScroll = 0x2000;

// A pane waits for its window before it reads its record; the record's place is kept until then.
struct pendingLoad {
    wrfmt* format = nullptr;
    int line = 0;
    int32_t classWord = 0;
    bool design = false;
    RECREF context;
};

// A tab pane or paged pane of a window class, loaded from its field record once its window exists.
template <class Pane>
class fldwinpane : public Pane {
public:
    explicit fldwinpane(const FLDCREATE* record) : Pane(record) {}
    void createWindow(FLDCREATE& record) override
    {
        Pane::createWindow(record);
        if (pending.format) {
            pendingLoad load = pending;
            pending = {};
            TPANEloadFromRecord(*this, *load.format, load.line, load.design, load.context);
        }
    }
    pendingLoad pending;
};

std::string charOf(crb* row, int column)
{
    fldval* v = row ? row->getFieldVal(column, false) : nullptr;
    if (!v)
        return {};
    str255 text;
    v->getChar(text);
    text.convertCharset(STRtagOs);
    return std::string(text.cstring(STRtagOs), size_t(text.length()));
}

crb* extraRow(wrfmt& format)
{
    crb* record = WRFMTcurrentFieldRecord(format);
    fldval* held = record ? record->getFieldVal(3, false) : nullptr;
    return held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
}

void readTabs(fldtpane& pane, crb* extra)
{
    fldval* held = extra ? extra->getFieldVal(colTabs, false) : nullptr;
    qlist* list = held && held->type() == fftList ? held->getList(false, true, false) : nullptr;
    crb* single = held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
    const int32_t count = list ? list->rowCount() : single ? 1 : 0;
    if (count == 0) {
        pane.newPage();
        pane.setTabCaption(*pane.tabs.back(), TPANEnumberedText(TPANEtextNewTab, 1));
        return;
    }
    for (int32_t n = 1; n <= count && n <= TPANEmaxTabs; ++n) {
        pane.newPage();
        qpanetab& t = *pane.tabs[size_t(pane.tabCount - 1)];
        crb* row = single;
        if (list) {
            list->loadRow(n, false);
            row = list;
        }
        pane.setTabCaption(t, charOf(row, tabCaption));
        pane.setTabTooltip(t, charOf(row, tabTooltip));
        pane.setTabIcon(t, row->getLong(tabIcon), false);
        std::string name = charOf(row, tabName);
        t.name = name.substr(0, 80);
    }
}


// The fields that name the pane at line self as their container, each on its tab's page.
void buildChildren(fldtpane& pane, wrfmt& format, int self, int32_t classWord, bool design,
                   const std::vector<int32_t>& sharedLines)
{
    const int32_t count = format.firstListCount();
    int32_t place = 0;
    for (int i = 1; i <= count; ++i) {
        WRFMTsetCurrentField(format, i);
        int container = 0, tab = 0;
        WRFMTgetFieldContainerAndPane(format, container, tab);
        if (i == self || WRFMTgetFieldContainer(format) != self)
            continue;
        if (tab < 1 || tab > pane.tabCount)
            tab = pane.tabCount;
        WRFMTbuild inner;
        inner.container = &pane;
        inner.containerNumber = self;
        inner.classWord = (classWord & int32_t(0xFFFF0000)) | i;
        inner.number = ++place;
        inner.design = design;
        fldbasic* child = nullptr;
        WRFMTmakeField(format, child, inner);
        WRFMTsetCurrentField(format, self);
        if (!child)
            continue;
        pane.fieldTab(child, tab);
        for (int32_t line : sharedLines)
            if (line == i)
                pane.setFieldShared(child, true, tab);
    }
    WRFMTsetCurrentField(format, self);
}

// The background objects that name the pane at line self, each drawn in its tab's page window
// (a tab out of range: the last one).
void buildObjects(fldtpane& pane, wrfmt& format, int self, const std::vector<int32_t>& sharedLines)
{
    SUBWINbuildContainerBackground(pane, format, self);
    const int32_t count = WRFMTsecondListCount(format);
    for (int32_t i = 1; i <= count && !pane.objects.empty(); ++i) {
        WRFMTsetCurrentField(format, WRsecondBase + i);
        int container = 0, tab = 0;
        WRFMTgetFieldContainerAndPane(format, container, tab);
        if (format.currentField() != WRsecondBase + i || container != self)
            continue;
        if (tab < 1 || tab > pane.tabCount)
            tab = pane.tabCount;
        const int32_t ident = WRFMTcurrentFieldIdent(format);
        for (auto& o : pane.objects)
            if (o && o->identifier == ident) {
                o->window = pane.pageWindow(pane.findTab(tab, false));
                for (int32_t line : sharedLines)
                    if (line == WRsecondBase + i)
                        pane.setObjectShared(o.get(), true, tab);
            }
    }
    WRFMTsetCurrentField(format, self);
}

}  // namespace

fldbasic* TPANEmakeField(bool paged, wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    auto pend = [&](auto* pane) {
        pane->pending.format = &format;
        pane->pending.line = format.currentField();
        pane->pending.design = record.design != 0;
        pane->pending.context = WRFMTfieldContext(format, container);
        return static_cast<fldbasic*>(pane);
    };
    if (paged)
        return pend(new fldwinpane<fldppane>(&record));
    return pend(new fldwinpane<fldtpane>(&record));
}

void TPANEloadFromRecord(fldtpane& pane, wrfmt& format, int line, bool design, const RECREF& context)
{
    WRFMTsetCurrentField(format, line);
    pane.context = context;
    // The record read last stays valid only until the format reads another: flags first.
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    crb* extra = extraRow(format);
    uint32_t style = extra ? uint32_t(extra->getLong(colStyle)) : 0;
    style &= ~(TPANEpageVScroll | TPANEpageHScroll);
    if (flags & recordVScroll)
        style |= TPANEpageVScroll;
    if (flags & recordHScroll)
        style |= TPANEpageHScroll;
    pane.style = style;
    if (extra && pane.singleRow() && extra->getLong(colIconsOnly))
        pane.state |= TPANEiconsOnly;
    pane.indent = pane.storedIndent = 0;
    pane.currentColour = extra && (style & TPANEcurrentColourStored) ? uint32_t(extra->getLong(colCurrentColour))
                                                                      : TPANEdefaultColour;
    pane.otherColour =
        extra && (style & TPANEotherColourStored) ? uint32_t(extra->getLong(colOtherColour)) : TPANEdefaultColour;
    if (!pane.paged() && (style & TPANEstripFocus))
        pane.windowFlags &= uint8_t(~FLDwNoFocus);
    pane.extra1 = extra ? extra->getLong(colExtra1) : 0;
    pane.extra2 = extra ? extra->getLong(colExtra2) : 0;
    readTabs(pane, extra);
    pane.currentTab(1);
    const std::vector<int32_t> sharedLines = WRTPANEsharedLines(extra);
    pane.requestLayout();
    pane.computeTabWidths();
    if (!design)
        buildObjects(pane, format, line, sharedLines);
    buildChildren(pane, format, line, int32_t(pane.classWord), design, sharedLines);
    if (pane.drawStyle() == TPANEstacked)
        pane.computeTabWidths();
    if (!pane.shared.empty()) {
        pane.current = 0;
        pane.currentTab(1);
    }
    pane.updatePageScrollRanges();
    WRFMTsetCurrentField(format, line);
}
