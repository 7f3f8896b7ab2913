// The panes of a status bar as methods reach them, on an open window's status bar field or in the
// class's stored pane list; see winstatusbar.h.
#include <memory>
#include <string>
#include <vector>

#include "fields/statusbar.h"
#include "fields/styletable.h"
#include "library/libfile.h"
#include "library/qspec.h"
#include "library/systables.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/winst.h"
#include "windows/livefieldgroup.h"
#include "windows/winstatusbar.h"
#include "windows/wrfmt.h"

namespace {

// Both items' callMethod take the property in m1 and the operation in m2, and that operation is
// what is compared with these values. WINclassStatusBar receives the same pair under the names m2
// and m3.
constexpr int opGet = 0, opSet = 9, opCanAssign = 10;
constexpr uint32_t borderedBit = 0x40000000;
// The pane's flag word by bit: 0 to 3 hold the frame, 4 to 6 the stretch, 7 to 9 the group, and
// bit 30 is what WINidPaneAutoWidth reads. The masks do not overlap, so one part can be rewritten
// while the others stay. The word 0x112 holds frame 2, the stretch bit 0x10 and group 0x100 >> 7 =
// 2.
constexpr uint32_t borderBits = 0x0F, stretchBits = 0x70, groupBits = 0x380;
constexpr int groupShift = 7;

// The properties of a class's pane, the ones sharedProperty answers. A property added to that
// switch has to be added here and in liveChildren too.
uint16_t* storedChildren()
{
    // Static, so that the vector handed over exists for the rest of the program; a local one would
    // end with this call while items still use the list.
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {WINidPaneAutoWidth, WINidPaneBorder, WINidPaneBorderToo, WINidPaneStretch,
                                  WINidPaneGroup, WINidPaneWidth, WINidPaneSeparator});
}

uint16_t* barChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {WINidStatusPanes, WINidCurrentPane, WRpropStatusBar, WRpropStatusBarPlace,
                                  WINidStatusFont, WINidStatusFontSize, WINidStatusStyle});
}

// The stored properties plus those of liveProperty, which need an open window's status bar.
uint16_t* liveChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {WINidPaneAutoWidth, WINidPaneBorder, WINidPaneBorderToo, WINidPaneStretch,
                                  WINidPaneGroup, WINidPaneWidth,
                                  WINidPaneSeparator, WINidPaneText, WINidPaneIcon, WINidPaneMinimum,
                                  WINidPaneMaximum, WINidPaneProgress, WINidPaneValue, WINidPaneValueToo,
                                  WINidPaneJustify, WINidPaneColour});
}

// The value a pane property answers, or the value assigned to it.
struct paneRequest {
    // The property, one of the WINidPane numbers; callMethod fills it from m1 and op from m2.
    int id;
    int op;
    // Both references are borrowed from the call being answered, so a request must not outlive it.
    notationparams& params;
    fldval& result;
};

