// The tab pane's notation: its tabs (count, current tab, captions, tooltips, icons, names), its
// look (placement, style, rows, icons, colours) and the methods that hide, disable and share.
// Tab numbers in the notation are absolute (hidden tabs count).
#include "listfields/tabpaneattrs.h"

#include "fields/attributes.h"
#include "fields/tree.h"
#include "listfields/tabpane.h"
#include "notation/item.h"
#include "notation/params.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/winbackground.h"
#include "windows/winfields.h"
#include "windows/winstatusbar.h"

namespace {

// Several numbers lead to one handler: the three count ids read and set the same tab count, the
// current tab and current page ids select the same way, and the two icon ids both mean the icon of
// the current tab.
enum : int {
    idShowTab = 186,
    idTabShown = 187,
    idEnableTab = 188,
    idTabEnabled = 189,
    idIconId = 250,
    idHorzScrollBar = 409,
    idVertScrollBar = 410,
    idHorzScrollPos = 498,
    idVertScrollPos = 499,
    idTabCountOld = 797,
    idCurrentColour = 832,
    idOtherColour = 833,
    idTabCount = 840,
    idCaption = 841,
    idPlacement = 842,
    idStyle = 843,
    idShowIcons = 844,
    idStripFocus = 845,
    idSeveralRows = 846,
    idIconsOnly = 847,
    idTabIcon = 848,
    idTooltip = 849,
    idCurrentTab = 864,
    idCurrentPage = 865,
    idPageCount = 866,
    idCaptions = 928,
    idTooltips = 929,
    idShared = 936,
    idFieldTab = 937,
    idTabName = 1079,
    idTabList = 1112,
    idSetTabs = 1113,
};
// Constants: the tab styles 674 to 678 (themed, standard, stacked, slanted, curved) and the
// placements 679 (top) and 680 (bottom).
constexpr int firstStyleConstant = 674, lastStyleConstant = 678, topConstant = 679, bottomConstant = 680;

// Incoming text is converted to the OS character set, the form in which captions, tooltips and
// names are kept here; setText does the reverse on the way out.
std::string textOf(fldval& v)
{
    str255 text;
    v.getChar(text);
    text.convertCharset(STRtagOs);
    return std::string(text.cstring(STRtagOs), size_t(text.length()));
}

void setText(fldval& result, const std::string& text)
{
    // The length is capped at 255 before the narrowing to int, so a longer text is cut to its
    // first 255 bytes, counted in the OS character set before the conversion.
    str255 out(int(std::min<size_t>(text.size(), 255)), text.data(), STRtagOs);
    out.convertCharset(STRtagInternal);
    result.setChar(out, 0);
}

void setBool(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

bool longParam(notationparams& params, int n, int32_t& out) { return WINSTparameterNumber(params, n, out); }

// The field an item reference parameter names (a field of a window), null when it names none.
fldbasic* fieldParam(notationparams& params, int n)
{
    fldval v;
    if (!params.get(n, v) || v.type() != fftItemRef)
        return nullptr;
    // The item may be null, and its kind decides whether the cast below is valid, so both are
    // tested first; any other kind of item counts as naming no field.
    notationitem* item = v.getItemRef(false, true);
    if (!item || item->kind() != WINkindFieldItem)
        return nullptr;
    return static_cast<fielditem*>(item)->field();
}

// The pane's background object an item reference parameter names, null when it names none.
fldbobj* objectParam(fldtpane& p, notationparams& params, int n)
{
    fldval v;
    if (!params.get(n, v) || v.type() != fftItemRef)
        return nullptr;
    notationitem* item = v.getItemRef(false, true);
    if (!item || !NOTisItem(item) || item->kind() != WINkindBackgroundItem)
        return nullptr;
    auto* b = static_cast<winbobjitem*>(item);
    // An object held by another pane or window is turned into null here. The last line then
    // answers null for it whatever holdsObject says, so callers get either an object of this pane
    // or nothing.
    fldbobj* o = b->holder() == &p ? b->object() : nullptr;
    return p.holdsObject(o) ? o : nullptr;
}

// Joins the stored sources, not the calculated texts, in absolute order with hidden tabs included.
// Each entry ends in a carriage return, the last one too: captions A and B give "A\rB\r", which
// splitInto reads back into the same two tabs.
std::string joined(fldtpane& p, bool tooltips)
{
    std::string out;
    for (int n = 1; n <= p.tabCount; ++n) {
        qpanetab* t = p.findTab(n, false);
        out += tooltips ? t->tooltip.source : t->caption.source;
        out += '\r';
    }
    return out;
}

// Gives every tab one line of the text. Tabs without a line get an empty text and lines beyond the
// tab count are ignored: "A\rB" on three tabs sets A, B and an empty third, so a short text clears
// the rest rather than leaving it alone.
void splitInto(fldtpane& p, const std::string& text, bool tooltips)
{
    size_t from = 0;
    for (int n = 1; n <= p.tabCount; ++n) {
        std::string part;
        if (from <= text.size()) {
            size_t cr = text.find('\r', from);
            part = text.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
            // One past the size marks the text as used up. A position equal to the size is still a
            // valid, empty last line, while substr would throw for anything beyond it, which the
            // test above prevents.
            from = cr == std::string::npos ? text.size() + 1 : cr + 1;
        }
        qpanetab* t = p.findTab(n, false);
        if (tooltips)
            p.setTabTooltip(*t, part);
        else
            p.setTabCaption(*t, part);
    }
    p.requestLayout();
    p.redrawPane();
}

// After a field or object changed its page: the page shown and the strip.
void redrawPage(fldtpane& p)
{
    if (os::Win w = p.pageWindow(p.currentRecord()))
        WNDinvalidateRect(w, nullptr);
    p.redrawPane();
}

// Answers true when the id is one of the methods, even if the call itself failed; the failure is
// then in the result. False lets TPANEnotation go on to the properties.
bool methods(fldtpane& p, int m1, notationparams& params, fldval& result)
{
    int32_t n = 0, v = 0;
    switch (m1) {
    case idShowTab:
    case idEnableTab: {
        // Both parameters must be numbers and the tab must exist, hidden or not. The second one
        // says shown or enabled, the opposite of what the setters take, so 0 hides or disables and
        // any other number shows or enables.
        const bool ok = longParam(params, 1, n) && longParam(params, 2, v) && p.findTab(n, false);
        bool done = ok && (m1 == idShowTab ? p.setTabHidden(n, v == 0) : p.setTabDisabled(n, v == 0));
        setBool(result, done);
        return true;
    }
    case idTabShown:
    case idTabEnabled: {
        qpanetab* t = longParam(params, 1, n) ? p.findTab(n, false) : nullptr;
        // A number that names no tab answers 0, the same as a hidden or disabled tab.
        result.setLong(t ? (m1 == idTabShown ? !t->hidden() : !t->disabled()) : 0);
        return true;
    }
    case idShared:
    case idFieldTab: {
        fldbasic* f = fieldParam(params, 1);
        fldbobj* o = f ? nullptr : objectParam(p, params, 1);
        // Fields on the pages are children of the pane itself, not of the page, so the parent test
        // is enough to keep out fields from elsewhere. Objects were already checked by
        // objectParam.
        if ((!f || f->parent != &p) && !o) {
            result.setLong(0);
            return true;
        }
        // The second parameter is optional and turns the query into a change.
        const bool given = longParam(params, 2, v);
        if (o) {
            if (m1 == idShared) {
                if (given)
                    p.setObjectShared(o, v != 0, p.objectTab(o));
                // After a change the answer 1 means the call was carried out, also when sharing
                // was switched off; only the call without a second parameter reports whether the
                // object is shared. Fields answer the same way below.
                result.setLong(given ? 1 : p.findShared(o) ? 1 : 0);
            } else {
                // 0 stands for no move, since only numbers from 1 to the tab count move the
                // object. The call then just answers the tab it is on.
                result.setLong(p.objectTab(o, given ? v : 0));
            }
            if (given)
                redrawPage(p);
            return true;
        }
        if (m1 == idShared) {
            // The tab the field is on now is read first and handed over as the home tab for the
            // sharing.
            if (given)
                p.setFieldShared(f, v != 0, p.fieldTab(f));
            result.setLong(given ? 1 : p.findShared(f) ? 1 : 0);
        } else {
            result.setLong(p.fieldTab(f, given ? v : 0));
        }
        if (given)
            redrawPage(p);
        return true;
    }
    default: return false;
    }
}

// Takes an absolute number and answers whether it names a selectable tab, not whether the change
// went through: field event 43 can refuse it and the old tab stays current.
bool setCurrentTab(fldtpane& p, fldval& value)
{
    bool ok = false;
    const int32_t n = value.getLongConv(ok);
    if (!ok || n < 1 || n > p.tabCount || !p.isTabSelectable(n))
        return false;
    // The current tab is a visible number, hence the conversion, while eventTab is absolute.
    // Testing eventTab keeps a handler of the tab event from announcing the same change again from
    // within it. The pane can go while the event is delivered, so nothing after selectTab, here or
    // in the callers, may use it.
    if (p.toVisible(n) != p.current && n != p.eventTab)
        p.selectTab(n, nullptr);
    return true;
}

bool setStyle(fldtpane& p, fldval& value)
{
    bool ok = false;
    const int32_t c = value.getLongConv(ok);
    if (!ok || c < firstStyleConstant || c > lastStyleConstant)
        return false;
    // The themed look is a bit in the top four, outside the drawing style mask, so both groups are
    // cleared before the new style goes in.
    p.style &= ~(uint32_t(TPANEdrawStyle) | 0xF0000000u);
    // Indexed by the constant less 674: 677 gives entry 3, slanted on a single row. Slanted and
    // curved force the single row, but the other styles leave that flag as it is, so going from
    // curved back to standard keeps one row.
    static const uint32_t bits[] = {TPANEthemed, 0, TPANEstacked, TPANEslanted | TPANEsingleRow,
                                    TPANEcurved | TPANEsingleRow};
    p.style |= bits[c - firstStyleConstant];
    if (c == lastStyleConstant && p.currentColour == TPANEdefaultColour)
        p.currentColour = TPANEfaceColour;
    p.requestLayout();
    p.redrawPane();
    return true;
}

int styleConstant(fldtpane& p)
{
    // Themed is tested first because it leaves the drawing style bits at 0, which would otherwise
    // read as standard. The plain style has no constant of its own and answers as standard.
    if (p.style & TPANEthemed)
        return firstStyleConstant;
    switch (p.drawStyle()) {
    case TPANEstacked: return firstStyleConstant + 2;
    case TPANEslanted: return firstStyleConstant + 3;
    case TPANEcurved: return firstStyleConstant + 4;
    default: return firstStyleConstant + 1;
    }
}

// A flag of the style word (or of the state, for icons only).
bool flagProperty(fldtpane& p, int m1, int m2, fldval* value, fldval& result)
{
    // These two styles exist only on a single row, so several rows cannot be switched on or off
    // while one of them is set.
    const bool curvedOrSlanted = p.drawStyle() == TPANEslanted || p.drawStyle() == TPANEcurved;
    if (m2 == FLDopCanAssign) {
        setBool(result, m1 == idSeveralRows ? !curvedOrSlanted : m1 == idIconsOnly ? p.singleRow() : true);
        return true;
    }
    // Icons only lives in the state byte, so the bit picked for it here is not used. Several rows
    // is the single row flag turned round, which is why its reading and setting below are
    // inverted.
    const uint32_t bit = m1 == idShowIcons ? TPANEicons : m1 == idStripFocus ? TPANEstripFocus : TPANEsingleRow;
    if (m2 == FLDopGet) {
        if (m1 == idIconsOnly)
            setBool(result, p.state & TPANEiconsOnly);
        else
            setBool(result, m1 == idSeveralRows ? !(p.style & bit) : (p.style & bit) != 0);
        return true;
    }
    if (!value)
        return false;
    bool ok = false;
    const bool on = value->getLongConv(ok) != 0;
    // A refused setting still counts as handled: the result is false but the function answers
    // true.
    if ((m1 == idSeveralRows && curvedOrSlanted) || (m1 == idIconsOnly && !p.singleRow())) {
        setBool(result, false);
        return true;
    }
    if (m1 == idIconsOnly) {
        p.state = uint8_t(on ? p.state | TPANEiconsOnly : p.state & ~TPANEiconsOnly);
    } else if (m1 == idSeveralRows) {
        p.style = on ? p.style & ~bit : p.style | bit;
        // Icons only and a scrolled first tab belong to the single row, so both are reset when the
        // rows come back.
        if (on) {
            p.state &= uint8_t(~TPANEiconsOnly);
            p.firstShown = 1;
        }
    } else {
        p.style = on ? p.style | bit : p.style & ~bit;
        // The window flag says the opposite of the style flag. In design mode and on a paged pane
        // only the style is kept, and the window's focus behaviour is left alone.
        if (m1 == idStripFocus && !p.paged() && !p.inDesign())
            p.windowFlags = uint8_t(on ? p.windowFlags & ~FLDwNoFocus : p.windowFlags | FLDwNoFocus);
    }
    p.requestLayout();
    p.redrawPane();
    setBool(result, true);
    return true;
}

// Builds one row per tab with caption source, tooltip source and icon number. Hidden tabs get a
// row as well, so the row number equals the absolute tab number, as tabListSet expects.
bool tabListGet(fldtpane& p, fldval& result)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return false;
    RECDEFsetColumnType(*d, 1, fftdesc{fftChar, 0, 255});
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 255});
    RECDEFsetColumnType(*d, 3, fftdesc{fftInteger, 0, 0});
    auto* list = new qlist(d, true, false, error);
    for (int n = 1; n <= p.tabCount; ++n) {
        qpanetab* t = p.findTab(n, false);
        int32_t row = 0;
        list->addRow(&row);
        fldval cell;
        setText(cell, t->caption.source);
        list->putColVal(row, 1, cell);
        setText(cell, t->tooltip.source);
        list->putColVal(row, 2, cell);
        cell.setLong(t->iconId);
        list->putColVal(row, 3, cell);
    }
    result.setList(list, true, false);
    return true;
}

