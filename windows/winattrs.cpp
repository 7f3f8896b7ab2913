// The notation attributes of an open window instance: its title, place, size and state.
#include "windows/winattrs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "calc/constants.h"
#include "library/errnums.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "windows/fieldsatruntime.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/names.h"
#include "notation/rootitem.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "platform/gdiscreen.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/names.h"
#include "fields/statusbar.h"
#include "fields/tree.h"
#include "windows/services.h"
#include "values/fldval.h"
#include "windows/enterdata.h"
#include "windows/fieldmake.h"
#include "windows/winbackground.h"
#include "windows/winfields.h"
#include "windows/livefieldgroup.h"
#include "windows/subwindow.h"
#include "windows/wingeometry.h"
#include "windows/winst.h"
#include "windows/winstatusbar.h"
#include "windows/wrfmt.h"

namespace {

constexpr uint32_t workAreaFlags = 15;
constexpr int opGet = 0, opSet = 9, opCanAssign = 10, opConstantList = 29;

qrect workArea()
{
    qrect r;
    GDIgetScreenRect(workAreaFlags, &r);
    return r;
}

bool numberParameter(notationparams& params, int32_t& out)
{
    fldval v;
    if (!params.get(1, v))
        return false;
    bool ok = false;
    out = v.getLongConv(ok);
    return ok;
}

// The client rectangle of the window in frame coordinates (the outer one when minimised).
qrect clientRect(xwnd* o)
{
    qrect outer;
    XWNDgetWindowRect(o, outer);
    return o->minimised ? outer : XWNDclientRectFromWindow(o->kind, outer);
}

int placeAttribute(fldwininst& w, xwnd* o, int id, int op, notationparams& params, fldval& result)
{
    qrect outer;
    XWNDgetWindowRect(o, outer);
    qrect client = clientRect(o);
    qrect area = workArea();
    if (op == opGet) {
        switch (id) {
        case WRpropTop: result.setLong(outer.top - area.top); break;
        case WRpropLeft: result.setLong(outer.left - area.left); break;
        case WRpropHeight: result.setLong(o->minimised ? outer.bottom - outer.top : client.bottom - client.top); break;
        default: result.setLong(o->minimised ? outer.right - outer.left : client.right - client.left); break;
        }
        return 1;
    }
    if (op == opCanAssign) {
        NOTsetBool(result, !(o->minimised && (id == WRpropHeight || id == WRpropWidth)));
        return 1;
    }
    if (op != opSet)
        return 0;
    int32_t v = 0;
    if (!numberParameter(params, v)) {
        NOTsetBool(result, false);
        return 1;
    }
    if (id == WRpropTop || id == WRpropLeft) {
        int32_t dx = id == WRpropLeft ? area.left + v - outer.left : 0;
        int32_t dy = id == WRpropTop ? area.top + v - outer.top : 0;
        qrect moved{outer.left + dx, outer.top + dy, outer.right + dx, outer.bottom + dy};
        // Repainted: the frame shows again what lay under the old place, the window its new one.
        XWNDsetRectEx(o, &moved, 1);
        if (o->minimised)
            XWNDredraw(o);
        NOTsetBool(result, true);
        return 1;
    }
    // A size that leaves nothing, or the size of a minimised window, is refused.
    if (o->minimised || v < 1) {
        NOTsetBool(result, false);
        return 1;
    }
    qrect sized = client;
    if (id == WRpropHeight)
        sized.bottom = client.top + v;
    else
        sized.right = client.left + v;
    XWNDsetClientRect(o, &sized);
    w.updateScrollRange();
    NOTsetBool(result, true);
    return 1;
}

int titleAttribute(fldwininst& w, int op, notationparams& params, fldval& result)
{
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return 1;
    }
    int error = 0;
    wrfmt format(w.cls.library, w.cls.number, false, &error);
    if (error)
        return 0;
    if (op == opGet) {
        str255 text;
        std::string calc;
        WINSTtitleCalc(&w, calc);
        WRFMTdetokenizeText(format, calc, text);
        result.setChar(text, 0);
        return 1;
    }
    if (op != opSet)
        return 0;
    // A title whose stored form does not fit is refused whole: a text longer than the stored form
    // can hold is never read cut short.
    fldval given;
    if (params.get(1, given) && given.type() == fftChar) {
        const unsigned char* data = nullptr;
        int32_t length = 0;
        given.getCharData(STRtagInternal, data, length);
        if (length > WRmaxTitleBytes)
            return 0;
    }
    str255 text;
    NOTparamText(params, 1, text);
    std::string tokens;
    if (!WRFMTtokenizeText(format, text, tokens) || int32_t(tokens.size()) > WRmaxTitleBytes)
        return 0;
    WINSTsetTitleCalc(&w, tokens, true);
    NOTsetBool(result, true);
    return 1;
}