// The frame, the share of the spare width, the place and the separator: kept in the stored list
// and in the field alike. True when answered.
bool sharedProperty(WINpanes& panes, int n, paneRequest& r)
{
    // The whole flag word is read once; each flag setter below changes its own bits in this copy
    // and writes the word back.
    const uint32_t flags = panes.flags(n);
    int32_t v = 0;
    fldval given;
    // An assignment without a first parameter leaves set false and ends as not answered, the same
    // as an unknown operation.
    const bool set = r.op == opSet && r.params.get(1, given);
    bool ok = false;
    if (r.op == opGet) {
        switch (r.id) {
        case WINidPaneWidth: r.result.setLong(panes.width(n)); break;
        case WINidPaneAutoWidth: r.result.setLong((flags & borderedBit) ? 1 : 0); break;
        case WINidPaneBorder:
        case WINidPaneBorderToo:
            // The frame is kept from 0 and answered from 1: stored bits 2 read as 3.
            r.result.setConstOrLong(WINconstFirstPaneBorder, WINconstLastPaneBorder, int32_t(flags & borderBits) + 1);
            break;
        case WINidPaneStretch:
            // One stretch bit is enough to read as stretching, although an assignment sets or
            // clears the three together.
            r.result.setConstOrLong(WINconstPaneFixed, WINconstPaneStretch, (flags & stretchBits) ? 1 : 0);
            break;
        case WINidPaneGroup:
            r.result.setConstOrLong(WINconstFirstPaneGroup, WINconstLastPaneGroup,
                                    int32_t((flags & groupBits) >> groupShift));
            break;
        case WINidPaneSeparator: r.result.setLong(panes.extra(n)); break;
        default: return false;
        }
        return true;
    }
    // opCanAssign is not answered here; callMethod settles it by trying a read of the same
    // property.
    if (!set)
        return false;
    switch (r.id) {
    case WINidPaneWidth:
        v = given.getLongConv(ok);
        // A width below the narrowest is refused and the old one stays, whereas NOTidAdd raises
        // such a width to the narrowest.
        ok = ok && v >= WINSTnarrowestPane;
        if (ok)
            panes.setWidth(n, v);
        break;
    case WINidPaneAutoWidth:
        v = given.getLongConv(ok);
        // Just 0 and 1 are taken; another number is refused, not read as true.
        ok = ok && (v == 0 || v == 1);
        if (ok)
            panes.setFlags(n, v ? flags | borderedBit : flags & ~borderedBit);
        break;
    case WINidPaneBorder:
    case WINidPaneBorderToo:
        // The frame constants are accepted from either of two ranges, the current one and the old
        // one.
        v = given.getConstValue2(WINconstFirstPaneBorder, WINconstLastPaneBorder, WINconstFirstOldPaneBorder,
                                 WINconstLastOldPaneBorder, ok);
        // A text, or a constant that matched neither range, stays refused; values of other types
        // get a second try as a plain number.
        if (!ok && given.type() != fftChar && given.type() != fftConstant) {
            // A number stands for the frame constant of that value.
            v = given.getLongConv(ok);
            ok = ok && v >= 0 && v <= WINlastPaneBorderValue;
        }
        // The value counts from 1 and the bits from 0, so 3 is stored as 2 and reads back as 3.
        // Both 0 and 1 store 0, which reads back as 1.
        if (ok)
            panes.setFlags(n, (flags & ~borderBits) | (uint32_t(v > 0 ? v - 1 : 0) & borderBits));
        break;
    case WINidPaneStretch: {
        const int constant = given.getConst(WINconstPaneFixed, WINconstPaneStretch, ok);
        if (ok)
            panes.setFlags(n, constant == WINconstPaneStretch ? flags | stretchBits : flags & ~stretchBits);
        break;
    }
    case WINidPaneGroup:
        v = given.getConstValue(WINconstFirstPaneGroup, WINconstLastPaneGroup, ok);
        // The old group is cleared before the new one is put in. Group 2 becomes 2 << 7 = 0x100,
        // and the mask keeps a larger value from spilling into the bits above.
        if (ok)
            panes.setFlags(n, (flags & ~groupBits) | ((uint32_t(v) << groupShift) & groupBits));
        break;
    case WINidPaneSeparator:
        v = given.getLongConv(ok);
        if (ok)
            panes.setExtra(n, v);
        break;
    default: return false;
    }
    // A refused value still counts as answered: the result is false and the method returns true,
    // so the caller does not look for the property elsewhere.
    NOTsetBool(r.result, ok);
    return true;
}

