// The properties every field has; see attributes.h.
#include "fields/attributes.h"

#include "fields/contextmenu.h"
#include "fields/popuplist.h"
#include "fields/popupmenu.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "calc/constants.h"
#include "calc/services.h"
#include "core/errors.h"
#include "fields/bobj.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/combo.h"
#include "fields/droplist.h"
#include "fields/entry.h"
#include "fields/fontcombo.h"
#include "fields/names.h"
#include "fields/palette.h"
#include "fields/picture.h"
#include "fields/scrollbox.h"
#include "fields/services.h"
#include "fields/smallfields.h"
#include "fields/statusbar.h"
#include "fields/styletable.h"
#include "fields/tabstrip.h"
#include "fields/tree.h"
#include "notation/item.h"
#include "os/scrollbar.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// This code answers requests to get, assign or test the assignability of a field's properties,
// which are named by number. FLDattribute offers a request to the field's own class, then to the
// handlers of the field kinds, and last to its own switch; FLDtextAttribute serves text, style and
// scroll bar properties separately. A handler's return value says whether it served the request,
// while the outcome goes into result, so a refused assignment is commonly true with a "no" in
// result. False lets the caller try elsewhere. The remaining functions translate between
// constants, numbers and the stored form of types, borders and floating edges.
constexpr std::pair<int32_t, int> kindTypes[] = {
    {1028, 0},  {1033, 1},  {1034, 2},  {1032, 3},  {1035, 4},  {1038, 5},  {1040, 6},  {1074, 6},  {1044, 7},
    {1041, 8},  {1043, 9},  {1042, 11}, {1046, 12}, {1051, 13}, {1052, 14}, {1075, 14}, {1029, 15}, {1030, 16},
    {1060, 17}, {1047, 18}, {1065, 19}, {1039, 20}, {1063, 21}, {1036, 21}, {1066, 22}, {1053, 23}, {1037, 24},
    {1056, 25}, {1062, 26}, {1081, 27}, {1079, 28}, {1080, 29}, {1082, 30}, {1086, 32}, {1031, FLDtypeRichText}, {1084, 82}, {1085, 83},
    {1073, 0},
    // A background object is a field object, as the window class's own record of it says.
    {1064, 19},
};

