// menus/windowmenubar: the installed menus of a window's menu bar; see windowmenubar.h.
#include "menus/windowmenubar.h"
#include "menus/services.h"

#include <algorithm>
#include <cctype>

#include "fields/tree.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "menus/menuinst.h"
#include "menus/menunums.h"
#include "os/display.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "platform/wndborder.h"

namespace {

// Turns a comma-separated list of menu names into the titles of a window's menu bar, and back
// again. Setting a list resolves each name to a standard menu or to a menu class of the window's
// library, adds a reference to the bar, and finally lays the titles out from left to right. Three
// pieces of state must change together: the titles, the disabled mask, which is indexed by place,
// and the held list text. The free functions at the end take a plain field pointer and treat a
// field of another type as no bar.
constexpr int32_t firstLeft = 2, titlePadding = 12;
constexpr int32_t installableFlag = 4;  // bit 2 of the built-in flags
constexpr int16_t customBorder = 255;

// The casts to unsigned char matter: std::tolower is undefined for negative values, which a plain
// char above 127 can be.
bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips blanks at both ends and keeps those inside: for " a b " the first and last non-blanks are
// at 1 and 3, so 3 characters from 1 give "a b". Tabs stay.
std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string{} : s.substr(a, b - a + 1);
}

// Keeps the low 24 bits, the colour itself.
uint32_t systemColour(int index) { return uint32_t(os::sysColor(index)) & 0xFFFFFFu; }

}  // namespace

// Callers here test bit 2 (value 4): 0x7fff, 6 and 5 contain it, 2 does not. As default answers 5,
// an unknown number also looks installable, so the callers check the range of standard menus as
// well.
int32_t MENUbuiltinFlags(int32_t builtin)
{
    switch (builtin) {
    case MENUsystem:
    case MENUwindow:
    case MENUhelp:
    case 19130: return 0x7fff;
    case MENUdesignEdit:
    case MENUeditRuntime: return 2;
    case MENUbuiltin107:
    case MENUclassMenu: return 6;
    default: return 5;
    }
}