// The window type (a constant of 130 to 139) and the window flags of the type word, read-only.
bool typeAttribute(fldwininst& w, int id, int op, fldval& result)
{
    if (op == opCanAssign) {
        NOTsetBool(result, false);
        return true;
    }
    if (op != opGet)
        return false;
    constexpr int firstTypeConstant = 130, lastTypeConstant = 139;
    if (id == WRpropStyle) {
        result.setConstOrLong(firstTypeConstant, lastTypeConstant, w.typeWord & 0x0F);
        return true;
    }
    int bit = id == WRpropCloseBox ? 8 : id == WRpropZoomBox ? 9 : id == WRpropGrowBox ? 10
            : id == WRpropModal    ? 11 : id == WRpropSizeLimited ? 14 : 15;
    NOTsetBool(result, (w.typeWord >> bit) & 1u);
    return true;
}

// The installed menus list of the window's menu bar (899) and whether the bar shows (811); neither
// is answered by a window without a menu bar.
bool menuBarAttribute(fldwininst& w, int id, int op, notationparams& params, fldval& result)
{
    fldbasic* bar = w.menuBar();
    const auto& services = WINserviceTable();
    if (!bar || !services.menuBarList || !services.setMenuBarList)
        return false;
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (id == WRpropMenuBarLine) {
        if (op == opGet) {
            result.setConstOrLong(WINconstFirstLineStyle, WINconstLastLineStyle, w.menuBarLine);
            return true;
        }
        if (op == opConstantList) {
            WINSTbarStyleList(result);
            return true;
        }
        if (op != opSet)
            return false;
        int16_t style = 0;
        const bool ok = WINSTlineStyleParam(params, style);
        if (ok) {
            w.menuBarLine = style;
            if (services.setMenuBarLine)
                services.setMenuBarLine(bar, w.menuBarLine);
        }
        NOTsetBool(result, ok);
        return true;
    }
    if (id == WRpropMenuBar) {
        if (op == opGet) {
            NOTsetBool(result, (bar->settingFlags & FLDtOwnHidden) == 0);
            return true;
        }
        if (op != opSet)
            return false;
        fldval v;
        bool ok = false;
        bool show = params.get(1, v) && v.getLongConv(ok) != 0;
        bar->settingFlags = uint8_t(show ? bar->settingFlags & ~FLDtOwnHidden : bar->settingFlags | FLDtOwnHidden);
        FLDshowWindow(bar, show);
        if (os::Win win = FLDgetHwnd(&w))
            WNDlayoutComponents(WNDcomponentHostOf(win));
        NOTsetBool(result, true);
        return true;
    }
    // The list is never cut: 24 names may be longer than a short text.
    if (op == opGet) {
        const std::string list = services.menuBarList(bar);
        result.setCharData(STRtagInternal, list.data(), int32_t(list.size()), 0);
        return true;
    }
    if (op != opSet)
        return false;
    fldval v;
    std::string list;
    if (params.get(1, v)) {
        v.conv(fftChar, 0);
        const unsigned char* data = nullptr;
        int32_t length = 0;
        int encoding = 0;
        v.getCharPtr(data, length, encoding);
        if (data && length > 0)
            list.assign(reinterpret_cast<const char*>(data), size_t(length));
    }
    NOTsetBool(result, services.setMenuBarList(bar, list));
    return true;
}