// The pane's text, icon, colour, text alignment and progress display: only an open window's
// status bar has them. True when answered.
bool liveProperty(fldstatusbar& bar, int n, paneRequest& r)
{
    // The pane is used without a test, so n must lie between 1 and the bar's count; callMethod
    // checks that before it comes here.
    SBARpane& p = *bar.pane(n);
    // Points at the pane's member for the properties that are plain numbers. It stays null for
    // text, colour and progress, so those need their own branch before number is used, both in
    // reading and in setting.
    int32_t* number = nullptr;
    switch (r.id) {
    case WINidPaneIcon: number = &p.icon; break;
    case WINidPaneJustify: number = &p.justification; break;
    case WINidPaneMinimum: number = &p.minimum; break;
    case WINidPaneMaximum: number = &p.maximum; break;
    case WINidPaneValue:
    case WINidPaneValueToo: number = &p.value; break;
    case WINidPaneColour:
    case WINidPaneProgress:
    // These are known here but have no plain number behind them; without the cases they would fall
    // to default and go unanswered.
    case WINidPaneText: break;
    default: return false;
    }
    if (r.op == opGet) {
        if (r.id == WINidPaneText) {
            const std::string text = FLDlistLineText(&bar, n);
            r.result.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        } else if (r.id == WINidPaneColour) {
            r.result.setLong(int32_t(p.colour));
        } else if (r.id == WINidPaneProgress) {
            r.result.setLong(p.progress ? 1 : 0);
        } else if (r.id == WINidPaneJustify) {
            r.result.setConstOrLong(WINconstFirstPaneGroup, WINconstLastPaneGroup, p.justification);
        } else {
            r.result.setLong(*number);
        }
        return true;
    }
    if (r.op != opSet)
        return false;
    if (r.id == WINidPaneText) {
        str255 text;
        NOTparamText(r.params, 1, text);
        // The conversion comes before cstring and length are taken, since both must describe the
        // text in the character set that FLDlistLine is given.
        text.convertCharset(STRtagOs);
        // A text whose calculations do not read is refused and the pane keeps its text.
        NOTsetBool(r.result, FLDlistLine(&bar, n, std::string(text.cstring(STRtagOs), size_t(text.length())), false));
        return true;
    }
    int32_t v = 0;
    // The value is read before the pane is touched, so a parameter that is missing or not a number
    // changes nothing and answers false.
    const bool ok = WINSTparameterNumber(r.params, 1, v);
    if (ok) {
        // The colour is kept unsigned and passes through a signed number both ways, so its top bit
        // survives. Progress goes through the bar's own setProgress rather than straight into the
        // pane.
        if (r.id == WINidPaneColour)
            p.colour = uint32_t(v);
        else if (r.id == WINidPaneProgress)
            bar.setProgress(n, v != 0);
        else
            *number = v;
        // The members are written directly, so the bar has to be told to repaint.
        bar.invalidateRect(nullptr);
    }
    NOTsetBool(r.result, ok);
    return true;
}

// The pane item below a copy of the path down to the panes group, or a null reference.
void answerPane(fldval& result, notationparams& params, const WINpaneOwner& owner, int pane)
{
    // Callers pass 0 for "no such pane", which makes the end of a walk and a failed addition come
    // out as the same null reference.
    if (pane < 1) {
        NOTsetEmptyRef(result);
        return;
    }
    // The climb looks for the panes group as a plain item, not another item that has the same id.
    // Its copy becomes the new pane's parent, so the answer keeps the path it was reached by; with
    // none found, NOTnewStatusPaneItem builds a path from the owner.
    notationitem* path = params.item;
    while (path && !(path->id() == WINidStatusPanes && path->kind() == 0))
        path = path->parent();
    notationitem* parent = path ? path->clone() : nullptr;
    result.setItemRef(NOTnewStatusPaneItem(NOTcallContext(params), owner.window, owner.cls, pane, parent, 0), true);
}