std::string MENUbuiltinName(tqappfile* library, int32_t builtin)
{
    if (library) {
        str255 name;
        if (libfile::isRegistered(library))
            library->getClassName(builtin, name);
        return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
    if (builtin < MENUfirstStandard || builtin > MENUlastStandard)
        return {};
    const auto& host = MNUserviceTable();
    std::string t = host.text ? host.text(MENUbuiltinTextBase(builtin)) : std::string{};
    if (t.empty())
        return {};
    // What stands before the tilde is dropped, then the first "&": a text "x~&File" becomes
    // "*File". This must match what a list holds, because names are looked up by comparing with
    // this result.
    size_t tilde = t.find('~');
    if (tilde != std::string::npos)
        t = t.substr(tilde + 1);
    if (size_t amp = t.find('&'); amp != std::string::npos)
        t.erase(amp, 1);
    return t.empty() ? std::string{} : "*" + t;
}

int32_t MENUstandardMenuNumber(const std::string& name)
{
    if (name.size() < 2 || name[0] != '*')
        return 0;
    // A class stores a standard menu as "*" and its number.
    if (name.find_first_not_of("0123456789", 1) == std::string::npos && name.size() <= 6) {
        // The limit of 6 characters leaves at most five digits after the "*", so std::stoi cannot
        // overflow. "*113" gives 113 when that number lies in the standard range and is
        // installable, otherwise 0.
        const int32_t n = std::stoi(name.substr(1));
        return n >= MENUfirstStandard && n <= MENUlastStandard && (MENUbuiltinFlags(n) & installableFlag) ? n : 0;
    }
    // A name that is not a number is compared with each installable menu's current title; the
    // lowest number wins if two titles are alike.
    for (int32_t n = MENUfirstStandard; n <= MENUlastStandard; ++n)
        if ((MENUbuiltinFlags(n) & installableFlag) && sameName(MENUbuiltinName(nullptr, n), name))
            return n;
    return 0;
}

bool MENUfindByName(const std::string& name, tqappfile* library, tqappfile*& foundLibrary, int32_t& id)
{
    // Both results are cleared first, so a failure leaves null and 0. A standard menu succeeds
    // with the library still null, which is how a caller tells it from a menu class.
    foundLibrary = nullptr;
    id = 0;
    if (name.empty())
        return false;
    if (name[0] == '*')
        return (id = MENUstandardMenuNumber(name)) != 0;
    if (!library || !libfile::isRegistered(library))
        return false;
    str255 text(name.c_str(), STRtagInternal);
    CLASSREF cls;
    int kind = 0;
    if (!CLASSREF::findByName(cls, text, library, false, &kind) || kind != LIBkindMenu || !cls.library)
        return false;
    foundLibrary = cls.library;
    id = cls.number;
    return true;
}

fldwindowmenubar::fldwindowmenubar(const FLDCREATE* record) : FLDmenuBar(record) {}

fldwindowmenubar::~fldwindowmenubar() { releaseAll(0); }

void fldwindowmenubar::releaseAll(int)
{
    for (Title& t : titles_) {
        // The instance is reached through the menu reference, so it must be closed before that
        // reference is released.
        if (void* instance = MENUgetInstance(t.menu); instance && MNUserviceTable().instanceClose)
            MNUserviceTable().instanceClose(instance);
        MENUrelease(t.menu);
    }
    titles_.clear();
    disabledMask = 0;
}

// Titles touch one another: with text widths of 30 and 40, the first runs from 2 to 44 and the
// second from 44 to 96. It also refreshes the text and mnemonic kept in each title, so it is
// needed after a title's text changes or titles are added, removed or moved.
void fldwindowmenubar::relayout()
{
    int32_t left = firstLeft;
    for (Title& t : titles_) {
        qmenu* m = MENUfromRef(t.menu);
        const std::string whole = m ? m->title : std::string{};
        splitMnemonic(whole, t.text, t.mnemonic);
        t.left = left;
        // The whole title is measured, the accelerator sign too.
        t.right = t.left + MENUmeasureText(whole, 0) + titlePadding;
        left = t.right;
    }
    invalidateRect(nullptr);
}

int32_t fldwindowmenubar::titleRef(int title) const
{
    if (title < 1 || title > titleCount())
        return 0;
    qmenu* m = MENUfromRef(titles_[size_t(title - 1)].menu);
    // A menu that belongs to an instance answers 0 even if it has a built-in number, so class
    // menus are not taken for standard ones.
    return m && !m->instance ? m->builtin : 0;
}

int fldwindowmenubar::findMenu(qmenuref menu) const
{
    for (size_t i = 0; i < titles_.size(); ++i)
        if (MENUsameMenu(titles_[i].menu, menu))
            return int(i) + 1;
    return 0;
}

// Expects a nonzero number: titleRef answers 0 for class menus, so 0 would find the first of
// those.
int fldwindowmenubar::findStandard(int32_t builtin) const
{
    for (int n = 1; n <= titleCount(); ++n)
        if (titleRef(n) == builtin)
            return n;
    return 0;
}

bool fldwindowmenubar::setTitleEnabled(int title, bool enabled, bool redraw)
{
    if (title < 1 || title > titleCount())
        return false;
    // Title 3 has bit 1 << 2, that is 4. The range check above keeps the shift count from being
    // negative.
    const int32_t bit = int32_t(1u << (title - 1));
    disabledMask = enabled ? disabledMask & ~bit : disabledMask | bit;
    if (redraw)
        invalidateRect(nullptr);
    return true;
}

bool fldwindowmenubar::setMenuEnabled(qmenuref menu, bool enabled, bool redraw)
{
    // A menu that is not in the bar gives title 0, which setTitleEnabled refuses with false.
    return setTitleEnabled(findMenu(menu), enabled, redraw);
}

bool fldwindowmenubar::isTitleEnabled(int title) const
{
    return title >= 1 && title <= titleCount() && !(disabledMask & int32_t(1u << (title - 1)));
}

bool fldwindowmenubar::isMenuEnabled(qmenuref menu) const { return isTitleEnabled(findMenu(menu)); }

bool fldwindowmenubar::titleEnabled(int title) const
{
    // The mask can only take away: a title must be enabled here and by the plain menu bar's own
    // rule.
    return isTitleEnabled(title) && FLDmenuBar::titleEnabled(title);
}

std::string fldwindowmenubar::titleText(int title) const
{
    qmenu* m = title >= 1 && title <= titleCount() ? MENUfromRef(titles_[size_t(title - 1)].menu) : nullptr;
    return m ? m->title : std::string{};
}

void fldwindowmenubar::setTitleText(int title, const std::string& text, bool again)
{
    if (title < 1 || title > titleCount())
        return;
    // The text is stored in the menu, while the bar's copy and the title positions stay as they
    // were until relayout.
    MENUsetTitle(titles_[size_t(title - 1)].menu, text);
    if (again)
        relayout();
}

void fldwindowmenubar::removeTitle(int title)
{
    if (title < 1 || title > titleCount())
        return;
    Title& t = titles_[size_t(title - 1)];
    if (void* instance = MENUgetInstance(t.menu); instance && MNUserviceTable().instanceClose)
        MNUserviceTable().instanceClose(instance);
    MENUrelease(t.menu);
    titles_.erase(titles_.begin() + (title - 1));
    // The bits below the title stay; those above move down by one.
    const uint32_t mask = uint32_t(disabledMask);
    // Example: titles 1, 3 and 4 are disabled (mask 13) and title 2 goes. Below keeps 13 & 1 = 1,
    // above is (13 >> 2) << 1 = 6, and together they make 7: the new titles 1, 2 and 3. The test
    // for 32 avoids a shift by the full width, which is undefined.
    const uint32_t below = title > 1 ? mask & ((1u << (title - 1)) - 1u) : 0u;
    const uint32_t above = title < 32 ? (mask >> title) << (title - 1) : 0u;
    disabledMask = int32_t(below | above);
    // The held list follows the titles, so that setting the old list again brings the title back.
    menuList_ = buildList();
    relayout();
}

void fldwindowmenubar::moveTitle(int from, int to, bool again)
{
    const int n = titleCount();
    if (n == 0)
        return;
    from = std::clamp(from, 1, n);
    to = std::clamp(to, 1, n);
    if (from == to)
        return;
    // The states are read out before the titles move, because the mask knows places and not menus.
    std::vector<bool> enabled;
    for (int i = 1; i <= n; ++i)
        enabled.push_back(isTitleEnabled(i));
    Title moved = std::move(titles_[size_t(from - 1)]);
    titles_.erase(titles_.begin() + (from - 1));
    // The place is counted after the erase, so the title ends at exactly "to": moving 1 to 3 in A,
    // B, C gives B, C, A. The states go through the same erase and insert; if A alone was
    // disabled, the mask goes from 1 to 4.
    titles_.insert(titles_.begin() + (to - 1), std::move(moved));
    const bool state = enabled[size_t(from - 1)];
    enabled.erase(enabled.begin() + (from - 1));
    enabled.insert(enabled.begin() + (to - 1), state);
    disabledMask = 0;
    // Redraw is off while the mask is rebuilt, so the bar is not invalidated once per title.
    for (int i = 1; i <= n; ++i)
        setTitleEnabled(i, enabled[size_t(i - 1)], false);
    menuList_ = buildList();
    if (again)
        relayout();
}

void fldwindowmenubar::setLineStyle(int16_t style)
{
    // The style is kept even when the bar has no window yet, but the border is set only on an
    // existing one.
    lineStyle_ = style;
    if (os::Win w = FLDgetHwnd(this)) {
        WNDborderStruct border;
        if (style != FLDbarLineNone) {
            border.kind = customBorder;
            border.pen.width = 1;
        }
        WNDsetBorderSpec(w, &border, 1);
    }
}

int32_t fldwindowmenubar::bottomMargin(int16_t style, int32_t given)
{
    return style == FLDbarLineSingle ? 1 : (style == FLDbarLineDarkLight || style == FLDbarLineLightDark) ? 2 : given;
}

std::string fldwindowmenubar::buildList() const
{
    std::string out;
    for (int n = 1; n <= titleCount(); ++n) {
        // Standard menus are written by title, even if they were installed by number, so the
        // result can differ from the text given to setMenuList. Menus without a name are left out.
        std::string name = titleRef(n) ? MENUbuiltinName(nullptr, titleRef(n))
                                       : MNUclassNameOf(MENUgetInstance(titles_[size_t(n - 1)].menu));
        if (name.empty())
            continue;
        if (!out.empty())
            out += ',';
        out += name;
    }
    return out;
}

qmenuref fldwindowmenubar::titleMenu(int title) const
{
    return title >= 1 && title <= titleCount() ? titles_[size_t(title - 1)].menu : qmenuref{};
}

bool fldwindowmenubar::setMenuList(const std::string& text)
{
    // The comparison is by text, not by meaning: the same menus with other blanks or spelling are
    // installed anew, which closes and reopens their instances.
    if (text == menuList_)
        return true;
    while (titleCount() > 0)
        removeTitle(1);
    // Must follow the removals, since removeTitle overwrites the held list each time.
    menuList_ = text;
    size_t at = 0;
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        const std::string name = trimmed(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        // The position advances before any continue below, otherwise a skipped name would loop
        // forever. Without a further comma it becomes size + 1, which ends the loop; an empty text
        // gives one empty name, which is skipped.
        at = comma == std::string::npos ? text.size() + 1 : comma + 1;
        const int32_t builtin = MENUstandardMenuNumber(name);
        if (name.empty() || titleCount() >= FLDmenuBarTitles)
            continue;
        if (!builtin) {
            // A menu class of the window's library: an instance of the window's own.
            bool present = false;
            // Class names are compared exactly, upper and lower case included, unlike the titles
            // of standard menus.
            for (int n = 1; n <= titleCount() && !present; ++n)
                present = MNUclassNameOf(MENUgetInstance(titles_[size_t(n - 1)].menu)) == name;
            qmenuref menu;
            if (!present && MNUopenForWindow(this, name, menu))
                addMenu(menu);
            // Drops the local reference whether or not the menu was added; the bar holds its own.
            MENUrelease(menu);
            continue;
        }
        addStandard(builtin);
    }
    relayout();
    return true;
}

bool fldwindowmenubar::addStandard(int32_t builtin)
{
    if (findStandard(builtin) || titleCount() >= FLDmenuBarTitles)
        return false;
    qmenuref menu;
    // A menu already in use is shared; it is loaded only if none can be selected. The test of the
    // reference below catches a failed load.
    if (!MENUselect(menu, builtin))
        MENUloadBuiltin(menu, builtin, 0);
    const bool added = MENUfromRef(menu) && addMenu(menu);
    MENUrelease(menu);
    return added;
}

bool fldwindowmenubar::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!FLDmenuBar::paint(win, ps))
        return false;
    if (lineStyle_ == FLDbarLineNone || !ps.dc)
        return true;
    qrect r;
    FLDgetRectInParent(this, r);
    // The rectangle's right and bottom are inclusive: left 0 and right 99 give an end of 100, and
    // top 0 and bottom 19 put the lowest line on row 19. Two-line styles also use the row above.
    const int32_t x2 = r.right - r.left + 1, y = r.bottom - r.top;
    auto line = [&](int32_t at, uint32_t colour) { GDIfillColour(*ps.dc, os::Rect{0, at, x2, at + 1}, colour); };
    const uint32_t shadow = systemColour(os::sys::btnShadow);
    if (lineStyle_ == FLDbarLineSingle) {
        line(y, shadow);
    } else if (lineStyle_ == FLDbarLineDarkLight) {
        line(y, shadow);
        line(y - 1, systemColour(os::sys::darkShadow3d));
    } else if (lineStyle_ == FLDbarLineLightDark) {
        line(y - 1, systemColour(os::sys::btnHighlight));
        line(y, shadow);
    }
    return true;
}

