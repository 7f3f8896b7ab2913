// The status bar of an open window and its notation; see winstatusbar.h.
#include "windows/winstatusbar.h"

#include "windows/winattrs.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fields/statusbar.h"
#include "fields/styletable.h"
#include "fields/tree.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "library/qspec.h"
#include "library/systables.h"
#include "platform/gdifonts.h"
#include "platform/wndcomponents.h"
#include "values/fldval.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace {

constexpr int opGet = 0, opSet = 9, opCanAssign = 10, opConstantList = 29;
// The pixels a bar's frame adds to its font's height.
constexpr int32_t statusBarFrame = 9;
// Pane list rows of a class that keeps none: one pane, as a new row gets, stretched across the
// bar so that a menu line's help or a message shows whole.
constexpr uint32_t defaultPaneFlags = SBARaddedFlags | SBARstretch;

uint32_t componentOf(int32_t place) { return place == WINSTstatusBarTop ? WNDcompTopBar : WNDcompBottom; }

// A bar's height: its font's and its frame's.
int32_t frameHeight(qfnt font) { return GDIfontHeight(&font) + statusBarFrame; }

// The class's status bar font (column 25) resolved against its library's font table; false when
// the class sets none.
bool classStatusFont(wrfmt& format, qfnt& out)
{
    qspec font;
    if (!format.statusFont(font) || !WINSTwindowFonts(format.library()))
        return false;
    FONTfromSpec(font, out, format.library(), false);
    out.size = uint8_t(std::clamp<int32_t>(font.second, 1, WINSTlargestStatusFont));
    out.style = uint8_t(font.third);
    return true;
}

fldstatusbar* makeStatusBar(fldwininst& w)
{
    // The bar stands beside the window's fields in their host.
    os::Win parent = WNDcomponentHost(FLDgetHwnd(&w));
    if (!parent)
        return nullptr;
    qrect client;
    WNDgetClientRect(parent, &client);
    FLDCREATE rec;
    rec.initFromParent(&w, nullptr);
    rec.parentWindow = parent;
    rec.kind = FLDkindStatusBar;
    rec.number = WINSTstatusBarNumber;
    rec.componentKind = componentOf(w.statusBarPlace);
    auto* bar = new fldstatusbar(&rec);
    // The panes' calculations find their names in the window instance.
    if (wininst* instance = w.windowInstance())
        bar->context = instance->levelContext;
    bar->setDefaults();
    int error = 0;
    wrfmt format(w.cls.library, w.cls.number, false, &error);
    // As high as the class's font and the bar's frame.
    rec.rect = qrect{0, 0, std::max<int32_t>(client.right - client.left, 1),
                     (error ? frameHeight(FLDfontOf(bar)) : WRFMTstatusBarHeight(format)) - 1};
    bar->createWindow(rec);
    bar->barAtTop = w.statusBarPlace == WINSTstatusBarTop;
    if (!error) {
        // The class's line along the bar's edge that faces the window.
        bar->setEdgeStyle(int16_t(format.mainLong(WRmainStatusBarLine)));
        WRFMTapplyStatusBar(format, *bar);
    }
    WNDchangeComponentId(FLDgetHwnd(bar), rec.componentKind);
    return bar;
}

// The members of the panes group; a window without a status bar gets one when a pane is added,
// with no panes but the one added.
bool panesGroup(fldwininst& w, fldstatusbar* bar, int member, notationparams& params, fldval& result)
{
    if (member == NOTidAdd && !bar && (bar = makeStatusBar(w)) != nullptr)
        bar->addPanes(0, 0, 0);
    if (!bar) {
        WINpanes none;
        return WINstatusPanesGroup(none, WINpaneOwner{&w, {}}, member, params, result);
    }
    WINpanes panes(*bar);
    return WINstatusPanesGroup(panes, WINpaneOwner{&w, {}}, member, params, result);
}

// The status bar's style (887): set on the field, which takes its values in place of its own
// (its text colour back to the default first).
bool styleAttribute(fldwininst& w, fldstatusbar& bar, int op, notationparams& params, fldval& result)
{
    auto* library = static_cast<tqappfile*>(bar.getLibrary(w.cls.library));
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (op == opGet) {
        const std::string name = WINSTstyleName(bar.styleSlot.library, bar.styleSlot.number);
        result.setCharData(STRtagInternal, name.data(), int32_t(name.size()), 0);
        return true;
    }
    if (op != opSet)
        return false;
    int32_t number = 0;
    const bool ok = WINSTstyleNumber(library, params, number);
    if (ok)
        WINSTsetStatusBarStyle(bar, library, number);
    NOTsetBool(result, ok);
    return true;
}