// Reads the columns tabListGet writes. Only rows that have a tab are used, and tabs beyond the
// last row keep what they have: two rows on five tabs change tabs 1 and 2. The tab count never
// changes, and an empty list answers false.
bool tabListSet(fldtpane& p, fldval* value)
{
    qlist* list = value && value->type() == fftList ? value->getList(false, true, false) : nullptr;
    if (!list)
        return false;
    bool any = false;
    for (int32_t n = 1; n <= list->rowCount() && n <= p.tabCount; ++n) {
        qpanetab* t = p.findTab(n, false);
        fldval cell;
        list->getColVal(n, 1, fftChar, 0, cell);
        p.setTabCaption(*t, textOf(cell));
        list->getColVal(n, 2, fftChar, 0, cell);
        p.setTabTooltip(*t, textOf(cell));
        list->getColVal(n, 3, fftInteger, 0, cell);
        bool ok = false;
        // No redraw for each icon, as the whole pane is laid out and redrawn once after the loop.
        p.setTabIcon(*t, cell.getLongConv(ok), false);
        any = true;
    }
    p.requestLayout();
    p.redrawPane();
    return any;
}

// The properties of the current tab: icon, caption, tooltip, name.
bool currentTabProperty(fldtpane& p, int m1, int m2, fldval* value, fldval& result)
{
    // Null when the current visible number matches no tab. Reading then gives 0 or an empty text,
    // and assigning answers false.
    qpanetab* t = p.currentRecord();
    if (m2 == FLDopCanAssign) {
        setBool(result, t != nullptr);
        return true;
    }
    if (m2 == FLDopGet) {
        if (m1 == idIconId || m1 == idTabIcon)
            result.setLong(t ? t->iconId : 0);
        else
            setText(result, !t ? std::string{}
                               : m1 == idCaption ? t->caption.source
                               : m1 == idTooltip ? t->tooltip.source
                                                 : t->name);
        return true;
    }
    if (!t || !value) {
        setBool(result, false);
        return true;
    }
    bool ok = true;
    if (m1 == idIconId || m1 == idTabIcon) {
        const int32_t id = value->getLongConv(ok);
        // An unchanged icon number is skipped but still counts as success; only a value that does
        // not convert makes the result false.
        if (ok && id != t->iconId)
            p.setTabIcon(*t, id, true);
    } else if (m1 == idCaption) {
        ok = p.setTabCaption(*t, textOf(*value));
    } else if (m1 == idTooltip) {
        ok = p.setTabTooltip(*t, textOf(*value));
    } else {
        t->name = textOf(*value).substr(0, 80);
    }
    p.requestLayout();
    p.redrawPane();
    setBool(result, ok);
    return true;
}