// The pane number of the item given as first parameter, or 0 when it is no pane item. The kind is
// tested before the cast, because the cast itself checks nothing.
int paneOfParameter(notationparams& params)
{
    fldval v;
    params.getItem(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    return it && NOTisItem(it) && it->kind() == WINkindPaneItem ? static_cast<statuspaneitem*>(it)->pane() : 0;
}

// The style of the status bar by its name in the library's style table.
std::string styleName(tqappfile* library, int32_t number)
{
    // The name stays empty without a library or with number 0, which stands for no style.
    std::string name;
    if (library && number) {
        fldstyletable& table = STYLEtable(*library);
        table.getStyleText(table.findStyleByNumber(number), STYLEcolName, name);
    }
    return name;
}

// 887 of a class's status bar: the style's number is kept in the class (column 39).
bool storedStyle(wrfmt& format, int op, notationparams& params, fldval& result)
{
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (op == opGet) {
        const std::string name = styleName(format.library(), format.mainLong(WRmainStatusSetting));
        result.setCharData(STRtagInternal, name.data(), int32_t(name.size()), 0);
        return true;
    }
    if (op != opSet)
        return false;
    int32_t number = 0;
    // An empty name succeeds with number 0, so assigning it takes the style off; an unknown name
    // is refused and the stored number stays.
    const bool ok = WINSTstyleNumber(format.library(), params, number);
    if (ok)
        format.setMainLong(WRmainStatusSetting, number);
    NOTsetBool(result, ok);
    return true;
}

// 803 of a class's status bar: column 26, where no current pane is stored as -1.
bool storedCurrentPane(wrfmt& format, int op, notationparams& params, fldval& result)
{
    WINpanes panes(format);
    const int32_t stored = format.mainLong(WRmainStatusValue);
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (op == opGet) {
        // A stored 0 reads as pane 1 and a negative number as 0, meaning none. Another number
        // reads as itself while the class has panes, and as 0 once it has none.
        result.setLong(stored == 0 ? 1 : stored < 0 || panes.count() == 0 ? 0 : stored);
        return true;
    }
    if (op != opSet)
        return false;
    int32_t n = -1;
    const bool ok = stored != 0 && WINSTparameterNumber(params, 1, n) && n >= 0 && n <= panes.count();
    // No current pane must be written as -1: a plain 0 in this column would read back as pane 1.
    if (ok)
        format.setMainLong(WRmainStatusValue, n == 0 ? -1 : n);
    NOTsetBool(result, ok);
    return true;
}

// 465 and 466 of a class's status bar: its font by the library's font table (an entry from 1 to
// 16, or an entry's name) and its size in points (at most 72), kept in the class. A class that
// sets none reads as the table's default entry in the size of the program's default font, which
// its bar shows.
bool storedFont(wrfmt& format, int id, int op, notationparams& params, fldval& result)
{
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    tqappfile* library = format.library();
    LIBfontTable* table = WINSTwindowFonts(library);
    qspec font;
    // The font is loaded, or filled with defaults, before the operation is looked at, because an
    // assignment below changes one half of it and writes both. Setting just the size of a class
    // without a font therefore stores the default entry with it.
    if (!format.statusFont(font)) {
        font.first = table ? table->defaultIndex : 0;
        font.second = FLDfontOf(nullptr).size;
        font.third = 0;
    }
    if (id == WINidStatusFontSize && op == opGet) {
        result.setLong(font.second);
        return true;
    }
    if (id == WINidStatusFont && (op == opGet || op == WINpropFontName)) {
        if (op == opGet) {
            // The table index is kept from 0 and answered from 1: stored 4 reads as 5, and
            // assigning 5 stores 4.
            result.setLong(font.first + 1);
        } else {
            const std::string name = WINSTfontEntryName(library, font.first + 1);
            result.setCharData(STRtagInternal, name.data(), int32_t(name.size()), 0);
        }
        return true;
    }
    // What arrives here and is no assignment with a parameter goes unanswered, such as the font
    // name asked of the size property.
    fldval given;
    if (op != opSet || !params.get(1, given))
        return false;
    bool ok = false;
    if (id == WINidStatusFont) {
        int32_t entry = 0;
        if (given.type() == fftChar) {
            str255 text;
            NOTparamText(params, 1, text);
            entry = WINSTfontEntryOfName(library, std::string(text.cstring(STRtagInternal), size_t(text.length())));
            // A name is only looked up here; whether it was found is decided by the range test
            // below, which the numbers share.
            ok = true;
        } else {
            entry = given.getLongConv(ok);
        }
        ok = ok && entry >= 1 && entry <= LIBfontUsed;
        font.first = entry - 1;
    } else {
        const int32_t size = given.getLongConv(ok);
        ok = ok && size >= 1 && size <= WINSTlargestStatusFont;
        font.second = size;
    }
    // The class is written once the new half has passed its range test, so a refused value leaves
    // the stored font alone.
    if (ok)
        format.setStatusFont(font);
    NOTsetBool(result, ok);
    return true;
}

}  // namespace

// ---- the panes of either form

int WINpanes::count() const
{
    // An open window's bar goes before the stored list here and in the other readers. With
    // neither, the count is 0 and no pane number is valid.
    if (bar)
        return bar->count();
    qlist* list = format ? format->statusPaneList(false) : nullptr;
    return list ? list->rowCount() : 0;
}

// Panes are numbered from 1. In the stored list cell 1 of a pane holds the flags, cell 2 the width
// and cell 3 the separator, and the setters below use the same numbers.
uint32_t WINpanes::flags(int n) const
{
    if (bar)
        return bar->pane(n) ? bar->pane(n)->flags : 0;
    return uint32_t(format ? format->statusPaneCell(n, 1) : 0);
}

