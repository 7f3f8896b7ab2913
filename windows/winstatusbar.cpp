// The status bar of an open window and its notation; see winstatusbar.h.
#include "windows/winstatusbar.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fields/statusbar.h"
#include "fields/tree.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "platform/gdifonts.h"
#include "platform/wndcomponents.h"
#include "values/fldval.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace {

constexpr int opGet = 0, opSet = 9, opCanAssign = 10;
constexpr uint32_t autoWidthBit = 0x40000000;
// Pane list rows of a class that keeps none: one pane, as a new row gets.
constexpr uint32_t defaultPaneFlags = SBARaddedFlags;

uint32_t componentOf(int32_t place) { return place == WINSTstatusBarTop ? WNDcompTopBar : WNDcompBottom; }

bool parameterNumber(notationparams& params, int n, int32_t& out)
{
    fldval v;
    if (!params.get(n, v))
        return false;
    bool ok = false;
    out = v.getLongConv(ok);
    return ok;
}

fldstatusbar* makeStatusBar(fldwininst& w)
{
    os::Win parent = FLDgetHwnd(&w);
    if (!parent)
        return nullptr;
    qrect client;
    WNDgetClientRect(parent, &client);
    FLDCREATE rec;
    rec.initFromParent(&w, nullptr);
    rec.kind = FLDkindStatusBar;
    rec.number = WINSTstatusBarNumber;
    rec.componentKind = componentOf(w.statusBarPlace);
    auto* bar = new fldstatusbar(&rec);
    bar->setDefaults();
    // As high as its font and its frame.
    qfnt font = FLDfontOf(bar);
    rec.rect = qrect{0, 0, std::max<int32_t>(client.right - client.left, 1), GDIfontHeight(&font) + 9 - 1};
    bar->createWindow(rec);
    int error = 0;
    wrfmt format(w.cls.library, w.cls.number, false, &error);
    if (!error)
        WRFMTapplyStatusBar(format, *bar);
    WNDlayoutComponents(parent);
    return bar;
}

// The pane item below a copy of the path down to the panes group, or a null reference.
void answerPane(fldval& result, notationparams& params, fldwininst& w, int pane)
{
    if (pane < 1) {
        NOTsetEmptyRef(result);
        return;
    }
    notationitem* path = params.item;
    while (path && !(path->id() == WINidStatusPanes && path->kind() == 0))
        path = path->parent();
    result.setItemRef(new winpaneitem(&w, int16_t(pane), path ? path->clone() : nullptr, 0), true);
}

int paneOfParameter(notationparams& params)
{
    fldval v;
    params.get(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    return it && NOTisItem(it) && it->kind() == WINkindPaneItem ? static_cast<winpaneitem*>(it)->pane() : 0;
}

// The members of the panes group (801): a pane by number, the first, the next, adding, removing
// and the count.
bool panesGroup(fldwininst& w, fldstatusbar* bar, int member, notationparams& params, fldval& result)
{
    const int count = bar ? bar->count() : 0;
    int32_t n = 0;
    switch (member) {
    case NOTidFindName:
    case NOTidMember:
        answerPane(result, params, w, parameterNumber(params, 1, n) && n >= 1 && n <= count ? n : 0);
        return true;
    case NOTidFirst: answerPane(result, params, w, count ? 1 : 0); return true;
    case NOTidNext: {
        int after = paneOfParameter(params);
        answerPane(result, params, w, after >= 1 && after < count ? after + 1 : 0);
        return true;
    }
    case NOTidCount: result.setLong(count); return true;
    case NOTidAdd: {
        // A window without a status bar gets one, with no panes but the one added.
        if (!bar && (bar = makeStatusBar(w)) != nullptr)
            bar->addPanes(0, 0, 0);
        if (!bar || bar->count() >= SBARmaxPanes) {
            NOTsetEmptyRef(result);
            return true;
        }
        int32_t width = SBARaddedWidth;
        if (params.count() == 1 && parameterNumber(params, 1, width))
            width = std::max(width, WINSTnarrowestPane);
        bar->addPanes(-1, width, SBARaddedFlags);
        answerPane(result, params, w, bar->count());
        return true;
    }
    case NOTidRemove: {
        int pane = params.count() == 1 ? paneOfParameter(params) : 0;
        if (!bar || pane < 1 || pane > count) {
            NOTsetBool(result, false);
            return true;
        }
        bar->panes.erase(bar->panes.begin() + (pane - 1));
        // The current pane follows the panes behind the removed one; the removed one was none.
        if (bar->currentPane == pane)
            bar->currentPane = 0;
        else if (bar->currentPane > pane)
            --bar->currentPane;
        bar->invalidateRect(nullptr);
        NOTsetBool(result, true);
        return true;
    }
    default: return false;
    }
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
    bool ok = bar && parameterNumber(params, 1, n) && n >= 0 && n <= bar->count();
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

uint16_t* paneChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {WINidPaneText, WINidPaneWidth, WINidPaneAutoWidth});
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
    std::vector<std::pair<uint32_t, int32_t>> panes;
    format.getStatusPanes(panes);
    bar.addPanes(0, 0, 0);
    if (format.mainLong(WRmainStatusValue) == 0)
        panes.emplace_back(defaultPaneFlags, SBARaddedWidth);
    for (const auto& [flags, width] : panes)
        bar.addPanes(-1, std::max(width, WINSTnarrowestPane), flags);
    // The class's current pane: 0 read as the first, a negative one as none.
    int32_t current = format.mainLong(WRmainStatusValue);
    bar.currentPane = int16_t(current == 0 ? 1 : current < 0 || current > bar.count() ? 0 : current);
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
        WNDlayoutComponents(win);
}