// The pages' scroll bars and their positions, the same on every page.
bool scrollProperty(fldtpane& p, int m1, int m2, fldval* value, fldval& result)
{
    bool ok = false;
    if (m1 == idHorzScrollBar || m1 == idVertScrollBar) {
        const uint32_t bit = m1 == idVertScrollBar ? TPANEpageVScroll : TPANEpageHScroll;
        if (m2 == FLDopGet) {
            setBool(result, (p.style & bit) != 0);
        } else if (m2 == FLDopCanAssign || !value) {
            // One line for two cases: the question whether it can be assigned answers true, an
            // assignment that came without a value answers false.
            setBool(result, m2 == FLDopCanAssign);
        } else {
            p.style = value->getLongConv(ok) ? p.style | bit : p.style & ~bit;
            p.computePageRect();
            p.updatePageScrollRanges();
            setBool(result, true);
        }
        return true;
    }
    if (m2 == FLDopGet) {
        result.setLong(p.pageScrollPosition(m1 == idVertScrollPos));
    } else if (m2 == FLDopCanAssign || !value) {
        setBool(result, m2 == FLDopCanAssign);
    } else {
        const int32_t position = value->getLongConv(ok);
        if (ok)
            p.scrollPages(m1 == idVertScrollPos, position);
        setBool(result, ok);
    }
    return true;
}