// The window's current state as a class record (154), as binary data; no assignment.
// The entry request of the class (425, read-only) and the window's current data-entry request
// (474): a window whose class made no request reads the mode it follows first; setting it turns the
// request on and changes the mode when the request changed.
bool entryAttribute(fldwininst& w, int id, int op, notationparams& params, fldval& result)
{
    if (op == opCanAssign) {
        NOTsetBool(result, id == WRpropEnterable && !w.inDesign());
        return true;
    }
    if (id == WRpropEntryRequest) {
        if (op != opGet)
            return false;
        NOTsetBool(result, w.entryRequest);
        return true;
    }
    if (w.inDesign())
        return false;
    if (op == opGet) {
        if (!w.entryRequest)
            WINSTsetEntryMode(&w, -2, false, false);
        NOTsetBool(result, w.entering);
        return true;
    }
    fldval v;
    if (op != opSet || !params.get(1, v))
        return false;
    bool on = v.getBool() == fvbYes;
    bool changed = on != w.entering;
    w.entering = on;
    w.entryRequest = true;
    if (changed)
        WINSTsetEntryMode(&w, -2, true, false);
    NOTsetBool(result, true);
    return true;
}

bool classDataAttribute(fldwininst& w, int op, fldval& result)
{
    if (op == opCanAssign) {
        NOTsetBool(result, false);
        return true;
    }
    if (op != opGet)
        return false;
    std::string bytes;
    if (WINSTclassData(w, bytes) != 0 || bytes.empty()) {
        result.setEmpty(fftBinary, 0);
        return true;
    }
    result.setData(fftBinary, reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()), 0);
    result.makeOwnCopy();
    return true;
}

}  // namespace

// The request that hands out where a holder keeps its background objects.
constexpr uint32_t backgroundObjectsRequest = 1042;

int WINSTclassData(fldwininst& w, std::string& out)
{
    out.clear();
    int error = 0;
    wrfmt source(w.cls.library, w.cls.number, false, &error);
    if (error)
        return error;
    wrfmt copy(source.record(), w.cls.library, false, &error);
    if (error)
        return error;
    // The copy keeps the class's settings and none of its fields: the live ones are written below.
    for (int32_t guard = WRFMTfieldCount(copy); guard-- > 0;) {
        WRFMTsetCurrentField(copy, 0);
        if (!WRFMTnextField(copy))
            break;
        WRFMTdeleteField(copy);
    }
    WINSTstoreStateInClass(w, copy);
    for (fldbasic* f = w.firstChild; f; f = f->nextSibling)
        if (f->number > 0 && f->number <= WRmaxWindowRows && FLDstoreField(f, copy, 0) == 0)
            return WINSTerrNoMemory;
    // The window's own background objects (not those its superclass gives it).
    BOBJarray* objects = nullptr;
    w.eventProc(FLDgetHwnd(&w), backgroundObjectsRequest, 0, reinterpret_cast<intptr_t>(&objects), 0);
    for (size_t i = 0; objects && i < objects->size(); ++i)
        if (fldbobj* o = (*objects)[i].get(); o && !o->inheritedFrom && WRFMTstoreObject(*o, copy, 0) == 0)
            return WINSTerrNoMemory;
    copy.setMainLong(WRmainLastIdent, w.identCounter);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    copy.packedData(data, length);
    if (data && length > 0)
        out.assign(reinterpret_cast<const char*>(data), size_t(length));
    return 0;
}

void WINSTframeClassRect(xwnd* o, int32_t out[4])
{
    qrect outer;
    XWNDgetWindowRect(o, outer);
    qrect client = o->minimised ? outer : XWNDclientRectFromWindow(o->kind, outer);
    const qrect area = workArea();
    const int32_t top = outer.top - area.top, left = outer.left - area.left;
    out[0] = left;
    out[1] = left + client.right - client.left;
    out[2] = top;
    out[3] = top + client.bottom - client.top;
}