int32_t WINpanes::width(int n) const
{
    if (bar)
        return bar->pane(n) ? bar->pane(n)->width : 0;
    return format ? format->statusPaneCell(n, 2) : 0;
}

// The field knows just whether it has a separator, so it answers 1 or 0, while the stored list
// answers the number it was given.
int32_t WINpanes::extra(int n) const
{
    if (bar)
        return bar->pane(n) && bar->pane(n)->separator ? 1 : 0;
    return format ? format->statusPaneCell(n, 3) : 0;
}

// A change to an open bar is followed by a repaint; a change to the stored list shows nothing by
// itself.
void WINpanes::setFlags(int n, uint32_t flags)
{
    if (bar && bar->pane(n)) {
        bar->pane(n)->flags = flags;
        bar->invalidateRect(nullptr);
    } else if (format) {
        format->setStatusPaneCell(n, 1, int32_t(flags));
    }
}

void WINpanes::setWidth(int n, int32_t width)
{
    if (bar && bar->pane(n)) {
        bar->pane(n)->width = width;
        bar->invalidateRect(nullptr);
    } else if (format) {
        format->setStatusPaneCell(n, 2, width);
    }
}

// The field draws a separator for 1 only; the stored list keeps the number as given.
void WINpanes::setExtra(int n, int32_t value)
{
    if (bar && bar->pane(n)) {
        bar->pane(n)->separator = value == 1;
        bar->invalidateRect(nullptr);
    } else if (format) {
        format->setStatusPaneCell(n, 3, value);
    }
}

// Appends a pane and answers its number, or 0 when the limit is reached or the list does not take
// it. The new pane is the last one, so the count after adding is its number: a third pane answers
// 3.
int WINpanes::add(int32_t width)
{
    if (count() >= SBARmaxPanes)
        return 0;
    if (bar) {
        bar->addPanes(-1, width, SBARaddedFlags);
        return bar->count();
    }
    return format && format->addStatusPane(width) ? count() : 0;
}

void WINpanes::remove(int n)
{
    // Here the stored list is asked first, the reverse of the other methods, and the work on the
    // current pane below concerns the open bar alone.
    if (format) {
        format->removeStatusPane(n);
        return;
    }
    if (!bar || !bar->pane(n))
        return;
    // Pane n sits at index n - 1. With pane 4 current, removing pane 2 erases index 1 and the
    // current pane becomes 3.
    bar->panes.erase(bar->panes.begin() + (n - 1));
    // The current pane follows the panes behind the removed one; the removed one was none.
    if (bar->currentPane == n)
        bar->currentPane = 0;
    else if (bar->currentPane > n)
        --bar->currentPane;
    bar->invalidateRect(nullptr);
}

bool WINstatusPanesGroup(WINpanes& panes, const WINpaneOwner& owner, int member, notationparams& params,
                         fldval& result)
{
    // The count is taken before the member runs and serves as the upper bound for the pane numbers
    // that come in.
    const int count = panes.count();
    int32_t n = 0;
    switch (member) {
    case NOTidValue: {
        // The group itself: a copy of the path down to its step, or a new one of its owner.
        notationitem* path = params.item;
        while (path && !(path->id() == WINidStatusPanes && path->kind() == NOTkindPlain))
            path = path->parent();
        notationitem* group = path ? path->clone() : NOTnewStatusPaneParent(NOTcallContext(params), owner.window, owner.cls);
        if (group)
            result.setItemRef(group, true);
        else
            NOTsetEmptyRef(result);
        return true;
    }
    // Panes have no names of their own here, so both members take the pane's number; one outside 1
    // to count gives a null reference.
    case NOTidFindName:
    case NOTidMember:
        answerPane(result, params, owner, WINSTparameterNumber(params, 1, n) && n >= 1 && n <= count ? n : 0);
        return true;
    case NOTidFirst: answerPane(result, params, owner, count ? 1 : 0); return true;
    case NOTidNext: {
        // A parameter that is no pane gives 0 and so ends the walk, as the last pane does: of 3
        // panes, 2 leads to 3 and 3 leads to a null reference.
        const int after = paneOfParameter(params);
        answerPane(result, params, owner, after >= 1 && after < count ? after + 1 : 0);
        return true;
    }
    case NOTidCount: result.setLong(count); return true;
    case NOTidAdd: {
        int32_t width = SBARaddedWidth;
        // A width given as the one parameter is raised to the narrowest allowed; a call without
        // parameters uses SBARaddedWidth.
        if (params.count() == 1 && WINSTparameterNumber(params, 1, width))
            width = std::max(width, WINSTnarrowestPane);
        answerPane(result, params, owner, panes.add(width));
        return true;
    }
    case NOTidRemove: {
        // The pane to remove must be given as the single parameter, and as a pane item; a bare
        // number gives 0 and is refused.
        const int pane = params.count() == 1 ? paneOfParameter(params) : 0;
        const bool ok = pane >= 1 && pane <= count;
        if (ok)
            panes.remove(pane);
        NOTsetBool(result, ok);
        return true;
    }
    default: return false;
    }
}