void setBool(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

// A missing value and one that does not convert both give false, and out should then not be used.
bool number(fldval* value, int32_t& out)
{
    bool ok = false;
    out = value ? value->getLongConv(ok) : 0;
    return value && ok;
}

// A missing value or one that is no number counts as false; any other number than 0, such as -1,
// is true.
bool truth(fldval* value)
{
    int32_t v = 0;
    return number(value, v) && v != 0;
}

// The field's rectangle in its parent's client coordinates (inclusive).
qrect placeOf(fldbasic* f)
{
    qrect r;
    FLDgetRectInParent(f, r);
    return r;
}

// Needs a field with a window; FLDattribute checks that first. The rectangle includes its right
// and bottom edges, so left 10 and right 109 are a width of 100.
bool geometry(fldbasic* f, int id, int op, fldval* value, fldval& result)
{
    qrect r = placeOf(f);
    if (op == FLDopGet) {
        switch (id) {
        case FLDpropTop: result.setLong(r.top); break;
        case FLDpropLeft: result.setLong(r.left); break;
        case FLDpropWidth: result.setLong(r.right - r.left + 1); break;
        default: result.setLong(r.bottom - r.top + 1); break;
        }
        return true;
    }
    if (op == FLDopCanAssign) {
        // FLDpropHeightOnly reads like the height but reports that it cannot be assigned.
        setBool(result, id != FLDpropHeightOnly);
        return true;
    }
    if (op != FLDopAssign)
        return false;
    if (id == FLDpropHeightOnly)
        return true;  // accepted and ignored
    int32_t v = 0;
    if (!number(value, v)) {
        setBool(result, false);
        return true;
    }
    os::Win w = FLDgetHwnd(f);
    if (id == FLDpropHeight && v < 0) {
        // -n asks for n lines of the field's font, with the frame around them.
        qfnt font = FLDfontOf(f);
        qrect outer, client;
        WNDgetWindowRect(w, &outer);
        WNDgetClientRect(w, &client);
        // The frame is the difference between the outer and the client height. With lines of 15
        // pixels, a window of 34 and a client area of 30, -2 becomes 2 * 15 + 4 = 34.
        v = std::abs(v) * GDIfontHeight(&font) + ((outer.bottom - outer.top) - (client.bottom - client.top));
    } else if ((id == FLDpropWidth && v < 0) || ((id == FLDpropTop || id == FLDpropLeft) && v < -30000)) {
        // A negative width ends up as the smallest size through the limit below. A top or left
        // down to -30000 is kept as a real position, and anything lower becomes 0.
        v = 0;
    }
    if (id == FLDpropHeight || id == FLDpropWidth)
        v = std::max(v, FLDsmallestSize);
    // Top and left move the field and keep its size, so the far edge is shifted before the near
    // one is overwritten. With top 10 and bottom 29, a new top of 50 gives bottom 29 + 40 = 69,
    // still 20 high.
    switch (id) {
    case FLDpropTop: r.bottom += v - r.top; r.top = v; break;
    case FLDpropLeft: r.right += v - r.left; r.left = v; break;
    case FLDpropHeight: r.bottom = r.top + v - 1; break;
    default: r.right = r.left + v - 1; break;
    }
    WNDmoveWindow(w, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 1);
    setBool(result, true);
    return true;
}

bool colour(fldbasic* f, int id, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        if (id == FLDpropPattern)
            result.setLong(f->pattern);
        else
            result.setLong(int32_t(id == FLDpropTextColour ? f->foreground : f->background));
        return true;
    }
    if (op == FLDopCanAssign) {
        // A field without a window accepts a colour; with one, it depends on this window value
        // being 0.
        setBool(result, !f->hasWindow() || WNDgetWindowLong(FLDgetHwnd(f), -22) == 0);
        return true;
    }
    if (op != FLDopAssign)
        return false;
    if (id != FLDpropPattern) {
        setBool(result, FLDsetColourAttribute(f, id, value));
        return true;
    }
    int32_t v = 0;
    if (!number(value, v)) {
        setBool(result, false);
        return true;
    }
    // An out-of-range pattern counts as not served and leaves result untouched, unlike a value
    // that is no number, which is answered with "no".
    if (v < 0 || v > 15)
        return false;
    // Pattern and colours are set together, so the two that do not change are passed back as they
    // are.
    FLDsetColours(f, uint16_t(v), f->background, f->foreground);
    f->invalidateRect(nullptr);
    setBool(result, true);
    return true;
}

// A flag of the field: get, assign, can-assign (always).
// Which edges of the field's window follow its container's size, as a constant of 180 to 188; a
// window that is a component of its parent answers its component kind instead. A value of 16 or
// more makes the window that component; a smaller one a plain child floating by that code.
bool floatingEdges(os::Win w, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        // One number carries two meanings: from WNDcompPlain up it is a component kind, below that
        // an edge code.
        int32_t v = FLDfloatOfWindow(w);
        if (v >= int32_t(WNDcompPlain))
            result.setLong(v);
        else
            result.setConstOrLong(FLDfirstEdgesConstant, FLDlastEdgesConstant, v);
        return true;
    }
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    bool ok = true;
    int32_t code = value->getConstValue(FLDfirstEdgesConstant, FLDlastEdgesConstant, ok);
    if (!ok) {  // a component kind is a plain number
        code = value->getLongConv(ok);
        // A plain number is accepted just as a component kind. Edge codes have to come through the
        // constants, so a smaller number that did not convert as one is refused.
        ok = ok && code >= int32_t(WNDcompPlain);
    }
    if (!ok || code < 0) {
        setBool(result, false);
        return true;
    }
    // For an edge code the window is first made a plain child, and the edges are set after that
    // has worked. Code 10 becomes the flags 3 + 12 = 15, all four bits.
    bool done = WNDchangeComponentId(w, code >= int32_t(WNDcompPlain) ? uint32_t(code) : WNDcompPlain) != 0;
    if (done && code < int32_t(WNDcompPlain))
        WNDsetFloat(w, uint32_t(FLDcodeToFloat(code)));
    setBool(result, done);
    return true;
}