void WINSTstoreStateInClass(fldwininst& w, wrfmt& format)
{
    str255 title;
    std::string calc;
    WINSTtitleCalc(&w, calc);
    WRFMTdetokenizeText(format, calc, title);
    format.setTitleText(title);
    bool styleFlags[6];
    uint16_t word = WRFMTgetWindowStyle(format, styleFlags);
    word = uint16_t(w.entryRequest ? word | WRstyleEntryRequest : word & ~WRstyleEntryRequest);
    WRFMTsetWindowStyle(format, word, styleFlags);
    if (xwnd* o = w.frame()) {
        int32_t r[4];
        WINSTframeClassRect(o, r);
        format.setWindowRect(r[0], r[1], r[2], r[3]);
    }
    format.setMainLong(WRmainFirstField, w.firstField);
    fldbasic* bar = w.menuBar();
    const auto& services = WINserviceTable();
    format.setWindowFlag(WRflagMenuBar, bar && !(bar->settingFlags & FLDtOwnHidden));
    format.setMainLong(WRmainMenuBarLine, w.menuBarLine);
    fldstatusbar* status = WINSTstatusBar(w);
    format.setWindowFlag(WRflagStatusBar, status && !(status->settingFlags & FLDtOwnHidden));
    format.setMainLong(WRmainStatusPlace, w.statusBarPlace);
    if (bar && services.menuBarList) {
        WRFMTsetMenusFromText(format, services.menuBarList(bar));
    }
}

namespace {

bool redrawFlag(notationparams& params, int n, bool absent)
{
    fldval v;
    bool ok = false;
    return params.get(n, v) ? v.getLongConv(ok) != 0 : absent;
}

}  // namespace