// ---- a class's status bar

bool WINclassStatusBar(const CLASSREF& cls, int m2, int m3, notationparams& params, fldval& result)
{
    int error = 0;
    wrfmt format(cls.library, cls.number, false, &error);
    // A class whose format does not open, or a report, has no status bar to answer for, and the
    // caller goes on to its default.
    if (error || format.isReport())
        return false;
    WINpanes panes(format);
    switch (m2) {
    // The owner has no window, so the items the group makes belong to the class and work on its
    // stored list.
    case WINidStatusPanes: return WINstatusPanesGroup(panes, WINpaneOwner{nullptr, cls}, m3, params, result);
    case WINidCurrentPane: return storedCurrentPane(format, m3, params, result);
    case WINidStatusStyle: return storedStyle(format, m3, params, result);
    case WINidStatusFont:
    case WINidStatusFontSize: return storedFont(format, m2, m3, params, result);
    case WRpropStatusBar:
    case WRpropStatusBarPlace: {
        fldval given;
        // The attribute gets a null pointer when the call has no first parameter, so it can tell a
        // missing value from an empty one.
        return format.classAttribute(m2, m3, 0, params.get(1, given) ? &given : nullptr, result);
    }
    default: return false;
    }
}

bool WINSTstyleNumber(tqappfile* library, notationparams& params, int32_t& number)
{
    str255 text;
    NOTparamText(params, 1, text);
    const std::string name(text.cstring(STRtagInternal), size_t(text.length()));
    // The number is cleared first, so an unknown name returns false with 0. An empty name also
    // gives 0 but returns true, so the return value tells the two apart.
    number = 0;
    if (name.empty())
        return true;  // no style
    if (!library)
        return false;
    fldstyletable& table = STYLEtable(*library);
    const int32_t row = table.findStyleByName(name);
    // Row 0 means the table has no style of that name.
    number = row ? table.getStyleLong(row, STYLEcolNumber) : 0;
    return number != 0;
}

std::string WINSTstyleName(tqappfile* library, int32_t number) { return styleName(library, number); }

// Reads parameter n as a whole number. False means it is missing or does not convert; a missing
// one leaves out as the caller set it.
bool WINSTparameterNumber(notationparams& params, int n, int32_t& out)
{
    fldval v;
    if (!params.get(n, v))
        return false;
    bool ok = false;
    out = v.getLongConv(ok);
    return ok;
}

// ---- one pane