bool currentPane(fldstatusbar* bar, int op, notationparams& params, fldval& result)
{
    if (op == opGet) {
        result.setLong(bar ? bar->currentPane : 0);
        return true;
    }
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (op != opSet)
        return false;
    int32_t n = -1;
    bool ok = bar && WINSTparameterNumber(params, 1, n) && n >= 0 && n <= bar->count();
    if (ok && n != bar->currentPane) {
        bar->setCurrentPane(n);
        bar->invalidateRect(nullptr);
    }
    NOTsetBool(result, ok);
    return true;
}

// The status bar's font by the font table (465) and its size in points (466, at most 72).
bool fontAttribute(fldstatusbar& bar, int id, int op, notationparams& params, fldval& result)
{
    fldval value;
    const bool given = op == opSet && params.get(1, value);
    // The name of the font's entry (code 690), and its number: a font no entry names reads as the
    // table's default entry.
    if (id == WINidStatusFont && op == WINpropFontName)
        return WINSTfontAttribute(&bar, WINpropFontName, opGet, nullptr, result);
    if (id == WINidStatusFont && op == opGet) {
        WINSTfontAttribute(&bar, id, op, nullptr, result);
        bool ok = false;
        if (result.getLongConv(ok) == 0)
            if (LIBfontTable* table = WINSTwindowFonts(static_cast<tqappfile*>(bar.getLibrary(nullptr))))
                result.setLong(table->defaultIndex + 1);
        return true;
    }
    if (id == WINidStatusFont)
        return WINSTfontAttribute(&bar, id, op, given ? &value : nullptr, result);
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (op == opGet) {
        result.setLong(FLDfontOf(&bar).size);
        return true;
    }
    if (op != opSet)
        return false;
    bool ok = false;
    const int32_t size = given ? value.getLongConv(ok) : 0;
    ok = ok && size >= 1 && size <= WINSTlargestStatusFont;
    if (ok && size != FLDfontOf(&bar).size) {
        FLDtextSpec spec = bar.textSpec;
        spec.size = uint16_t(size);
        FLDsetTextSpec(&bar, spec);
    }
    NOTsetBool(result, ok);
    return true;
}

}  // namespace

fldstatusbar* WINSTstatusBar(const fldwininst& w)
{
    for (fldbasic* f = w.firstChild; f; f = f->nextSibling)
        if (f->number == WINSTstatusBarNumber)
            return FLDasStatusBar(f);
    return nullptr;
}

void WRFMTapplyStatusBar(wrfmt& format, fldstatusbar& bar)
{
    bar.addPanes(0, 0, 0);
    WINpanes stored(format);
    if (format.mainLong(WRmainStatusValue) == 0)
        bar.addPanes(-1, SBARaddedWidth, defaultPaneFlags);
    for (int n = 1; n <= stored.count() && n <= SBARmaxPanes; ++n) {
        bar.addPanes(-1, std::max(stored.width(n), WINSTnarrowestPane), stored.flags(n));
        bar.pane(n)->separator = stored.extra(n) == 1;
    }
    // The class's current pane: 0 read as the first, a negative one as none.
    int32_t current = format.mainLong(WRmainStatusValue);
    bar.currentPane = int16_t(current == 0 ? 1 : current < 0 || current > bar.count() ? 0 : current);
    // The class's font, resolved against its library's font table; the bar grows or shrinks to it.
    if (qfnt made{}; classStatusFont(format, made)) {
        FLDtextSpec spec = bar.textSpec;
        spec.font = made.number;
        spec.size = made.size;
        spec.style = made.style;
        FLDsetTextSpec(&bar, spec);
    }
    // The class's status bar style, a style of its library.
    if (const int32_t style = format.mainLong(WRmainStatusSetting)) {
        auto* shown = static_cast<tqappfile*>(bar.getLibrary(format.library()));
        const int32_t mapped = STYLEsetSlotLibrary(&bar, style, shown, format.library());
        if (shown && mapped)
            WINSTsetStatusBarStyle(bar, shown, mapped);
    }
}

int32_t WRFMTstatusBarHeight(wrfmt& format)
{
    qfnt font = FLDfontOf(nullptr);
    classStatusFont(format, font);
    return frameHeight(font);
}

void WINSTsetStatusBarStyle(fldstatusbar& bar, tqappfile* library, int32_t number)
{
    FLDtextSpec spec = bar.textSpec;
    spec.colour = SBARdefaultColour;
    FLDsetTextSpec(&bar, spec);
    // Assigning puts back the own values a style it had before set; no style leaves them.
    if (!library)
        fldstyletable::clearStyle(&bar);
    else if (STYLEtable(*library).assignStyle(&bar, number))
        fldstyletable::applyStyle(&bar, STYLEallFlags, false);
    bar.invalidateRect(nullptr);
}

void WINSTshowStatusBar(fldwininst& w, bool show)
{
    fldstatusbar* bar = WINSTstatusBar(w);
    if (!bar) {
        if (show)
            makeStatusBar(w);
        return;
    }
    bar->settingFlags = uint8_t(show ? bar->settingFlags & ~FLDtOwnHidden : bar->settingFlags | FLDtOwnHidden);
    FLDshowWindow(bar, show);
    if (os::Win win = FLDgetHwnd(&w))
        WNDlayoutComponents(WNDcomponentHostOf(win));
}