bool dragMode(fldbasic* f, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        result.setConstOrLong(FLDfirstDragConstant, FLDlastDragConstant, f->dragMode);
        return true;
    }
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    bool ok = false;
    int32_t v = value->getConstValue(FLDfirstDragConstant, FLDlastDragConstant, ok);
    // A text or constant that names no drag constant is refused here and not retried as a number,
    // so the text "2" does not slip through by conversion.
    if (!ok && value->type() != fftChar && value->type() != fftConstant)
        v = value->getLongConv(ok);
    ok = ok && v >= 0 && v <= FLDlargestDragMode;
    if (ok)
        f->dragMode = uint8_t(v);
    setBool(result, ok);
    return true;
}

// The return value differs from that of the other handlers: true means the caller must now store
// changedTo. For get and can-assign the answer is already in result and changedTo is not written.
// An assignment without a value switches the flag off.
bool flag(int op, bool current, fldval* value, fldval& result, bool& changedTo)
{
    if (op == FLDopGet) {
        setBool(result, current);
        return false;
    }
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return false;
    }
    changedTo = truth(value);
    setBool(result, true);
    return op == FLDopAssign;
}

}  // namespace

int FLDborderConstantOf(int32_t kind)
{
    if (kind == FLDsystemBorderKind)
        return FLDfirstBorderConstant;
    // The first constant is the system border, so kind 0 belongs to the second one and kind k to
    // the first plus 1 + k. A kind beyond the last constant gives 0.
    return kind >= 0 && kind <= FLDlastBorderConstant - FLDfirstBorderConstant - 1 ? FLDfirstBorderConstant + 1 + kind
                                                                                : 0;
}

// Reads a border kind from a current constant, an older constant or a plain number, tried in that
// order. When it returns false, kind keeps its value.
bool FLDborderKindOf(fldval& value, bool withSystem, int16_t& kind)
{
    // Without the system border both ranges lose one constant, the current range at its start and
    // the older one at its end.
    const int first = withSystem ? FLDfirstBorderConstant : FLDfirstBorderConstant + 1;
    const int lastOld = withSystem ? FLDlastOldBorderConstant : FLDlastOldBorderConstant - 1;
    bool ok = false;
    int32_t n = 0;
    if (int id = value.getConst(first, FLDlastBorderConstant, ok); ok)
        n = id == FLDfirstBorderConstant ? FLDsystemBorderKind : id - FLDfirstBorderConstant - 1;
    else if (int old = value.getConst(FLDfirstOldBorderConstant, lastOld, ok); ok)
        n = old - FLDfirstOldBorderConstant;
    else if (value.type() != fftConstant && value.type() != fftChar)
        n = value.getLongConv(ok);
    const int32_t last = FLDlastBorderConstant - FLDfirstBorderConstant - 1;
    // The limit is applied whichever way the number was obtained, and the system kind passes it
    // just where the caller allows that border.
    if (!ok || !((n >= 0 && n <= last) || (withSystem && n == FLDsystemBorderKind)))
        return false;
    kind = int16_t(n);
    return true;
}

// Only the low four bits are edges; any higher bits are masked off before the conversion.
int32_t FLDedgesToConstantValue(uint32_t f) { return FLDfloatToCode(int(f & 15u)); }

uint32_t FLDedgesFromConstantValue(int32_t value) { return uint32_t(FLDcodeToFloat(value)); }

// The first matching row decides, and -1 means the kind has no type. Type 0 is a valid answer, so
// callers must test for a negative number.
int FLDkindToType(int32_t kind)
{
    for (auto [k, type] : kindTypes)
        if (k == kind)
            return type;
    return -1;
}

// These classes are recognised by their C++ type before the kind number is looked at, so they get
// their own type whatever the table says about their kind. The field must not be null.
int FLDtypeOf(const fldbasic* f)
{
    if (dynamic_cast<const fldruler*>(f))
        return FLDtypeRuler;
    if (dynamic_cast<const fldstatic*>(f))
        return FLDtypeStaticText;
    if (dynamic_cast<const fldicon*>(f))
        return FLDtypeIcon;
    if (dynamic_cast<const fldcolorpalettecls*>(f))
        return FLDtypeColourPalette;
    if (dynamic_cast<const fldpatternpalettecls*>(f))
        return FLDtypePatternPalette;
    if (dynamic_cast<const fldlinepalettecls*>(f))
        return FLDtypeLinePalette;
    return FLDkindToType(f->kind);
}