statuspaneitem::statuspaneitem(fldwininst* window, int16_t pane, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(WINkindPaneItem, parent, id, liveChildren(), serialOut), window_(window),
      serial_(FLDserialOf(window)), pane_(pane)
{
}

// The class form: a null window_ marks it, and callMethod then works on the stored list. The other
// constructor also records the window's serial.
statuspaneitem::statuspaneitem(const CLASSREF& cls, int16_t pane, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(WINkindPaneItem, parent, id, storedChildren(), serialOut), window_(nullptr), serial_(0), cls_(cls),
      pane_(pane)
{
}

// Checks the remembered pointer against its serial, so a window that has gone gives null. Other
// methods must use this and not window_ to reach the window; window_ set while this is null means
// the item's window is gone.
fldwininst* statuspaneitem::window() const { return window_ && FLDisSame(window_, serial_) ? window_ : nullptr; }

notationitem* statuspaneitem::duplicate(uint32_t* serialOut)
{
    auto* d = window_ ? new statuspaneitem(window(), pane_, nullptr, id(), serialOut)
                      : new statuspaneitem(cls_, pane_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool statuspaneitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = other && other->kind() == WINkindPaneItem ? static_cast<statuspaneitem*>(other) : nullptr;
    if (!o || o->pane_ != pane_)
        return false;
    // As soon as one side was made for a window, both must lead to the same open window. A pane of
    // a window never equals a class's pane, and one whose window went equals nothing, not even
    // itself.
    if (window_ || o->window_)
        return window() && o->window() == window();
    return o->cls_.library == cls_.library && o->cls_.number == cls_.number;
}

notationitem* NOTnewStatusPaneItem(const RECREF& ctx, fldwininst* window, const CLASSREF& cls, int pane,
                                   notationitem* parent, int16_t id)
{
    // Without a path the parents are built from the owner: the window or class, the status bar
    // below it, then the panes group.
    if (!parent)
        parent = NOTnewStatusPaneParent(ctx, window, cls);
    return window ? new statuspaneitem(window, int16_t(pane), parent, id) : new statuspaneitem(cls, int16_t(pane), parent, id);
}

notationitem* NOTnewStatusPaneParent(const RECREF& ctx, fldwininst* window, const CLASSREF& cls)
{
    notationitem* bar = NOTnewStatusBarItem(ctx, window, cls, nullptr, 0);
    return bar ? NOTnewPlainItem(int16_t(WINidStatusPanes), bar) : nullptr;
}

notationitem* NOTnewStatusBarParent(const RECREF& ctx, fldwininst* window, const CLASSREF& cls)
{
    if (window)
        return NOTnewWindowItem(window, nullptr, 0);
    // With neither a window nor an existing class there is no parent to give, and callers must
    // expect null.
    if (!CLASSREF::exists(cls))
        return nullptr;
    return APPFMTnewClassItem(ctx, cls.library, cls.number, cls.library->getClassKind(cls.number), nullptr, 0);
}

notationitem* NOTnewStatusBarItem(const RECREF& ctx, fldwininst* window, const CLASSREF& cls, notationitem* parent,
                                  int16_t id)
{
    if (!window && !CLASSREF::exists(cls))
        return nullptr;
    if (!parent)
        parent = NOTnewStatusBarParent(ctx, window, cls);
    // For a window the class is taken from the window itself, so cls_ is filled in both forms.
    // That is why the item's methods look at window_, not at cls_, to tell the forms apart. An id
    // of 0 means the usual one.
    return new statusbaritem(window, window ? window->cls : cls, parent, id ? id : int16_t(WINidStatusBarItem));
}

// ---- the status bar

statusbaritem::statusbaritem(fldwininst* window, const CLASSREF& cls, notationitem* parent, int16_t id,
                             uint32_t* serialOut)
    : notationitem(WINkindStatusBarItem, parent, id, barChildren(), serialOut), window_(window),
      serial_(FLDserialOf(window)), cls_(cls)
{
}

fldwininst* statusbaritem::window() const { return window_ && FLDisSame(window_, serial_) ? window_ : nullptr; }

notationitem* statusbaritem::duplicate(uint32_t* serialOut)
{
    // A copy of an item whose window went stays without one: it does not turn into the class's.
    auto* d = new statusbaritem(window_ ? window() : nullptr, cls_, nullptr, id(), serialOut);
    // The old pointer and serial are put back together: window() on the copy still gives null,
    // while the set window_ keeps callMethod from answering out of the class.
    if (window_ && !d->window_)
        d->window_ = window_, d->serial_ = serial_;
    giveFlagsTo(*d);
    return d;
}

bool statusbaritem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = other && other->kind() == WINkindStatusBarItem ? static_cast<statusbaritem*>(other) : nullptr;
    if (!o)
        return false;
    if (window_ || o->window_)
        return window() && o->window() == window();
    return o->cls_.library == cls_.library && o->cls_.number == cls_.number;
}

notationitem* statusbaritem::resolveNext(const RECREF&, notationitem*& soFar, int&, strxxx&)
{
    notationitem* copy = duplicate(nullptr);
    // The path found so far becomes the copy's parent, and the caller's pointer is cleared because
    // the path now hangs on the copy.
    if (soFar) {
        copy->setParent(soFar, true);
        soFar = nullptr;
    }
    return copy;
}

int statusbaritem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    if (m1 == NOTidGroup && m3 == 0 && (m2 == 0 || m2 == NOTidAvailable)) {
        // An item made for a window passes an empty class reference, so when that window has gone
        // its class does not step in as the owner.
        if (m2 == NOTidAvailable)
            result.setLong(1);
        else if (notationitem* owner = NOTnewStatusBarParent(NOTcallContext(params), window(), window_ ? CLASSREF{} : cls_))
            result.setItemRef(owner, true);
        else
            NOTsetEmptyRef(result);
        return 1;
    }
    if (m3 == 0 && m1 != 0) {
        // The open window answers if it is there, and the class answers for an item that never had
        // a window. An item whose window went is left to the base class.
        fldwininst* w = window();
        if (w ? WINSTstatusBarItem(*w, m1, m2, params, result)
              : !window_ && WINclassStatusBar(cls_, m1, m2, params, result))
            return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// $group: the panes group the item was reached through, else a new one of its window or class; a
// name after it is the group's.
bool statuspaneitem::paneGroupOf(int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidAvailable) {
        result.setLong(1);
        return true;
    }
    // Another step after the group's name is not handled here; false lets callMethod go on with
    // it.
    if (m2 != 0 && !NOTfollowsReference(m2))
        return false;
    fldwininst* w = window();
    if (window_ && !w) {
        NOTsetEmptyRef(result);
        return true;
    }
    if (m2 != 0)
        return w ? WINSTstatusBarItem(*w, WINidStatusPanes, m2, params, result)
                 : WINclassStatusBar(cls_, WINidStatusPanes, m2, params, result);
    notationitem* above = parent() ? parent()->findAncestor(WINidStatusPanes, WINidStatusPanes) : nullptr;
    if (above && above->kind() == NOTkindPlain) {
        // The group already exists on this item's path, so it goes in with false, where newly made
        // or cloned items go in with true.
        result.setItemRef(above, false);
        return true;
    }
    if (notationitem* group = NOTnewStatusPaneParent(NOTcallContext(params), w, cls_))
        result.setItemRef(group, true);
    else
        NOTsetEmptyRef(result);
    return true;
}

int statuspaneitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The item itself: a reference to a copy of it.
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    if (m1 == NOTidGroup && m3 == 0 && paneGroupOf(m2, params, result))
        return 1;
    if (m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    // The identity questions come before the pane is looked up, so they do not depend on the
    // window being open or the pane still being there.
    if (WINpaneIdentity(pane_, m1, m2, result))
        return 1;
    fldwininst* w = window();
    fldstatusbar* bar = w ? WINSTstatusBar(*w) : nullptr;
    // Declared out here because panes works on this format until the end of the call.
    std::unique_ptr<wrfmt> format;
    int error = 0;
    if (!window_ && CLASSREF::exists(cls_))
        format = std::make_unique<wrfmt>(cls_.library, cls_.number, false, &error);
    if (error)
        format.reset();
    // A gone window, a window without a status bar or a class that does not open leaves panes
    // empty; its count is then 0 and the pane counts as invalid.
    WINpanes panes = bar ? WINpanes(*bar) : format ? WINpanes(*format) : WINpanes();
    paneRequest r{m1, m2, params, result};
    const bool valid = pane_ >= 1 && pane_ <= panes.count();
    // A property counts as assignable when it can be read. The trial read goes into probe, so the
    // value read does not end up in the caller's result.
    if (valid && m2 == opCanAssign) {
        fldval probe;
        paneRequest get{m1, opGet, params, probe};
        if (sharedProperty(panes, pane_, get) || (bar && liveProperty(*bar, pane_, get))) {
            NOTsetBool(result, true);
            return 1;
        }
    }
    // The range test must come first, since liveProperty uses the pane unchecked. A pane number
    // that has dropped out of range falls through to the base class.
    if (valid && (sharedProperty(panes, pane_, r) || (bar && liveProperty(*bar, pane_, r))))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}