fldbasic* MENUnewWindowMenuBar(fldbasic* window, int16_t lineStyle, const std::string& menus)
{
    // The bar stands above the window's fields, beside them in their host.
    os::Win parent = window ? WNDcomponentHost(FLDgetHwnd(window)) : 0;
    if (!parent)
        return nullptr;
    qrect client;
    WNDgetClientRect(parent, &client);
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.parentWindow = parent;
    rec.kind = FLDkindMenuBar;
    rec.number = FLDwindowMenuBarNumber;
    rec.componentKind = WNDcompMenuBar;
    // The bottom edge is inclusive, hence the height less 1: a height of 20 gives rows 0 to 19.
    rec.rect = qrect{0, 0, std::max<int32_t>(client.right - client.left, 1), std::max<int32_t>(GDImenuBarHeight, 1) - 1};
    auto* bar = new fldwindowmenubar(&rec);
    bar->setDefaults();
    bar->createWindow(rec);
    // Tab walks the window's own fields: the bar is reached by the mouse, Alt and its shortcuts.
    bar->windowFlags |= FLDwNoFocus;
    WNDchangeComponentId(FLDgetHwnd(bar), WNDcompMenuBar);
    // Comes after createWindow, because the border can be set only once the bar has a window.
    bar->setLineStyle(lineStyle);
    bar->setMenuList(menus);
    return bar;
}