// The value is null for everything but an assignment with a parameter, so the handlers use it both
// as the value and as the sign that there is one. False means the id or operation is not handled
// here; a refused assignment is true with a false result.
bool properties(fldtpane& p, int m1, int m2, fldval* value, fldval& result)
{
    const bool assign = m2 == FLDopAssign;
    if (m2 != FLDopGet && m2 != FLDopAssign && m2 != FLDopCanAssign)
        return false;
    if (p.paged() && (m1 == idCaptions || m1 == idTooltips || m1 == idTabList || m1 == idSetTabs)) {
        setBool(result, false);
        return true;
    }
    bool ok = false;
    switch (m1) {
    case idTabCountOld:
    case idTabCount:
    case idPageCount:
        if (m2 == FLDopGet)
            result.setLong(p.tabCount);
        else
            setBool(result, m2 == FLDopCanAssign || (value && p.setTabCount(value->getLongConv(ok))));
        return true;
    case idCurrentTab:
    case idCurrentPage:
        if (m2 == FLDopGet)
            result.setLong(p.currentAbsolute());
        else
            setBool(result, m2 == FLDopCanAssign || (value && setCurrentTab(p, *value)));
        return true;
    case idCurrentColour:
    case idOtherColour: {
        // A reference, so that reading and setting work on the chosen member itself and both
        // colours share the code.
        uint32_t& colour = m1 == idCurrentColour ? p.currentColour : p.otherColour;
        if (m2 == FLDopGet) {
            result.setLong(int32_t(colour));
        } else if (m2 == FLDopCanAssign || p.paged() || !value) {
            setBool(result, !p.paged());
        } else {
            colour = uint32_t(value->getLongConv(ok));
            p.redrawPane();
            setBool(result, true);
        }
        return true;
    }
    case idHorzScrollBar:
    case idVertScrollBar:
    case idHorzScrollPos:
    case idVertScrollPos: return scrollProperty(p, m1, m2, value, result);
    case idIconId:
    case idTabIcon:
    case idCaption:
    case idTooltip:
    case idTabName: return currentTabProperty(p, m1, m2, value, result);
    case idPlacement:
        if (m2 == FLDopGet) {
            result.setConst(int16_t(p.atBottom() ? bottomConstant : topConstant));
        } else if (m2 == FLDopCanAssign) {
            setBool(result, true);
        } else {
            const int32_t c = value ? value->getLongConv(ok) : 0;
            // Only the two placement constants are taken. Without a value ok stays false, so the 0
            // above is never mistaken for one.
            const bool maps = ok && (c == topConstant || c == bottomConstant);
            if (maps)
                p.style = c == bottomConstant ? p.style | TPANEbottom : p.style & ~uint32_t(TPANEbottom);
            p.requestLayout();
            p.computeTabWidths();
            p.redrawPane();
            setBool(result, maps);
        }
        return true;
    case idStyle:
        if (m2 == FLDopGet)
            result.setConst(int16_t(styleConstant(p)));
        else
            setBool(result, m2 == FLDopCanAssign || (value && setStyle(p, *value)));
        return true;
    case idShowIcons:
    case idStripFocus:
    case idSeveralRows:
    case idIconsOnly: return flagProperty(p, m1, m2, value, result);
    case idCaptions:
    case idTooltips:
        if (m2 == FLDopGet)
            setText(result, joined(p, m1 == idTooltips));
        else if (assign && value)
            splitInto(p, textOf(*value), m1 == idTooltips);
        if (m2 != FLDopGet)
            setBool(result, true);
        return true;
    case idTabList:
        if (m2 != FLDopGet)
            return false;
        return tabListGet(p, result);
    case idSetTabs:
        if (m2 == FLDopCanAssign)
            return false;
        setBool(result, tabListSet(p, value));
        return true;
    default: return false;
    }
}

}  // namespace