// Several kinds can share a type, and the earlier row wins: type 6 gives 1040 and not 1074, type
// 19 gives 1065 and not 1064. Reordering the table would change these answers.
int32_t FLDtypeToKind(int type)
{
    for (auto [k, t] : kindTypes)
        if (t == type)
            return k;
    return 0;
}

void FLDmarkChanged(fldbasic* f, bool changed)
{
    if (!changed) {
        f->updateFlags &= uint8_t(~FLDuChanged);
        return;
    }
    f->updateFlags |= FLDuChanged;
    // Outside design mode the class does not change: the library is not told.
    if (f->inDesign() && FLDserviceTable().designFieldChanged)
        FLDserviceTable().designFieldChanged(f);
}

// Serves the name of the data a field is bound to, for callers that keep the binding themselves.
// They pass the current binding and a function that is called with the new one.
bool FLDdataNameAttribute(const RECREF& context, const FVALREF& bound, int op, fldval* value, fldval& result,
                          const std::function<void(const FVALREF&)>& rebind)
{
    const auto& ops = CALCresolverOps();
    switch (op) {
    case FLDopGet: {
        str255 name;
        if (!bound.isNull() && ops.getRefName)
            ops.getRefName(bound, false, false, name);
        result.setChar(name, 0);
        return true;
    }
    case FLDopCanAssign: setBool(result, true); return true;
    case FLDopAssign: {
        if (!value)
            return false;
        str255 name;
        value->getChar(name);
        name.trim(true, true);
        FVALREF ref;
        ref.reset(context);
        // An empty name is valid and leaves the reference as reset to the context. Any other name
        // needs the resolver; if that is not installed or fails, the answer is "no" and the
        // binding stays.
        const bool ok = name.isEmpty() || (ops.resolveName && ops.resolveName(context, name, ref, false, false));
        // Assigning the name of the data already bound does not call rebind.
        if (ok && !ref.equals(bound, false))
            rebind(ref);
        setBool(result, ok);
        return true;
    }
    default: return false;
    }
}