bool WINSTattribute(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    auto* i = level && INSTisValid(level, 0) ? dynamic_cast<wininst*>(static_cast<instlevel*>(level)) : nullptr;
    if (!i)
        return SUBWINinstanceAttribute(level, m1, m2, m3, params, result);
    if (!i->isInstance() || !i->window)
        return false;
    fldwininst& w = *i->window;
    if (WINSTgeometryAttribute(w, m1, m2, m3, params, result) || WINSTinstanceGroup(item, m1, m2, m3, params, result))
        return true;
    xwnd* o = w.frame();
    if (m1 == WINgroupWindowMenus || m1 == WINgroupWindowToolbars) {
        const auto& s = WINserviceTable();
        const auto& group = m1 == WINgroupWindowMenus ? s.windowMenuGroup : s.windowToolbarGroup;
        return group && group(&w, m1, m2, m3, params, result);
    }
    if (!o || (m3 != 0 && m1 != WINgroupFields && m1 != WINgroupBackground && m1 != WINidStatusBarItem))
        return false;
    switch (m1) {
    case NOTidRedraw:
        // Called without flags it refreshes every field from its data, as its first flag does.
        if (m2 != opGet)
            return false;
        SUBWINredrawField(w, nullptr, redrawFlag(params, 1, true), redrawFlag(params, 2, false),
                          redrawFlag(params, 3, false));
        NOTsetBool(result, true);
        return true;
    case WINgroupFields: return WINSTfieldsGroup(w, m2, m3, params, result);
    case WINgroupBackground: return WINSTbackgroundGroup(w, m2, m3, params, result);
    case WINidStatusBarItem: return WINSTstatusBarItem(w, m2, m3, params, result);
    case WRpropStatusBar:
    case WRpropStatusBarLine:
    case WRpropStatusBarPlace: return WINSTstatusBarAttribute(w, m1, m2, params, result);
    case WRpropTitle: return titleAttribute(w, m2, params, result) != 0;
    case WRpropTop:
    case WRpropLeft:
    case WRpropHeight:
    case WRpropWidth: return placeAttribute(w, o, m1, m2, params, result) != 0;
    case WRpropVisible:
    case WRpropMinimised:
    case WRpropIsMinimised:
        if (m2 == opCanAssign) {
            NOTsetBool(result, false);
            return true;
        }
        if (m2 != opGet)
            return false;
        NOTsetBool(result, m1 == WRpropVisible ? XWNDisVisible(o) != 0 : o->minimised != 0);
        return true;
    case WRpropStyle:
    case WRpropCloseBox:
    case WRpropZoomBox:
    case WRpropGrowBox:
    case WRpropModal:
    case WRpropSizeLimited:
    case WRpropKeepOnScreen: return typeAttribute(w, m1, m2, result);
    case WRpropFirstStyleFlag:
    case WRpropVertScroll:
    case WRpropScrollLeft:
    case WRpropScrollTop:
        // A window of type 4 has no scroll bars to read or set; other windows leave these to the
        // field base.
        if ((w.typeWord & 0x0F) != WRtypeNoScrollBars)
            return false;
        if (m2 != opGet && m2 != opSet && m2 != opCanAssign)
            return false;
        NOTsetBool(result, false);
        return true;
    case WRpropDockingLine: {
        // The line along the docking area's edge that faces the window; a window without a docking
        // area has none to set.
        const auto& services = WINserviceTable();
        fldbasic* area = w.dockingArea();
        if (m2 == opGet) {
            result.setConstOrLong(WINconstFirstLineStyle, WINconstLastLineStyle,
                                  area && services.dockingLine ? services.dockingLine(area) : 0);
            return true;
        }
        if (m2 == opConstantList) {
            WINSTbarStyleList(result);
            return true;
        }
        if (m2 == opCanAssign) {
            NOTsetBool(result, true);
            return true;
        }
        if (m2 != opSet)
            return false;
        int16_t style = 0;
        const bool ok = area && services.setDockingLine && WINSTlineStyleParam(params, style);
        if (ok) {
            services.setDockingLine(area, style);
            if (os::Win win = FLDgetHwnd(&w))
                WNDlayoutComponents(WNDcomponentHostOf(win));
            FLDinvalidateTree(&w, true, true, false);
        }
        NOTsetBool(result, ok);
        return true;
    }
    case WRpropDockingSide:
        // The side of the window's docking area (a docking constant), 0 without a visible one;
        // setting moves the area to a side (1 top, 2 bottom, 3 left, 4 right) or hides it (0).
        if (m2 == opGet) {
            fldbasic* area = w.dockingArea();
            const auto& side = WINserviceTable().dockingSide;
            int n = area && side && !(area->settingFlags & FLDtOwnHidden) ? side(area) : -1;
            if (n >= 0)
                result.setConstOrLong(WINconstFirstDock, WINconstLastDock, n + 1);
            else
                result.setLong(0);
            return true;
        }
        if (m2 == opSet) {
            fldval v;
            bool ok = false;
            int32_t side = params.get(1, v) ? v.getConstValue2(WINconstFirstDock, WINconstLastDock, 0, -1, ok) : -1;
            if (!ok)
                ok = numberParameter(params, side);
            NOTsetBool(result, ok && WINSTsetDockingSide(w, side));
            return true;
        }
        if (m2 == opCanAssign) {
            NOTsetBool(result, true);
            return true;
        }
        return false;
    case WRpropForeColour:
    case WRpropPattern:
    case WRpropBackColour:
    case WRpropUserValue:
    case WRpropContextMenu:
    case WRpropEdgeStyle:
    case WRpropSkin:
    case WRpropSkinStyle: {
        // The window's own colours and these belong to its window field, as to any field.
        fldval v;
        return FLDattribute(&w, m1, m2, params.get(1, v) ? &v : nullptr, result);
    }
    case WRpropClassData: return classDataAttribute(w, m2, result);
    case WRpropEntryRequest:
    case WRpropEnterable: return entryAttribute(w, m1, m2, params, result);
    case WRpropWindowMenus:
    case WRpropMenuBarLine:
    case WRpropMenuBar: return menuBarAttribute(w, m1, m2, params, result);
    case WRpropFirstEntry:
        if (m2 == opGet) {
            result.setLong(w.firstField);
            return true;
        }
        if (m2 == opSet) {
            int32_t v = 0;
            NOTsetBool(result, numberParameter(params, v) && (w.firstField = v, true));
            return true;
        }
        if (m2 == opCanAssign) {
            NOTsetBool(result, true);
            return true;
        }
        return false;
    default: return false;
    }
}

// ---- the windows group of the root