bool TPANEnotation(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    fldtpane* p = TPANEof(&field);
    if (!p || m3 != 0)
        return false;
    // Done on every access, reads included, before anything else is looked at.
    p->previousTab = 0;
    if (m2 == FLDopAssign && p->inDesign())
        FLDmarkChanged(p, true);
    // Methods arrive as a read with parameters, so they are tried before the properties. A
    // property read that happens to carry parameters is declined by methods and goes on below.
    if (m2 == FLDopGet && params.hasParams() && methods(*p, m1, params, result))
        return true;
    // A method named without parameters answers as one that names no tab.
    if (m2 == FLDopGet && (m1 == idShowTab || m1 == idEnableTab || m1 == idShared || m1 == idFieldTab)) {
        result.setLong(0);
        return true;
    }
    if (m2 == FLDopGet && (m1 == idTabShown || m1 == idTabEnabled)) {
        result.setLong(0);
        return true;
    }
    fldval value;
    // The value is fetched for assignments only; in the other cases the properties get null.
    const bool given = m2 == FLDopAssign && params.get(1, value);
    // Setting the tabs from a list can also be called as a method, with the list as first
    // parameter. That comes in as a read, so it is caught here before the properties, which would
    // see no value.
    if (m1 == idSetTabs && m2 == FLDopGet && params.get(1, value)) {
        setBool(result, tabListSet(*p, &value));
        return true;
    }
    return properties(*p, m1, m2, given ? &value : nullptr, result);
}