std::string FLDvalueText(fldval& value)
{
    str255 t;
    value.getChar(t);
    // The conversion comes before the length is taken, since the same text can have another length
    // in another character set.
    t.convertCharset(STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

void FLDsetResultText(fldval& result, const std::string& text)
{
    result.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
}

bool FLDattributeWithStyle(fldbasic* f, int id, int op, fldval* value, fldval& result)
{
    if (!f || !FLDisField(f))
        return false;
    // A style may refuse the request, and refusesAttribute then supplies the result. Calling
    // FLDattribute directly skips this check.
    if (fldstyletable::refusesAttribute(f, id, op, result))
        return true;
    return FLDattribute(f, id, op, value, result);
}

bool FLDattribute(fldbasic* f, int id, int op, fldval* value, fldval& result)
{
    if (!f || !FLDisField(f))
        return false;
    // A style putting its values in changes nothing the class keeps.
    if (op == FLDopAssign && !(f->styleSlot.library && STYLEtable(*f->styleSlot.library).applying))
        FLDmarkChanged(f, true);
    // Field classes first: what they serve of their own.
    if (f->attribute(id, op, value, result, nullptr))
        return true;
    if (FLDentryAttribute(f, id, op, value, result) || FLDgroupBoxAttribute(f, id, op, value, result))
        return true;
    if (FLDcheckBoxAttribute(f, id, op, value, result) || FLDdropListAttribute(f, id, op, value, result))
        return true;
    if (FLDbuttonAttribute(f, id, op, value, result) || FLDscrollBoxAttribute(f, id, op, value, result))
        return true;
    if (FLDpictureAttribute(f, id, op, value, result))
        return true;
    if (FLDbackgroundAttribute(f, id, op, value, result))
        return true;
    if (FLDstatusBarAttribute(f, id, op, value, result))
        return true;
    if (FLDpopupMenuAttribute(f, id, op, value, result) || FLDtabStripAttribute(f, id, op, value, result))
        return true;
    if (FLDpopupListAttribute(f, id, op, value, result) || FLDfontComboAttribute(f, id, op, value, result) ||
        FLDcomboAttribute(f, id, op, value, result))
        return true;
    // This receives the new state from flag() and is meaningful just where flag() returned true.
    bool to = false;
    switch (id) {
    case FLDpropName: {
        fldbasic* owner = f->parent;
        if (op == FLDopGet) {
            std::string name = owner ? FLDgetName(owner, f) : std::string{};
            // A field without a name, or without a parent to keep one, answers its number as text:
            // field 12 reads as "12".
            if (name.empty())
                name = std::to_string(f->number);
            str255 text;
            text.set(name.data(), int(name.size()), STRtagInternal);
            result.setChar(text, 0);
            return true;
        }
        // The name of an inherited field is fixed: can-assign answers "no", and an assignment is
        // not served at all.
        const bool inherited = f->classLevel() != 0;
        if (op == FLDopCanAssign) {
            setBool(result, !inherited);
            return true;
        }
        if (op != FLDopAssign || inherited || !owner)
            return false;
        str255 text;
        if (value)
            value->getChar(text);
        text.trim(true, true);
        FLDsetName(owner, f, std::string(text.cstring(STRtagInternal), size_t(text.length())));
        setBool(result, true);
        return true;
    }
    case FLDpropNumber:
        // The number can be read but not changed, so both can-assign and an assignment are served
        // with "no".
        if (op == FLDopGet)
            result.setLong(f->number);
        else if (op == FLDopAssign || op == FLDopCanAssign)
            setBool(result, false);
        else
            return false;
        return true;
    case FLDpropTop:
    case FLDpropLeft:
    case FLDpropHeight:
    case FLDpropWidth:
    case FLDpropHeightOnly: return f->hasWindow() && geometry(f, id, op, value, result);
    case FLDpropTextColour:
    case FLDpropBackColour:
    case FLDpropPattern: return colour(f, id, op, value, result);
    case FLDpropType:
        if (op != FLDopGet)
            return false;
        // The constant whose value is the type number; 0 for a kind without one.
        if (FLDtypeOf(f) < 0)
            result.setLong(0);
        else
            result.setConstOrLong(FLDfirstTypeConstant, FLDlastTypeConstant, FLDtypeOf(f));
        return true;
    case FLDpropVisible:
        // The stored bit means hidden while the property means visible, so it is inverted both
        // when read and when written. The same holds for the disabled bit of the next property.
        if (flag(op, !(f->settingFlags & FLDtOwnHidden), value, result, to)) {
            f->settingFlags = uint8_t(to ? f->settingFlags & ~FLDtOwnHidden : f->settingFlags | FLDtOwnHidden);
            FLDshowWindow(f, to);
        }
        return true;
    case FLDpropEnabled:
        if (flag(op, !(f->settingFlags & FLDtOwnDisabled), value, result, to)) {
            f->settingFlags = uint8_t(to ? f->settingFlags & ~FLDtOwnDisabled : f->settingFlags | FLDtOwnDisabled);
            FLDenable(f, to);
        }
        return true;
    case FLDpropActive:
        // Unlike FLDpropEnabled, this reads the field's present state and does not itself write
        // the field's own disabled setting.
        if (flag(op, (f->stateFlags & FLDsEnabled) != 0, value, result, to))
            FLDenable(f, to);
        return true;
    case FLDpropHasFocus:
        if (op != FLDopGet)
            return false;
        setBool(result, FLDglobals().focus == f);
        return true;
    case FLDpropFloatingEdges: return f->hasWindow() && floatingEdges(FLDgetHwnd(f), op, value, result);
    case FLDpropDragMode: return dragMode(f, op, value, result);
    case FLDpropContextMenu: {
        if (op == FLDopGet) {
            result.setCharData(STRtagOs, f->contextMenuName.data(), int32_t(f->contextMenuName.size()), 0);
            return true;
        }
        if (op == FLDopCanAssign) {
            setBool(result, true);
            return true;
        }
        if (op != FLDopAssign || !value)
            return false;
        str255 t;
        value->getChar(t);
        t.convertCharset(STRtagOs);
        FLDsetContextMenuName(f, std::string(t.cstring(STRtagOs), size_t(t.length())));
        setBool(result, true);
        return true;
    }
    case FLDpropTooltip: {
        FLDtextCalc& tip = f->tooltipCalc;
        if (op == FLDopGet) {
            result.setCharData(STRtagOs, tip.source.data(), int32_t(tip.source.size()), 0);
            return true;
        }
        if (op == FLDopCanAssign) {
            setBool(result, true);
            return true;
        }
        if (op != FLDopAssign || !value)
            return false;
        // A text that does not read leaves the tip as it was.
        str255 t;
        value->getChar(t);
        t.convertCharset(STRtagOs);
        setBool(result, tip.setOrClear(tip.context, std::string(t.cstring(STRtagOs), size_t(t.length()))));
        return true;
    }
    case FLDpropKeyEvents:
    case FLDpropMouseEvents:
    case FLDpropRightMouseEvents:
    case FLDpropStatusEvents: {
        // The property numbers and the option bits must run in the same order without gaps: the
        // property n places after FLDpropKeyEvents uses the first bit shifted left by n. Inserting
        // a number between them would switch the wrong events.
        const uint8_t bit = uint8_t(FLDoKeyEvents << (id - FLDpropKeyEvents));
        if (op == FLDopCanAssign && f->kind == FLDkindReportDesign) {
            setBool(result, false);
            return true;
        }
        if (flag(op, (f->optionFlags & bit) != 0, value, result, to))
            f->optionFlags = uint8_t(to ? f->optionFlags | bit : f->optionFlags & ~bit);
        return true;
    }
    default: return false;
    }
}

namespace {

constexpr uint32_t scrollThumbPosition = 4;

// Serves two pairs of properties: whether a bar is present, which is a bit of the window's style,
// and the position of its thumb. Without a window the bar reads as absent and the position as 0,
// and assignments are not served.
bool scrollAttribute(fldbasic* f, int id, int op, fldval* value, fldval& result)
{
    os::Win w = FLDgetHwnd(f);
    const bool bar = id == FLDpropHorzScrollBar || id == FLDpropVertScrollBar;
    const bool vertical = id == FLDpropVertScrollBar || id == FLDpropVertScrollPos;
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return true;
    }
    if (bar) {
        const uint32_t bit = vertical ? uint32_t(FLDstyleVScroll) : uint32_t(FLDstyleHScroll);
        uint32_t style = w ? WNDgetWindowLong(w, -16) : 0;
        if (op == FLDopGet) {
            setBool(result, (style & bit) != 0);
            return true;
        }
        if (op != FLDopAssign || !value || !w)
            return false;
        const bool on = value->getBool() == fvbYes;
        // The whole style word is written back with one bit changed, so the window's other styles
        // survive.
        WNDsetWindowLong(w, -16, on ? style | bit : style & ~bit);
        setBool(result, true);
        return true;
    }
    if (op == FLDopGet) {
        result.setLong(w ? os::scrollGetPos(w, vertical ? os::bar::vert : os::bar::horz) : 0);
        return true;
    }
    if (op != FLDopAssign || !value || !w)
        return false;
    bool ok = false;
    int32_t position = value->getLongConv(ok);
    if (!ok)
        return false;
    // Below 0 means the top, beyond the range the end.
    position = std::clamp(position, 0, int32_t(INT16_MAX));
    // The position is sent to the field as a scroll message through its own event procedure and is
    // not set on the bar directly, so the field takes part in the scrolling.
    f->eventProc(w, vertical ? FLDmVScroll : FLDmHScroll, scrollThumbPosition, position, 0);
    setBool(result, true);
    return true;
}

// The colour of the field's text (its text specification's); the default colour stands for the
// system's window text.
bool textColour(fldbasic* f, int op, fldval* value, fldval& result)
{
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return true;
    }
    if (op == FLDopGet) {
        result.setLong(int32_t(f->textSpec.colour));
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    setBool(result, FLDsetColourAttribute(f, FLDpropTextOnlyColour, value));
    return true;
}

}  // namespace

bool FLDsetColourAttribute(fldbasic* f, int id, fldval* value)
{
    int32_t v = 0;
    if (!number(value, v))
        return false;
    // The default colour stands for the system colour of what is coloured.
    uint32_t c = uint32_t(v);
    // The replacement depends on the property: the background gets the window colour, while both
    // text properties get the text colour.
    if (c == FLDcolourDefault)
        c = id == FLDpropBackColour ? uint32_t(FLDcolourWindow) : uint32_t(FLDcolourText);
    if (id == FLDpropTextOnlyColour) {
        // The text specification is set as a whole, so a copy with the new colour keeps its size,
        // style and justification.
        FLDtextSpec spec = f->textSpec;
        spec.colour = c;
        FLDsetTextSpec(f, spec);
    } else if (id == FLDpropTextColour) {
        FLDsetColours(f, f->pattern, f->background, c);
    } else if (id == FLDpropBackColour) {
        FLDsetColours(f, f->pattern, c, f->foreground);
    } else {
        return false;
    }
    f->invalidateRect(nullptr);
    return true;
}

bool FLDtextAttribute(fldbasic* f, int id, int op, fldval* value, fldval& result)
{
    if (!f || !FLDisField(f))
        return false;
    if (id == FLDpropHorzScrollBar || id == FLDpropVertScrollBar || id == FLDpropHorzScrollPos ||
        id == FLDpropVertScrollPos)
        return scrollAttribute(f, id, op, value, result);
    if (id == STYLEfieldStyleId)
        return STYLEfieldStyleAttribute(f, id, op, value, result);
    if (id == FLDpropTextOnlyColour)
        return textColour(f, op, value, result);
    // What is left below is size, style and justification; false for any other property lets the
    // caller look elsewhere.
    if (id != FLDpropFontSize && id != FLDpropFontStyle && id != FLDpropJustification)
        return false;
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return true;
    }
    // Changes are made to this copy, which is handed to the field at the end if the value proved
    // valid. A refused value therefore leaves the font as it was.
    FLDtextSpec spec = f->textSpec;
    if (op == FLDopGet) {
        if (id == FLDpropFontSize)
            result.setLong(spec.size);
        else if (id == FLDpropFontStyle)
            result.setConstOrLong(FLDfirstStyleConstant, FLDlastStyleConstant, spec.style);
        else
            result.setConstOrLong(FLDfirstJustConstant, FLDlastJustConstant, int32_t(spec.property));
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    bool ok = false;
    int32_t v = 0;
    if (id == FLDpropFontSize) {
        v = value->getLongConv(ok);
        ok = ok && v >= 2 && v <= 255;
        if (ok)
            spec.size = uint16_t(v);
    } else if (id == FLDpropFontStyle) {
        // A character or constant value names a style constant; a number is the style bits.
        if (value->type() == fftChar || value->type() == fftConstant)
            v = value->getConstValue(FLDfirstStyleConstant, FLDlastStyleConstant, ok);
        else
            v = value->getLongConv(ok);
        ok = ok && v >= 0 && v <= FLDlargestFontStyle;
        if (ok)
            spec.style = uint8_t(v);
    } else {
        // Justification value 3 is stored as 0. Both 3 and 0 therefore read back as the constant
        // of value 0.
        constexpr int32_t centredAsStored = 3;
        v = value->getConstValue(FLDfirstJustConstant, FLDlastJustConstant, ok);
        // A text or constant that names no justification stays refused; other types get a second
        // chance as a number.
        if (!ok && value->type() != fftChar && value->type() != fftConstant) {
            // A number stands for the justification of that value (a constant's value).
            v = value->getLongConv(ok);
            ok = ok && v >= 0 && v <= FLDlastJustConstant - FLDfirstJustConstant;
        }
        if (ok)
            spec.property = uint32_t(v == centredAsStored ? 0 : v);
    }
    if (ok) {
        FLDsetTextSpec(f, spec);
        f->invalidateRect(nullptr);
    }
    setBool(result, ok);
    return true;
}

FLDborder FLDborderFromNumber(int number)
{
    // Numbers 1 to 7 are the plain kinds 1 to 7, 8 is the 3D border, 9 to 15 are line styles 20 to
    // 26, and 16 or more is line style 15 without a kind. Zero and below are treated as 1.
    int n = number - 1;
    if (n < 0)
        return FLDborder{1, 0, false};
    if (n <= 6)
        return FLDborder{n + 1, 0, false};
    if (n == 7)
        return FLDborder{1, 0, true};
    if (n <= 14)
        return FLDborder{1, n + 12, false};
    return FLDborder{0, 15, false};
}

int FLDborderToNumber(const FLDborder& b)
{
    // Line style 15 must be tested before the general rule, which would turn it into 15 - 12 = 3
    // and so into number 4, a plain border. Style 20 gives 8 and so number 9.
    int n = b.threeD ? 7 : b.lineStyle == 15 ? 15 : b.lineStyle ? b.lineStyle - 12 : b.kind - 1;
    return n + 1;
}

int FLDfloatToCode(int flags)
{
    // The low two flag bits give 0, 1 or 2 and the high two add 0, 4 or 8. Flags 14, which is 8 +
    // 4 + 2, become 1 + 8 = 9. Bit 1 or bit 4 without its partner is dropped.
    int code = (flags & 3) == 3 ? 2 : (flags & 2) ? 1 : 0;
    return code + ((flags & 12) == 12 ? 8 : (flags & 8) ? 4 : 0);
}

int FLDcodeToFloat(int code)
{
    // This reverses FLDfloatToCode: code 9 gives 2 + 12 = 14. Should a code have both low bits
    // set, the lower one decides.
    int flags = (code & 1) ? 2 : (code & 2) ? 3 : 0;
    return flags + ((code & 4) ? 8 : (code & 8) ? 12 : 0);
}

int32_t FLDfloatOfWindow(os::Win w)
{
    if (!w)
        return 0;
    uint32_t kind = WNDgetWindowLong(w, WNDvalKind);
    // The edge code is at most 2 + 8 = 10, which stays below the component kinds, so a caller can
    // tell the two apart by size.
    return kind != 0 && kind != WNDcompPlain ? int32_t(kind) : FLDfloatToCode(int(WNDgetFloat(w)));
}

// ---- properties of bound fields

bool FLDcalcProperty(FLDtextCalc& calc, const RECREF& context, int op, fldval* value, fldval& result,
                     const std::function<void()>& changed)
{
    // A calculation is served as its source text. The changed function runs after a new text has
    // been accepted; if calc.set refuses it, the answer is "no" and the caller is not notified.
    switch (op) {
    case FLDopGet: result.setCharData(STRtagOs, calc.source.data(), int32_t(calc.source.size()), 0); return true;
    case FLDopCanAssign: NOTsetBool(result, true); return true;
    case FLDopValueKind: result.setLong(calc.kind); return true;
    case FLDopAssign: {
        if (!value)
            return false;
        str255 t;
        value->getChar(t);
        t.convertCharset(STRtagOs);
        const bool ok = calc.set(context, std::string(t.cstring(STRtagOs), size_t(t.length())));
        if (ok)
            changed();
        NOTsetBool(result, ok);
        return true;
    }
    default: return false;
    }
}

void FLDconstantList(int first, int last, int skipFirst, int skipLast, fldval& result)
{
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftConstant, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    auto* list = qlist::newFromDef(columns);
    if (!list)
        ERRoutOfMemory("DMNOTE7", 3300);
    // Both ranges include their ends. From 10 to 14 with 12 to 13 skipped, the rows are 10, 11 and
    // 14. Constants without a name are left out too, so a row number cannot be turned back into a
    // constant by adding first.
    for (int c = first; c <= last; ++c) {
        str255 name;
        if ((c >= skipFirst && c <= skipLast) || CALCgetConstName(c, name) <= 0)
            continue;
        int32_t row = 0;
        list->addRow(&row);
        fldvalbuf n, k;
        n.setChar(name, 0);
        // Constant numbers are narrowed to 16 bits here, so the range passed in must fit them.
        k.setConst(int16_t(c));
        list->putColVal(row, 1, n);
        list->putColVal(row, 2, k);
    }
    result.setList(list, true, false);
}
