// guilib/themes: see themes.h.
//
// The binding keeps, per entry point, whether it was looked up and what was found: the library's
// function, or the stand-in that answers as a system without visual styles. Theme data is opened
// for every call and never closed, as the library's callers expect nothing to be cached.
#include "guilib/themes.h"

#include <algorithm>
#include <memory>

#include "guilib/borders.h"
#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/offscreen.h"
#include "guilib/shapes.h"
#include "guilib/wndcreate.h"
#include "guilib/wndproc.h"
#include "os/bitmap.h"
#include "os/dynlib.h"
#include "os/window.h"

namespace klpw {

namespace {

// The entry points' forms: the theme is the library's opaque handle; rectangles end one past.
using IsAppThemedFn = int (*)();
using OpenThemeDataFn = void* (*)(GUIwindow win, const char16_t* className);
using GetThemePartSizeFn = long (*)(void* theme, os::Dc* dc, int part, int state, const os::Rect* r, int kind,
                                    os::Size* size);
using DrawThemeBackgroundFn = long (*)(void* theme, os::Dc* dc, int part, int state, const os::Rect* r,
                                       const os::Rect* clip);
using GetThemeBackgroundContentRectFn = long (*)(void* theme, os::Dc* dc, int part, int state, const os::Rect* r,
                                                 os::Rect* content);

constexpr long themeFailed = -2147467259;  // the library's general failure code
constexpr int trueSize = 1;                 // the part's true size, not the size fitted to a rectangle
// WNDgetThemeControlSize asks with a square of this side: 0 to 127 inclusive, which
// WNDthemePartForControl turns into 0 to 128.
constexpr std::int32_t measureSide = 128;

int noThemes() { return 0; }
void* noTheme(GUIwindow, const char16_t*) { return nullptr; }
long noPartSize(void*, os::Dc*, int, int, const os::Rect*, int, os::Size*) { return themeFailed; }
long noBackground(void*, os::Dc*, int, int, const os::Rect*, const os::Rect*) { return themeFailed; }
long noContentRect(void*, os::Dc*, int, int, const os::Rect*, os::Rect*) { return themeFailed; }

// Aggregate on purpose: Binding fills name and standIn by position, so these two must stay first.
// The other two fields are the lookup's memory.
template <typename Fn>
struct EntryPoint {
    const char* name;
    Fn standIn;
    bool looked = false;
    Fn found = nullptr;