bool WINSTstatusMessage(fldwininst& w, uintptr_t form, const char* text)
{
    fldstatusbar* bar = WINSTstatusBar(w);
    if (w.inDesign() || !bar || (bar->settingFlags & FLDtOwnHidden) || bar->count() < 1)
        return false;
    switch (form) {
    case WINSTmessageShow:
        bar->saveCurrentText();
        FLDlistLine(bar, bar->messagePane(), text ? std::string(text) : std::string(), true);
        break;
    case WINSTmessageClear: bar->restoreCurrentText(); break;
    case WINSTmessageKeep: bar->saveCurrentText(); break;
    default: return false;
    }
    return true;
}

void WINSTplaceStatusBar(fldwininst& w, int32_t place)
{
    w.statusBarPlace = place;
    fldstatusbar* bar = WINSTstatusBar(w);
    os::Win win = bar ? FLDgetHwnd(bar) : 0;
    if (!win)
        return;
    WNDchangeComponentId(win, componentOf(place));
    bar->barAtTop = place == WINSTstatusBarTop;
    bar->setEdgeStyle(bar->edgeStyle);
    WNDlayoutComponents(WNDcomponentHostOf(FLDgetHwnd(&w)));
}

bool WINSTstatusBarAttribute(fldwininst& w, int id, int op, notationparams& params, fldval& result)
{
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    fldstatusbar* bar = WINSTstatusBar(w);
    if (id == WRpropStatusBarLine) {
        if (op == opGet) {
            result.setConstOrLong(WINconstFirstLineStyle, WINconstLastLineStyle, bar ? bar->edgeStyle : 0);
            return true;
        }
        if (op == opConstantList) {
            WINSTbarStyleList(result);
            return true;
        }
        if (op != opSet)
            return false;
        // A window without a status bar has no line to draw: the style is refused.
        int16_t style = 0;
        const bool ok = bar && WINSTlineStyleParam(params, style);
        if (ok) {
            bar->setEdgeStyle(style);
            if (os::Win win = FLDgetHwnd(&w))
                WNDlayoutComponents(WNDcomponentHostOf(win));
            bar->invalidateRect(nullptr);
        }
        NOTsetBool(result, ok);
        return true;
    }
    if (id == WRpropStatusBar) {
        if (op == opGet) {
            NOTsetBool(result, bar && !(bar->settingFlags & FLDtOwnHidden));
            return true;
        }
        int32_t on = 0;
        if (op != opSet)
            return false;
        bool ok = WINSTparameterNumber(params, 1, on);
        if (ok)
            WINSTshowStatusBar(w, on != 0);
        NOTsetBool(result, ok);
        return true;
    }
    if (op == opGet) {
        result.setConstOrLong(WINconstFirstStatusPlace, WINconstLastStatusPlace, w.statusBarPlace);
        return true;
    }
    if (op != opSet)
        return false;
    fldval v;
    bool ok = false;
    int32_t place = params.get(1, v) ? v.getConstValue2(WINconstFirstStatusPlace, WINconstLastStatusPlace, 0, -1, ok) : 0;
    if (ok)
        WINSTplaceStatusBar(w, place);
    NOTsetBool(result, ok);
    return true;
}

bool WINSTstatusBarItem(fldwininst& w, int m2, int m3, notationparams& params, fldval& result)
{
    fldstatusbar* bar = WINSTstatusBar(w);
    switch (m2) {
    case NOTidValue: {
        if (m3 != 0)
            return false;
        // The status bar itself is the window's item of it, under a copy of the path that led to
        // it. Left to the class, it would name the class's status bar.
        notationitem* path = params.item;
        while (path && !(path->id() == WINidStatusBarItem &&
                         (path->kind() == NOTkindPlain || path->kind() == WINkindStatusBarItem)))
            path = path->parent();
        notationitem* above = path && path->parent() ? path->parent()->clone() : nullptr;
        notationitem* item = NOTnewStatusBarItem(NOTcallContext(params), &w, w.cls, above, 0);
        if (item)
            result.setItemRef(item, true);
        else
            NOTsetEmptyRef(result);
        return true;
    }
    case WINidStatusPanes: return panesGroup(w, bar, m3, params, result);
    case WINidCurrentPane: return currentPane(bar, m3, params, result);
    case WRpropStatusBar:
    case WRpropStatusBarPlace: return WINSTstatusBarAttribute(w, m2, m3, params, result);
    case WINidStatusFont:
    case WINidStatusFontSize: return bar && fontAttribute(*bar, m2, m3, params, result);
    case WINidStatusStyle: return bar && styleAttribute(w, *bar, m3, params, result);
    default: return false;
    }
}