namespace {

constexpr int memberByName = 40, memberByNumber = 41, memberFirst = 42, memberNext = 47, memberRemove = 49;
constexpr int memberAdd = 44, memberInsertBefore = 45, memberInsertAfter = 46, methodOpen = 820;
constexpr int textAdd = 1916, textRemove = 1917, addParameterCode = 32514, windowItemKind = 24;

bool listed(wininst* i) { return i && i->window && !i->window->closed && i->window->frame() && !INSTisHiddenFromTask(i, true); }

wininst* nextWindow(wininst* after) { return WINSTnextListed(after); }

wininst* windowOfParameter(const notationparams& params, int n)
{
    fldval v;
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    instlevel* level = it && NOTisItem(it) ? INSTgetFromObject(it) : nullptr;
    return level ? dynamic_cast<wininst*>(level) : nullptr;
}

// The member under a copy of the chain down to the group step, as an owned reference.
void member(int group, notationparams& params, wininst* w, fldval& result)
{
    if (!w) {
        NOTsetEmptyRef(result);
        return;
    }
    notationitem* step = params.item ? params.item->findAncestor(group, group) : nullptr;
    notationitem* base = step ? step->clone() : nullptr;
    if (!base)
        base = NOTnewPlainItem(int16_t(group), NOTnewItem());
    result.setItemRef(INSTnewItemRef(w, base, 0), true);
}

// Add: parameter k a window class (its name among the library's classes, or a class item); the
// class opens an instance with the parameters after it, as its own $open does (the instance name
// first). The answer is the open call's: a reference to the new instance, or an empty one.
void addWindow(notationparams& params, int k, fldval& result)
{
    NOTsetEmptyRef(result);
    fldvalbuf classValue;
    params.get(k, classValue);
    CLASSREF cls;
    int kind = 0;
    if (!APPFMTclassOfRequest(nullptr, classValue, params, cls, kind) || kind != LIBkindWindow)
        return;
    const RECREF& ctx = NOTcallContext(params);
    std::unique_ptr<notationitem> item(APPFMTnewClassItem(ctx, cls.library, cls.number, kind, nullptr, 0));
    if (!item)
        return;
    const int count = params.count();
    std::vector<fldvalbuf> values(size_t(std::max(count - k, 0)));
    std::vector<fldval*> pointers;
    for (int n = k + 1; n <= count; ++n) {
        params.get(n, values[size_t(n - k - 1)]);
        pointers.push_back(&values[size_t(n - k - 1)]);
    }
    notationparams open(item.get(), &ctx, pointers.empty() ? nullptr : pointers.data(),
                        pointers.empty() ? NOTnoParams : -int32_t(pointers.size()));
    fldvalbuf answer;
    if (item->callMethod(methodOpen, 0, 0, open, answer) && answer.type() == fftItemRef) {
        result.assign(answer);
        result.makeOwnCopy();
    }
}

}  // namespace

wininst* WINSTnextListed(wininst* after)
{
    for (appinst* i = after ? after->nextInstance : INSTfirst(); i; i = i->nextInstance)
        if (auto* w = dynamic_cast<wininst*>(i); listed(w))
            return w;
    return nullptr;
}

bool WINSTwindowsGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != NOTidWindows)
        return false;
    if (m3 == NOTidAvailable && m2 >= memberAdd && m2 <= memberInsertAfter) {
        result.setLong(m2 == memberAdd ? 1 : 0);
        return true;
    }
    if (m3 != 0) {
        // What the group's own members are: how many parameters adding takes, what it does.
        int description = m2 >= memberAdd && m2 <= memberInsertAfter ? textAdd : m2 == memberRemove ? textRemove : 0;
        if (!description)
            return false;
        return NOTgetCommonProperty(root, windowItemKind, addParameterCode, 0, description, m1, m2, m3, params,
                                    result) != 0;
    }
    switch (m2) {
    case memberAdd:
    case memberInsertBefore:
    case memberInsertAfter: addWindow(params, m2 == memberAdd ? 1 : 2, result); return true;
    case memberByName: {
        str255 name;
        NOTparamText(params, 1, name);
        fldwininst* w = name.length() ? WINSTfindByName(name) : nullptr;
        member(m1, params, w ? w->windowInstance() : nullptr, result);
        return true;
    }
    case memberByNumber: {
        // The n-th open window in the order the group lists them; none outside 1 to the count.
        fldval v;
        params.get(1, v);
        int32_t n = params.count() >= 1 ? v.getLong() : 0;
        wininst* w = n >= 1 ? nextWindow(nullptr) : nullptr;
        while (w && --n > 0)
            w = nextWindow(w);
        member(m1, params, w, result);
        return true;
    }
    case memberFirst: member(m1, params, nextWindow(nullptr), result); return true;
    case memberNext: {
        wininst* after = windowOfParameter(params, 1);
        member(m1, params, after ? nextWindow(after) : nullptr, result);
        return true;
    }
    case memberRemove: {
        wininst* w = windowOfParameter(params, 1);
        NOTsetBool(result, listed(w) && WINSTclose(w->window, true, true, nullptr, false));
        return true;
    }
    default: return false;
    }
}