    // After the first call the result is never null, which is why callers invoke it without a
    // test.
    Fn get()
    {
        if (!looked) {
            looked = true;
            found = standIn;
            if (auto* lib = static_cast<os::Library*>(WNDlayer().visualStyles))
                if (void* p = os::findSymbol(lib, name))
                    found = reinterpret_cast<Fn>(p);
        }
        return found;
    }
};

struct Binding {
    EntryPoint<IsAppThemedFn> isAppThemed{"IsAppThemed", &noThemes};
    EntryPoint<OpenThemeDataFn> openThemeData{"OpenThemeData", &noTheme};
    EntryPoint<GetThemePartSizeFn> getThemePartSize{"GetThemePartSize", &noPartSize};
    EntryPoint<DrawThemeBackgroundFn> drawThemeBackground{"DrawThemeBackground", &noBackground};
    EntryPoint<GetThemeBackgroundContentRectFn> getThemeBackgroundContentRect{"GetThemeBackgroundContentRect",
                                                                              &noContentRect};
};
Binding binding;

// A skin shared by the windows that were given the same id. The list owns both bitmaps and deletes
// them when count falls to zero; the window records only hold copies of the handles.
struct WNDskinEntry {
    std::uint32_t id = 0;
    os::Handle bitmap = 0, mask = 0;
    std::int32_t count = 0;
};
// Newest first.
std::vector<WNDskinEntry> skins;

// Widens character by character without any decoding, which is enough for the plain ASCII class
// names of WND_themeMapping.
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

os::Rect exclusive(const qrect& r) { return GDIexclusive(r); }

GUIwindow hostOr(GUIwindow win) { return win ? win : WNDlayer().hostWindow; }

// The basic state of the state flags: normal 1, hot 2, pressed 3, disabled 4.
int basicState(std::uint32_t flags)
{
    // The order of the tests is the precedence: disabled and hot together give 4, pressed and hot
    // together give 3.
    if (flags & eWNDthemeDisabled)
        return 4;
    if (flags & eWNDthemePressed)
        return 3;
    if (flags & eWNDthemeHot)
        return 2;
    return 1;
}

// The window whose background shows through a window of background kind 254 or with a skin,
// and the kind it gives.
GUIwindow backgroundSource(GUIwindow win, std::uint32_t& kind)
{
    // The walk starts at the parent and goes up while the kind is eWNDbackParent. It ends at the
    // first window of another kind, or at one without a record.
    GUIwindow p = os::winParent(win);
    WNDwindowRecord* pr = WND_recordOf(p);
    while (pr && pr->backgroundKind == eWNDbackParent) {
        p = os::winParent(p);
        pr = WND_recordOf(p);
    }
    // These values stand when the walk ran out of windows with a record: the window is then its
    // own source, with kind 0.
    GUIwindow source = win;
    kind = 0;
    if (pr) {
        source = p;
        // A skin counts as kind 0 whatever the record says, because WNDdrawThemeBackground paints
        // through only when the source's kind is 0.
        kind = pr->skinBitmap ? 0 : pr->backgroundKind;
    }
    WNDwindowRecord* sr = WND_recordOf(source);
    // An outermost source hands over to its client component, if it has one, so that colours,
    // origin and skin come from there. The kind stays the one found on the outer window.
    bool outermost = !WND_recordOf(os::winParent(source));
    if (source != win && outermost && sr && sr->componentId != eWNDcompClient)
        if (GUIwindow client = childWithIdOf(source, eWNDcompClient))
            source = client;
    return source;
}

// The skin drawn from the source's origin (in the window's drawing coordinates) into r.
void drawSkin(os::Dc* dc, const qrect& r, os::Handle bitmap, os::Handle mask, std::uint8_t alignment,
              const qpoint& origin, const qrect& sourceClient)
{
    // The size check also guards the tiling below, which divides by width and height and steps by
    // them.
    os::BitmapInfo info;
    if (!os::bitmapInfo(bitmap, info) || info.width < 1 || info.height < 1)
        return;
    auto mem = os::Dc::memory(dc);
    os::Handle old = mem->selectObject(bitmap);
    std::unique_ptr<os::Dc> maskDc;
    os::Handle oldMask = 0;
    if (mask) {
        maskDc = os::Dc::memory(dc);
        oldMask = maskDc->selectObject(mask);
    }
    // The clip to r lets each branch below place whole pictures; whatever sticks out is cut.
    // restoreState takes the clip away again.
    int saved = dc->saveState();
    dc->intersectClip(exclusive(r));
    auto put = [&](std::int32_t x, std::int32_t y) {
        if (!mask) {
            dc->bitBlt(x, y, info.width, info.height, mem.get(), 0, 0, os::kSrcCopy);
            return;
        }
        // Image XOR, mask AND, image XOR: the image where the mask is black, the background
        // where it is white.
        dc->bitBlt(x, y, info.width, info.height, mem.get(), 0, 0, os::kSrcInvert);
        // With background 0x0F and image 0x33 the first XOR gives 0x3C. A white mask (0xFF) keeps
        // it and the last XOR returns 0x0F, the background; a black mask (0) clears it and the
        // last XOR gives 0x33, the image.
        dc->bitBlt(x, y, info.width, info.height, maskDc.get(), 0, 0, os::kSrcAnd);
        dc->bitBlt(x, y, info.width, info.height, mem.get(), 0, 0, os::kSrcInvert);
    };
    // The client rectangle is inclusive, hence the added 1.
    std::int32_t sw = sourceClient.right - sourceClient.left + 1, sh = sourceClient.bottom - sourceClient.top + 1;
    if (alignment == WNDskinTile) {
        // Tiles from the source's origin; only those that meet r.
        std::int32_t x0 = origin.x + ((r.left - origin.x) / info.width) * info.width;
        std::int32_t y0 = origin.y + ((r.top - origin.y) / info.height) * info.height;
        // Division truncates towards zero, so a start left of the origin comes out one tile too
        // far right. With origin 300, width 100 and r.left 250, -50 / 100 is 0 and x0 is 300; the
        // step back makes it 200, which covers 250.
        if (x0 > r.left)
            x0 -= info.width;
        if (y0 > r.top)
            y0 -= info.height;
        for (std::int32_t y = y0; y <= r.bottom; y += info.height)
            for (std::int32_t x = x0; x <= r.right; x += info.width)
                put(x, y);
    } else if (alignment == WNDskinStretch) {
        // Stretched over the source's whole client area and not over r, so that separately painted
        // windows show matching pieces of one picture.
        dc->stretchBlt(origin.x, origin.y, sw, sh, mem.get(), 0, 0, info.width, info.height, os::kSrcCopy);
    } else {
        // place starts as the source's whole client area, inclusive; its left top corner after the
        // alignment is where the picture goes.
        qrect place{origin.x, origin.y, origin.x + sw - 1, origin.y + sh - 1};
        qrect picture{0, 0, info.width - 1, info.height - 1};
        GDIalignPicture(&place, &picture, alignment, false, false, false, false);
        put(place.left, place.top);
    }
    dc->restoreState(saved);
    // The former bitmaps go back before the memory contexts end, since a bitmap still selected
    // into a context cannot be deleted, and releaseSkinOf may delete these later.
    if (maskDc)
        maskDc->selectObject(oldMask);
    mem->selectObject(old);
}

// The brush paints in the context's text colour, so a caller that wants a certain colour sets it
// as the text colour first.
void fillWithTextColour(os::Dc* dc, const qrect& r) { dc->fillRect(exclusive(r), GDIgetStockBrush(4)); }

// The pointer leads into the vector: it holds only until the next insert or erase.
WNDskinEntry* skinEntry(std::uint32_t id)
{
    auto it = std::find_if(skins.begin(), skins.end(), [&](const WNDskinEntry& e) { return e.id == id; });
    return it == skins.end() ? nullptr : &*it;
}

// Gives up one use of the window's skin. With two windows on id 7 the count goes from 2 to 1 and
// the bitmaps stay; the second release brings it to 0 and deletes them.
void releaseSkinOf(WNDwindowRecord& r)
{
    if (r.skinId)
        if (WNDskinEntry* e = skinEntry(r.skinId))
            if (--e->count <= 0) {
                os::deleteObject(e->bitmap);
                if (e->mask)
                    os::deleteObject(e->mask);
                // Turns the pointer back into an index for erase. The handles had to be read
                // before this, as e no longer points to the entry afterwards.
                skins.erase(skins.begin() + (e - skins.data()));
            }
    // Clearing the id makes a second release of the same record do nothing.
    r.skinId = 0;
    r.skinBitmap = r.skinMask = 0;
}

}  // namespace

// Works in two passes: the first switch picks the theme class, the second the part and state
// within it. out is complete only when the answer is true; on false the class name has already
// been written.
bool WND_themeMapping(int type, std::uint32_t flags, WNDthemePart& out)
{
    std::uint32_t variant = flags & eWNDthemeVariantMask;
    switch (type) {
    case eWNDthemeSpinOrCombo: out.className = variant == eWNDthemeVariant1 ? "COMBOBOX" : "SPIN"; break;
    case eWNDthemeSizeBox: out.className = "SCROLLBAR"; break;
    case eWNDthemeHeader: out.className = "HEADER"; break;
    case eWNDthemeToolbarSeparator:
    case eWNDthemeToolbarButton: out.className = "TOOLBAR"; break;
    case eWNDthemeTab: out.className = "TAB"; break;
    case eWNDthemeTreeGlyph: out.className = "TREEVIEW"; break;
    case eWNDthemeEdit: out.className = "EDIT"; break;
    case eWNDthemeListItem: out.className = "LISTVIEW"; break;
    case eWNDthemeProgress: out.className = "PROGRESS"; break;
    case eWNDthemeStatusBar: out.className = "STATUS"; break;
    // Serves check box, radio, push button and group box. An unknown type lands here as well, but
    // the second switch refuses it.
    default: out.className = "Button"; break;
    }
    int basic = basicState(flags);
    bool ticked = flags & eWNDthemeTicked, disabled = flags & eWNDthemeDisabled;
    switch (type) {
    // The ticked states follow the four unticked ones: hot is 2, hot and ticked is 2 + 4 = 6.
    case eWNDthemeCheckBox: out.part = 3, out.state = basic + (ticked ? 4 : 0); return true;
    case eWNDthemeRadio: out.part = 2, out.state = basic + (ticked ? 4 : 0); return true;
    case eWNDthemePushButton:
        out.part = 1;
        // The default look has the lowest rank: a default button under the mouse gives 2, and 5
        // only when it is neither disabled, pressed nor hot.
        out.state = disabled ? 4
                    : flags & eWNDthemePressed ? 3
                    : flags & eWNDthemeHot     ? 2
                    : flags & eWNDthemeDefault ? 5
                                               : 1;
        return true;
    case eWNDthemeSpinOrCombo:
        // Must agree with the class chosen above: part 1 belongs to COMBOBOX for variant 1 and to
        // SPIN when no variant matches, while variants 2 and 3 are SPIN parts 4 and 3.
        out.part = variant == eWNDthemeVariant1 ? 1 : variant == eWNDthemeVariant2 ? 4 : variant == eWNDthemeVariant3 ? 3 : 1;
        out.state = basic;
        return true;
    case eWNDthemeSizeBox: out.part = 10, out.state = 1; return true;
    case eWNDthemeHeader:
        out.part = variant == eWNDthemeVariant3 ? 3 : 1;
        // Does not use basic, since disabled has no state of its own here: a disabled header gives
        // 1, not 4.
        out.state = flags & eWNDthemePressed ? 3 : flags & eWNDthemeHot ? 2 : 1;
        return true;
    case eWNDthemeToolbarSeparator: out.part = variant ? 6 : 5, out.state = 1; return true;
    case eWNDthemeTab:
        // Refused before pane and body are considered, so the caller gets no theme part for such a
        // tab.
        if (flags & eWNDthemeVariant1)
            return false;
        if (flags & eWNDthemeTabPane) {
            out.part = 9, out.state = 0;
        } else if (flags & eWNDthemeTabBody) {
            out.part = 10, out.state = 0;
        } else {
            out.part = 1;
            // Hot ranks first here, unlike for the buttons: a selected tab under the mouse gives
            // 2, and 3 once the mouse is elsewhere.
            out.state = flags & eWNDthemeHot ? 2 : disabled ? 4 : ticked ? 3 : 1;
        }
        return true;
    case eWNDthemeTreeGlyph: out.part = 2, out.state = flags & eWNDthemeOpen ? 2 : 1; return true;
    case eWNDthemeToolbarButton:
        out.part = 1;
        // Hot hides the tick: hot with eWNDthemeToolTicked gives 2. State 6 comes from a flag of
        // its own, with none of the flags above it set.
        out.state = disabled                           ? 4
                    : flags & eWNDthemePressed         ? 3
                    : flags & eWNDthemeHot             ? 2
                    : flags & eWNDthemeToolTicked      ? 5
                    : flags & eWNDthemeToolHotTicked   ? 6
                                                       : 1;
        return true;
    case eWNDthemeEdit: out.part = 1, out.state = disabled ? 4 : 1; return true;
    case eWNDthemeListItem: out.part = 1, out.state = 1; return true;
    case eWNDthemeProgress: out.part = flags & eWNDthemeVertical ? 4 : 3, out.state = 0; return true;
    case eWNDthemeGroupBox: out.part = 4, out.state = disabled ? 2 : 1; return true;
    case eWNDthemeStatusBar: out.part = flags & eWNDthemeDefault ? 3 : 0, out.state = 0; return true;
    default: return false;
    }
}

// Both parameters are ignored: the answer depends on the application alone.
std::uint32_t WNDgetThemeState(GUIwindow, std::int32_t) { return binding.isAppThemed.get()() ? 3 : 0; }

// On success r changes from inclusive to one past the end, ready for the library; on failure it is
// left as it was. Each of r, theme, part and state may be null.
bool WNDthemePartForControl(GUIwindow win, os::Dc* dc, int type, std::uint32_t flags, qrect* r, void** theme,
                            int* part, int* state)
{
    WNDthemePart mapped;
    if (!WND_themeMapping(type, flags, mapped))
        return false;
    std::u16string name = wide(mapped.className);
    void* opened = binding.openThemeData.get()(win, name.c_str());
    if (!opened)
        return false;
    if (r) {
        ++r->right, ++r->bottom;
        // Narrows r to the glyph, so that it is not centred in or stretched over the label's room:
        // 0 to 99 becomes 0 to 100, and a glyph 13 wide makes right 13. Without a context, or if
        // measuring fails, the full width stays.
        if (dc && (type == eWNDthemeCheckBox || type == eWNDthemeRadio)) {
            os::Size size;
            os::Rect e{r->left, r->top, r->right, r->bottom};
            if (binding.getThemePartSize.get()(opened, dc, mapped.part, mapped.state, &e, trueSize, &size) >= 0)
                r->right = r->left + size.cx;
        }
    }
    if (theme)
        *theme = opened;
    if (part)
        *part = mapped.part;
    if (state)
        *state = mapped.state;
    return true;
}

bool WNDgetThemeControlSize(GUIwindow win, os::Dc* dc, int type, std::uint32_t flags, qpoint* out)
{
    // Cleared first, so that a failure leaves a size of zero.
    if (out)
        *out = qpoint{};
    void* theme = nullptr;
    int part = 0, state = 0;
    qrect r{0, 0, measureSide - 1, measureSide - 1};
    // The null context keeps the square whole for check boxes and radios; the measuring happens
    // below with the caller's context.
    if (!WNDthemePartForControl(hostOr(win), nullptr, type, flags, &r, &theme, &part, &state))
        return false;
    os::Size size;
    os::Rect e{r.left, r.top, r.right, r.bottom};
    if (binding.getThemePartSize.get()(theme, dc, part, state, &e, trueSize, &size) < 0)
        return false;
    if (out)
        *out = qpoint{size.cx, size.cy};
    return true;
}

bool WNDdrawThemeControl(GUIwindow win, os::Dc* dc, int type, std::uint32_t flags, const qrect* r)
{
    // Option-click mode draws nothing and opens no theme: it answers only whether the type lies in
    // the known range.
    if (GDIisOptionClick())
        return type >= eWNDthemeCheckBox && type <= eWNDthemeStatusBar;
    if (!dc || !r)
        return false;
    // A copy, because WNDthemePartForControl changes the rectangle it is given.
    qrect area = *r;
    void* theme = nullptr;
    int part = 0, state = 0;
    if (!WNDthemePartForControl(hostOr(win), dc, type, flags, &area, &theme, &part, &state))
        return false;
    os::Rect e{area.left, area.top, area.right, area.bottom};
    binding.drawThemeBackground.get()(theme, dc, part, state, &e, nullptr);
    return true;
}

bool WNDgetThemeContentRect(int type, std::uint32_t flags, const qrect* in, qrect* out)
{
    if (!in || !out)
        return false;
    // Copied before out is written, so in and out may be the same rectangle.
    qrect area = *in;
    void* theme = nullptr;
    int part = 0, state = 0;
    if (!WNDthemePartForControl(WNDlayer().hostWindow, nullptr, type, flags, &area, &theme, &part, &state))
        return false;
    os::Rect e{area.left, area.top, area.right, area.bottom}, content;
    // The library's rectangle ends one past, so 1 comes off right and bottom on the way out: 3, 3,
    // 97, 97 becomes 3, 3, 96, 96.
    if (binding.getThemeBackgroundContentRect.get()(theme, nullptr, part, state, &e, &content) < 0)
        return false;
    *out = qrect{content.left, content.top, content.right - 1, content.bottom - 1};
    return true;
}

// Two paths: a window of parent kind or with a skin paints the source's background, moved to its
// own coordinates; others fill with a plain colour. The two query kinds paint nothing and only
// answer.
bool WNDdrawThemeBackground(GUIwindow win, os::Dc* dc, const qrect* r, std::uint32_t kind)
{
    WNDwindowRecord* rec = WND_recordOf(win);
    if (!rec)
        return false;
    if (GDIisOptionClick())
        kind = eWNDbackQueryDraws;
    bool query = kind == eWNDbackQueryDraws || kind == eWNDbackQueryScrollsWithSkin;
    bool drawing = !query && dc && r;
    // Queries and eWNDbackRecord go by the window's own record; any other kind passed in replaces
    // it for this call.
    std::uint32_t own = query || kind == eWNDbackRecord ? rec->backgroundKind : kind;
    if (own == eWNDbackParent || rec->skinBitmap) {
        std::uint32_t sourceKind = 0;
        GUIwindow source = backgroundSource(win, sourceKind);
        WNDwindowRecord* sr = WND_recordOf(source);
        bool sourceSkin = sr && sr->skinBitmap;
        // A window with a skin of its own passes this test and gets true from the next one, as a
        // query never draws.
        if (kind == eWNDbackQueryScrollsWithSkin && !rec->skinBitmap)
            return sourceSkin;
        // A source of another kind than 0 also answers true, with nothing painted here.
        if (!drawing || sourceKind != 0)
            return true;
        // Starting values, which stand when the source has no procedure or leaves them unchanged.
        // The source is asked and not the window, so that both paint alike.
        WNDcoloursRecord colours{0xFFFFFF, 0xFFFFFF, 0, 0};
        if (WNDprocClass* proc = WNDgetProcInst(source))
            proc->proc(source, eWNDmsgColours, 1, reinterpret_cast<std::intptr_t>(&colours), 0);
        std::uint32_t oldText = GDIsetTextColor(dc, colours.foreground);
        std::uint32_t oldBack = GDIsetBkColor(dc, colours.background);
        // The source's origin in the window's drawing coordinates.
        qpoint origin{};
        WNDmapWindowPoint(source, win, &origin);
        // In a paint area, coordinates count from the area's corner. A child at 40, 30 in its
        // source has origin -40, -30; with an area starting at 10, 5 it becomes -50, -35.
        if (const qrect* area = GDI_currentPaintArea())
            origin.x -= area->left, origin.y -= area->top;
        if (WND_isNonClientDc(dc, win)) {
            // The window context starts at the frame: the client area lies that far in.
            os::Rect outer;
            os::winRect(win, outer);
            os::Point client = os::winClientToScreen(win, os::Point{0, 0});
            origin.x += client.x - outer.left, origin.y += client.y - outer.top;
        }
        // The remainder of a negative number is negative in C++, hence the added 8: for an origin
        // of -50, -35 the remainders -2 and -3 become 6 and 5.
        if (colours.pattern != 0 && colours.pattern != 1) {
            // The pattern lies on the source's grid of 8 pixels.
            dc->setBrushOrigin(os::Point{((origin.x % 8) + 8) % 8, ((origin.y % 8) + 8) % 8});
        }
        // A brush made here is deleted after the fill; the stock brush that steps in when none was
        // made is shared and must not be.
        os::Handle brush = GDIcreateBrush(colours.pattern);
        dc->fillRect(exclusive(*r), brush ? brush : GDIgetStockBrush(4));
        if (brush)
            os::deleteObject(brush);
        // The source's skin goes before the window's own. Either one is laid out over the source's
        // client area, from the source's origin.
        WNDwindowRecord* skinned = sourceSkin ? sr : rec->skinBitmap ? rec : nullptr;
        if (skinned) {
            qrect client{};
            WNDgetClientRect(source, &client);
            drawSkin(dc, *r, skinned->skinBitmap, skinned->skinMask, skinned->skinAlignment, origin, client);
        }
        GDIsetTextColor(dc, oldText);
        GDIsetBkColor(dc, oldBack);
        return true;
    }
    // From here on the window has neither parent kind nor skin, so no skin can be involved in its
    // scrolling.
    if (kind == eWNDbackQueryScrollsWithSkin)
        return false;
    if (kind == eWNDbackQueryDraws)
        return own != eWNDbackNone;
    if (!drawing || own == eWNDbackNone)
        return false;
    if (own <= eWNDbackMenuLast) {
        // The order of the tests matters: the first takes the kinds up to eWNDbackFaceLast, and
        // the last colour is left for what remains up to eWNDbackMenuLast.
        std::uint32_t colour = own <= eWNDbackFaceLast ? 0x80000033 : own == eWNDbackWindow ? 0x80000005 : 0x80000004;
        GDIsetTextColor(dc, colour);
        fillWithTextColour(dc, *r);
    } else if (own == eWNDbackOwnColour) {
        // A colour of 0 in the record counts as none set and gets the default. The former text
        // colour is put back after the fill.
        std::uint32_t old = GDIsetTextColor(dc, rec->backgroundColour ? rec->backgroundColour : 0x8000000D);
        fillWithTextColour(dc, *r);
        GDIsetTextColor(dc, old);
    } else {
        // Remaining kinds fill with whatever text colour the context already has.
        fillWithTextColour(dc, *r);
    }
    return true;
}

bool WNDsetSkin(GUIwindow win, os::Handle bitmap, os::Handle mask, std::uint32_t id, std::uint8_t alignment)
{
    WNDwindowRecord* rec = WND_recordOf(win);
    if (!rec)
        return false;
    // Set before the test for the same bitmap, so a call with an unchanged skin can still alter
    // its alignment.
    rec->skinAlignment = alignment;
    // Without this return, setting the same skin again on its only user would drop the count to 0
    // and delete the very bitmap being set.
    if (bitmap && bitmap == rec->skinBitmap)
        return true;
    releaseSkinOf(*rec);
    // An id of 0 or a null bitmap means no skin: the release above has already done the work.
    if (!id || !bitmap)
        return true;
    if (WNDskinEntry* e = skinEntry(id)) {
        ++e->count;
        rec->skinBitmap = bitmap;
        // For a known id the mask comes from the entry; the one passed in is not used.
        rec->skinMask = e->mask;
    } else {
        // The list takes ownership of both handles here: they are deleted when the last window
        // lets go of the id.
        skins.insert(skins.begin(), WNDskinEntry{id, bitmap, mask, 1});
        rec->skinBitmap = bitmap;
        rec->skinMask = mask;
    }
    rec->skinId = id;
    return true;
}

// Takes no use of its own: the handle lasts only while some window holds the skin. An unknown id
// and id 0 both give 0.
os::Handle WNDfindSkin(std::uint32_t id)
{
    WNDskinEntry* e = id ? skinEntry(id) : nullptr;
    return e ? e->bitmap : 0;
}

std::uint32_t WND_skinIdOf(GUIwindow win)
{
    WNDwindowRecord* rec = WND_recordOf(win);
    return rec ? rec->skinId : 0;
}

// May be called more than once for a window, and for one without a record or skin; it then does
// nothing.
void WND_releaseSkin(GUIwindow win)
{
    if (WNDwindowRecord* rec = WND_recordOf(win))
        releaseSkinOf(*rec);
}

std::int32_t WND_skinUseCount(std::uint32_t id)
{
    WNDskinEntry* e = id ? skinEntry(id) : nullptr;
    return e ? e->count : 0;
}

// Forgets the found functions, which must not be called once their library is unloaded; the next
// use looks them up afresh. The skins are not touched.
void WND_themesTerm() { binding = Binding{}; }

}  // namespace klpw