bool MENUwindowMenuBarOpenKey(fldbasic* bar, const qkey& key)
{
    auto* b = dynamic_cast<fldwindowmenubar*>(bar);
    return b && b->openByKey(key);
}

std::string MENUwindowMenuBarList(fldbasic* bar)
{
    auto* b = dynamic_cast<fldwindowmenubar*>(bar);
    // Built from the titles now in the bar, not from the list text last set.
    return b ? b->buildList() : std::string{};
}

qevent* MENUwindowMenuBarKey(fldbasic* bar, const qkey& key)
{
    auto* b = dynamic_cast<fldwindowmenubar*>(bar);
    return b ? b->shortcutCommand(key) : nullptr;
}

bool MENUsetWindowMenuBarList(fldbasic* bar, const std::string& menus)
{
    auto* b = dynamic_cast<fldwindowmenubar*>(bar);
    return b && b->setMenuList(menus);
}

void MENUsetWindowMenuBarLine(fldbasic* bar, int16_t style)
{
    if (auto* b = dynamic_cast<fldwindowmenubar*>(bar)) {
        b->setLineStyle(style);
        // setLineStyle does not invalidate the bar itself, so the new lines would otherwise wait
        // for the next paint.
        b->invalidateRect(nullptr);
    }
}

// A standard menu's displayed name, without the "*" that names it in a class.
bool MENUstandardMenuDisplayName(int number, strxxx& out)
{
    // Going through the "*" form reuses the checks for range and installability: 113 is tried as
    // "*113". A refused number leaves the name empty, and out is then not touched.
    const std::string name =
        MENUstandardMenuNumber("*" + std::to_string(number)) ? MENUbuiltinName(nullptr, number) : std::string{};
    if (name.size() < 2)
        return false;
    out.set(name.c_str() + 1, int(name.size() - 1), STRtagInternal);
    return true;
}