notationitem* WINSTrootChild(int id, const RECREF& ctx)
{
    fldwininst* w = id == NOTidCWindow ? WINSTtopInstance(&ctx) : WINSTtopInstance(nullptr);
    wininst* i = w ? w->windowInstance() : nullptr;
    if (!i || INSTisHiddenFromTask(i, true))
        return nullptr;
    return INSTnewItemRef(i, nullptr, 0);
}

void WINSTbarStyleList(fldval& out)
{
    auto* list = new qlist(LSTtext);
    out.setList(list, true, false);
    // No line, two lines dark over light, one line, two lines light over dark (as offsets from
    // the first style's constant).
    for (int offset : {0, 3, 1, 6}) {
        str255 name;
        if (CALCgetConstName(WINconstFirstLineStyle + offset, name) > 0 && name.length() > 0)
            list->insertRow(0, &name, 0);
    }
}

bool WINSTlineStyleParam(notationparams& params, int16_t& style)
{
    // The constants of the older range still name the same styles.
    constexpr int oldFirst = 473, oldLast = 483;
    fldval v;
    if (!params.get(1, v))
        return false;
    bool ok = false;
    int32_t value = v.getConstValue2(WINconstFirstLineStyle, WINconstLastLineStyle, oldFirst, oldLast, ok);
    if (!ok) {
        value = v.getLongConv(ok);
        ok = ok && value >= 0 && value <= WINconstLastLineStyle - WINconstFirstLineStyle;
    }
    if (ok)
        style = int16_t(value);
    return ok;
}

namespace {

// The toolbars the window's class names for its docking area.
std::string classToolbars(fldwininst& w)
{
    int error = 0;
    wrfmt format(w.cls.library, w.cls.number, false, &error);
    str255 toolbars;
    if (crb* main = error ? nullptr : format.mainRecord())
        if (fldval* v = main->getFieldVal(WRmainToolbars, false))
            v->getChar(toolbars);
    return std::string(toolbars.cstring(STRtagInternal), size_t(toolbars.length()));
}

}  // namespace

bool WINSTsetDockingSide(fldwininst& w, int32_t side)
{
    const auto& services = WINserviceTable();
    if (side < 0 || side > WINdockSides || w.inDesign() || !services.newDockingArea)
        return false;
    fldbasic* area = w.dockingArea();
    const int now = area && services.dockingSide && !(area->settingFlags & FLDtOwnHidden) ? services.dockingSide(area) + 1 : 0;
    if (side == now)
        return true;
    if (side == 0) {
        // Hidden, the area keeps its toolbars for a later side.
        area->settingFlags = uint8_t(area->settingFlags | FLDtOwnHidden);
        FLDshowWindow(area, false);
    } else {
        // The area is made again along the new side, with the toolbars it held (or the class's).
        std::string toolbars = area && services.dockingList ? services.dockingList(area) : classToolbars(w);
        if (area) {
            WINSTcloseDockedToolbars(w);
            FLDremoveName(&w, area);
            delete area;
        }
        if (!services.newDockingArea(&w, side - 1, toolbars, w.windowInstance()))
            return false;
    }
    if (os::Win win = FLDgetHwnd(&w))
        WNDlayoutComponents(WNDcomponentHostOf(win));
    FLDinvalidateTree(&w, true, true, false);
    return true;
}