void WINSTplaceStatusBar(fldwininst& w, int32_t place)
{
    w.statusBarPlace = place;
    fldstatusbar* bar = WINSTstatusBar(w);
    os::Win win = bar ? FLDgetHwnd(bar) : 0;
    if (!win)
        return;
    WNDchangeComponentId(win, componentOf(place));
    WNDlayoutComponents(FLDgetHwnd(&w));
}

bool WINSTstatusBarAttribute(fldwininst& w, int id, int op, notationparams& params, fldval& result)
{
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    fldstatusbar* bar = WINSTstatusBar(w);
    if (id == WRpropStatusBar) {
        if (op == opGet) {
            NOTsetBool(result, bar && !(bar->settingFlags & FLDtOwnHidden));
            return true;
        }
        int32_t on = 0;
        if (op != opSet)
            return false;
        bool ok = parameterNumber(params, 1, on);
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
    case WINidStatusPanes: return panesGroup(w, bar, m3, params, result);
    case WINidCurrentPane: return currentPane(bar, m3, params, result);
    case WRpropStatusBar:
    case WRpropStatusBarPlace: return WINSTstatusBarAttribute(w, m2, m3, params, result);
    case WINidStatusFont:
    case WINidStatusFontSize: return bar && fontAttribute(*bar, m2, m3, params, result);
    default: return false;
    }
}

// ---- one pane

winpaneitem::winpaneitem(fldwininst* window, int16_t pane, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(WINkindPaneItem, parent, id, paneChildren(), serialOut), window_(window),
      serial_(FLDserialOf(window)), pane_(pane)
{
}

fldwininst* winpaneitem::window() const { return FLDisSame(window_, serial_) ? window_ : nullptr; }

notationitem* winpaneitem::duplicate(uint32_t* serialOut)
{
    auto* d = new winpaneitem(window(), pane_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool winpaneitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = other && other->kind() == WINkindPaneItem ? static_cast<winpaneitem*>(other) : nullptr;
    return o && window() && o->window() == window() && o->pane_ == pane_;
}

int winpaneitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The item itself: a reference to a copy of it.
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    fldwininst* w = window();
    fldstatusbar* bar = w ? WINSTstatusBar(*w) : nullptr;
    SBARpane* p = bar ? bar->pane(pane_) : nullptr;
    if (!p || m3 != 0 || (m1 != WINidPaneText && m1 != WINidPaneWidth && m1 != WINidPaneAutoWidth))
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (m2 == opCanAssign) {
        NOTsetBool(result, true);
        return 1;
    }
    if (m2 == opGet) {
        if (m1 == WINidPaneText) {
            const std::string text = bar->paneText(pane_);
            result.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
        } else if (m1 == WINidPaneWidth) {
            result.setLong(p->width);
        } else {
            result.setLong((p->flags & autoWidthBit) ? 1 : 0);
        }
        return 1;
    }
    if (m2 != opSet)
        return notationitem::callMethod(m1, m2, m3, params, result);
    bool ok = false;
    if (m1 == WINidPaneText) {
        str255 text;
        NOTparamText(params, 1, text);
        bar->setPaneText(pane_, std::string(text.cstring(STRtagInternal), size_t(text.length())), true);
        ok = true;
    } else {
        int32_t v = 0;
        // A width narrower than a pane can be, and an automatic width other than 0 or 1, are refused.
        if (m1 == WINidPaneWidth && parameterNumber(params, 1, v) && v >= WINSTnarrowestPane) {
            p->width = v;
            ok = true;
        } else if (m1 == WINidPaneAutoWidth && parameterNumber(params, 1, v) && (v == 0 || v == 1)) {
            p->flags = v ? p->flags | autoWidthBit : p->flags & ~autoWidthBit;
            ok = true;
        }
        if (ok)
            bar->invalidateRect(nullptr);
    }
    NOTsetBool(result, ok);
    return 1;
}
