// platform/wndtheme: the "no visual styles" path, backgrounds, shared skins and dropped data.
#include "platform/wndtheme.h"

#include <algorithm>
#include <list>

#include "os/bitmap.h"
#include "os/drop.h"
#include "os/objects.h"
#include "os/window.h"
#include "platform/gdibitmaps.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndstate.h"

namespace {

uint32_t commonState(uint32_t flags)
{
    // When several flags are set the order decides: 8 before 2 before 4. Bit 1 then moves the
    // result into a second group of four, so flags 3 give 3 + 4 = 7, and flags 0 give 1.
    uint32_t s = (flags & 8) ? 4 : (flags & 2) ? 3 : (flags & 4) ? 2 : 1;
    return s + ((flags & 1) ? 4 : 0);
}

// One entry for each shared picture. The list owns both handles, and count is the number of window
// records that show the picture; the handles in those records are borrowed.
struct Skin {
    uint32_t number = 0;
    os::Handle picture = 0, mask = 0;
    int count = 0;
};

std::list<Skin>& skins()
{
    static std::list<Skin> s;
    return s;
}

void releasePicture(os::Handle picture)
{
    auto& list = skins();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->picture == picture) {
            // The last user takes the picture, its mask and the entry with it. With two windows on
            // one skin the first release leaves count at 1 and deletes nothing. A picture that is
            // not in the list is left alone.
            if (--it->count <= 0) {
                os::deleteObject(it->picture);
                if (it->mask)
                    os::deleteObject(it->mask);
                list.erase(it);
            }
            return;
        }
}

intptr_t ask(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    // A window without an object answers 0, which the drop functions below read as a refusal.
    WNDprocClass* obj = WNDgetProcInst(win);
    return obj ? obj->eventProc(win, message, wp, lp, 0) : 0;
}

// The window whose background value stands for a window's 254 (or skin), with that value.
os::Win sourceOf(os::Win win, uint32_t& value)
{
    // The search starts at the parent and ends at the first window outside the layer. With a
    // parent at 254 and a grandparent at 5, the grandparent is returned with value 5. An ancestor
    // with a skin reports 0 whatever its colour, which sends the caller down the pattern and skin
    // path; 0 with no window means that nothing was found.
    for (os::Win w = os::winParent(win); w && WND_isLayerWindow(w); w = os::winParent(w)) {
        WNDrecord* r = WND_record(w);
        if (!r || r->background == WNDbackInherit)
            continue;
        value = r->skinPicture ? 0 : r->background;
        return w;
    }
    value = 0;
    return 0;
}

}  // namespace

uint32_t WNDgetThemeState(os::Win) { return 0; }

bool WNDthemePart(int type, uint32_t flags, std::string& cls, int& part, int& state)
{
    // Bits 24 to 27 select a variant of the control. Flags 0x02000004 on a drop button mean
    // variant 2 and hot, which gives class SPIN, part 4, state 2.
    uint32_t variant = (flags >> 24) & 0xF;
    bool disabled = flags & 8, pressed = flags & 2, hot = flags & 4;
    int plain = disabled ? 4 : pressed ? 3 : hot ? 2 : 1;
    switch (type) {
    case WNDthemeCheckBox:
    case WNDthemeRadio:
        cls = "Button", part = type == WNDthemeCheckBox ? 3 : 2, state = int(commonState(flags));
        return true;
    case WNDthemePushButton:
        // Bit 1 is masked out, so a push button never lands in the second group of four. State 5
        // replaces only the plain state: a disabled, pressed or hot button keeps its own state
        // even with 0x10 set.
        cls = "Button", part = 1, state = int(commonState(flags & ~1u));
        if ((flags & 0x10) && state == 1)
            state = 5;
        return true;
    case WNDthemeDropButton:
        if (variant == 1)
            cls = "COMBOBOX", part = 1;
        else
            cls = "SPIN", part = variant == 2 ? 4 : variant == 3 ? 3 : 1;
        state = plain;
        return true;
    case WNDthemeSizeBox: cls = "SCROLLBAR", part = 10, state = 1; return true;
    case WNDthemeHeader: cls = "HEADER", part = variant == 3 ? 3 : 1, state = pressed ? 3 : hot ? 2 : 1; return true;
    case WNDthemeToolbarSeparator:
        cls = "TOOLBAR", part = (variant >= 1 && variant <= 3) ? 6 : 5, state = 1;
        return true;
    case WNDthemeTab:
        if (flags & 0x1000000)
            return false;
        cls = "TAB";
        if (flags & 0x200000)
            part = 9, state = 0;
        else if (flags & 0x100000)
            part = 10, state = 0;
        else
            part = 1, state = hot ? 2 : disabled ? 4 : (flags & 1) ? 3 : 1;
        return true;
    case WNDthemeTreeGlyph: cls = "TREEVIEW", part = 2, state = (flags & 0x20) ? 2 : 1; return true;
    case WNDthemeToolbarButton:
        cls = "TOOLBAR", part = 1;
        // Bits 0x40 and 0x80 count only when the button is neither disabled, pressed nor hot; with
        // both set, 0x40 wins.
        state = disabled ? 4 : pressed ? 3 : hot ? 2 : (flags & 0x40) ? 5 : (flags & 0x80) ? 6 : 1;
        return true;
    case WNDthemeEdit: cls = "EDIT", part = 1, state = disabled ? 4 : 1; return true;
    case WNDthemeListView: cls = "LISTVIEW", part = 1, state = 1; return true;
    case WNDthemeProgress: cls = "PROGRESS", part = (flags & 0x100) ? 4 : 3, state = 0; return true;
    case WNDthemeGroupBox: cls = "Button", part = 4, state = disabled ? 2 : 1; return true;
    case WNDthemeStatusGripper: cls = "STATUS", part = (flags & 0x10) ? 3 : 0, state = 0; return true;
    default: return false;
    }
}

// Without a visual-style library there is no theme data: callers draw their plain faces.
bool WNDdrawThemeControl(os::Win, os::Dc*, int, uint32_t, const qrect*) { return false; }

bool WNDgetThemeControlSize(os::Win, os::Dc*, int, uint32_t, qpoint* out)
{
    if (out)
        *out = qpoint{};
    return false;
}

bool WNDgetThemeContentRect(int, uint32_t, const qrect*, qrect*) { return false; }
uint32_t WNDgetToolbarOnColour() { return 0x80000033; }

uint32_t WNDbackgroundColour(os::Win win, uint32_t value, os::Dc* dc)
{
    WNDrecord* rec = WND_record(win);
    // The steps build on each other: 255 becomes the window's own value, and if that is 254 the
    // ancestor's value replaces it before the ranges are tested. An own value of 254 under an
    // ancestor with 6 ends as 0x80000004.
    if (value == WNDbackOwn)
        value = rec ? rec->background : 0;
    if (value == WNDbackInherit)
        sourceOf(win, value);
    if (value == 0)
        return 0;
    if (value <= 4)
        return 0x80000033;
    if (value == 5)
        return 0x80000005;
    if (value <= 7)
        return 0x80000004;
    // Values 8 to 252 have no colour of their own here: they take the current text colour of the
    // drawing context, or 0 when none is given.
    if (value <= 252)
        return dc ? dc->textColor() : 0;
    if (value == WNDbackCustom)
        return rec && rec->customColour ? rec->customColour : 0x8000000D;
    return 0;
}

namespace {

// Applies to the whole module, not to one window, so whoever sets it must clear it again when its
// painting is done.
bool keepClip = false;

// The skin of the source (else the window's own) drawn over the paint rectangle r of win: the
// area is the source's whole rectangle, so a skin continues across the windows that show it.
void drawSkin(os::Win win, os::Win source, os::Dc* dc, const qrect* r)
{
    WNDrecord* from = WND_record(source);
    // When the source has no skin, the window's own record supplies it and the window becomes the
    // source, so the picture is then placed relative to the window itself.
    if (!from || !from->skinPicture)
        from = WND_record(win), source = win;
    if (!from || !from->skinPicture)
        return;
    os::BitmapInfo info;
    if (!os::bitmapInfo(from->skinPicture, info) || info.width <= 0 || info.height <= 0)
        return;  // a missing picture leaves the plain background
    os::Rect whole;
    os::winRect(source, whole);
    qpoint at{0, 0};  // the painting window's client origin in the source's client
    WNDmapWindowPoint(win, source, &at);
    // The source's rectangle in the painting window's coordinates, with inclusive edges. For a
    // source of 200 by 100 and a window whose client origin lies at 30, 20 inside it, the area is
    // -30, -20, 169, 79.
    qrect area{-at.x, -at.y, whole.width() - 1 - at.x, whole.height() - 1 - at.y};
    int32_t pw = info.width, ph = info.height;
    int level = 0;
    if (!keepClip) {
        level = dc->saveState();
        // A qrect includes its right and bottom edges while os::Rect excludes them, hence the + 1.
        // The clip is needed because the area can reach far beyond the rectangle being painted.
        dc->intersectClip(os::Rect{r->left, r->top, r->right + 1, r->bottom + 1});
    }
    uint8_t mode = from->skinMode;
    if (mode == 128) {
        uint32_t text = GDIgetTextColor(dc), back = GDIgetBkColor(dc);
        GDIsetTextColor(dc, 0xFFFFFF);
        GDIsetBkColor(dc, 0);
        // Tiles are counted from the area's corner, not from r, so neighbouring paints meet
        // without a seam. Tiles wholly outside r are skipped.
        for (int32_t y = area.top; y <= area.bottom; y += ph) {
            if (y + ph - 1 < r->top || y > r->bottom)
                continue;
            for (int32_t x = area.left; x <= area.right; x += pw) {
                if (x + pw - 1 < r->left || x > r->right)
                    continue;
                qrect tile{x, y, x + pw - 1, y + ph - 1};
                GDIdrawBitmap(dc, from->skinPicture, from->skinMask, nullptr, &tile, 0);
            }
        }
        GDIsetTextColor(dc, text);
        GDIsetBkColor(dc, back);
    } else if (mode == 64) {
        // The picture gets the whole area as its rectangle; the other modes pass rectangles of the
        // picture's own size.
        GDIdrawBitmap(dc, from->skinPicture, from->skinMask, nullptr, &area, 1);
    } else {
        // Low four bits across (0 left, 1 centred, 2 right), the next four down.
        int32_t aw = area.right - area.left + 1, ah = area.bottom - area.top + 1;
        int32_t x = area.left, y = area.top;
        // For an area from 0, 0 to 199, 99 and a picture of 50 by 40, mode 0x21 gives x = (200 -
        // 50) / 2 = 75 and y = 99 + 1 - 40 = 60, that is, centred at the bottom.
        if ((mode & 0xF) == 1)
            x += (aw - pw) / 2;
        else if ((mode & 0xF) == 2)
            x = area.right + 1 - pw;
        if (((mode >> 4) & 0xF) == 1)
            y += (ah - ph) / 2;
        else if (((mode >> 4) & 0xF) == 2)
            y = area.bottom + 1 - ph;
        qrect place{x, y, x + pw - 1, y + ph - 1};
        GDIdrawBitmap(dc, from->skinPicture, from->skinMask, nullptr, &place, 0);
    }
    if (!keepClip)
        dc->restoreState(level);
}

// The source's pattern in its colours, continuing from the source's own origin.
void fillInherited(os::Win win, os::Win source, os::Dc* dc, const qrect* r)
{
    WNDcolourRecord colours;
    // Set before asking, so a plain white fill results when there is no source or its object
    // leaves the record untouched.
    colours.foreground = 0xFFFFFF, colours.background = 0xFFFFFF, colours.pattern = 0;
    if (source)
        ask(source, WNDmGetColours, 1, reinterpret_cast<intptr_t>(&colours));
    os::Handle brush = GDIcreateBrush(colours.pattern);
    uint32_t text = GDIgetTextColor(dc), back = GDIgetBkColor(dc);
    // The colours go in crosswise: the record's background becomes the text colour and its
    // foreground the back colour. Exchanging these two lines' values would invert the pattern.
    GDIsetTextColor(dc, colours.background);
    GDIsetBkColor(dc, colours.foreground);
    os::Point origin = dc->brushOrigin();
    if (source && colours.pattern > 1) {
        qpoint at{0, 0};
        WNDmapWindowPoint(win, source, &at);
        // The pattern repeats every 8 pixels, and % keeps the sign in C++, so 8 is added to bring
        // the origin into 0 to 7. An offset of 30 gives -30 % 8 = -6, then 2.
        dc->setBrushOrigin(os::Point{((-at.x) % 8 + 8) % 8, ((-at.y) % 8 + 8) % 8});
    }
    GDIfillRect(dc, r, brush);
    dc->setBrushOrigin(origin);
    GDIsetTextColor(dc, text);
    GDIsetBkColor(dc, back);
    GDIdeleteObject(brush);
}

}  // namespace

void WNDsetSkinKeepClip(bool on) { keepClip = on; }

bool WNDdrawThemeBackground(os::Win win, os::Dc* dc, const qrect* r, uint32_t value)
{
    // In this state the call only answers a query: nothing is drawn, whatever value and context
    // came in.
    if (GDIisOptionClick())
        value = WNDqueryOwnBackground, dc = nullptr;
    WNDrecord* rec = WND_record(win);
    // The query has to be saved first, because the next step replaces every value from 255 up, the
    // queries included, with the window's own background.
    uint32_t query = value == WNDqueryOwnBackground || value == WNDqueryScrollRepaint ? value : 0;
    if (value >= WNDbackOwn)
        value = rec ? rec->background : 0;
    bool ownSkin = rec && rec->skinPicture;
    os::Win source = win;
    // A window with its own skin also looks up its ancestor, whose value then replaces its own
    // colour.
    if (value == WNDbackInherit || ownSkin) {
        source = sourceOf(win, value);
        // A top window's pane shows what the window itself would.
        if (source && !WNDgetParent(source) && WNDgetWindowLong(source, WNDvalKind) != 0x8000)
            for (os::Win c = os::winRelated(source, os::rel::child); c; c = os::winRelated(c, os::rel::next))
                if (WND_isLayerWindow(c) && WNDgetWindowLong(c, WNDvalKind) == 0x8000) {
                    source = c;
                    break;
                }
        // Value 0 here covers a skinned ancestor, one without a colour, and no source at all. The
        // pattern goes down first because the skin may not cover the whole area.
        if (value == 0) {
            if (query == WNDqueryOwnBackground)
                return true;
            if (query == WNDqueryScrollRepaint) {
                WNDrecord* s = WND_record(source);
                return ownSkin || (s && s->skinPicture);
            }
            if (!dc || !r)
                return true;
            fillInherited(win, source, dc, r);
            drawSkin(win, source, dc, r);
            return true;
        }
    }
    // A plain colour looks the same after scrolling, so no full repaint is asked for.
    if (query == WNDqueryScrollRepaint)
        return false;
    if (query == WNDqueryOwnBackground || !dc || !r)
        return value != 0;
    if (value == 0)
        return false;
    // The source is passed so that value 253 reads the custom colour from the record it belongs
    // to, not from the window being painted.
    uint32_t colour = WNDbackgroundColour(source ? source : win, value, dc);
    os::Handle brush = os::createSolidBrush(GDIgetRealColor(colour) & 0xFFFFFF);
    dc->fillRect(os::Rect{r->left, r->top, r->right + 1, r->bottom + 1}, brush);
    os::deleteObject(brush);
    return true;
}

// The result is borrowed: count does not change, so the handle lasts only as long as some window
// shows the skin. WNDsetSkin is what adds a user.
os::Handle WNDfindSkin(uint32_t number)
{
    for (const Skin& s : skins())
        if (s.number == number)
            return s.picture;
    return 0;
}

bool WNDsetSkin(os::Win win, os::Handle picture, os::Handle mask, uint32_t number, uint8_t mode)
{
    WNDrecord* rec = WND_record(win);
    if (!rec)
        return false;
    // Stored before the early return, so setting the same picture again changes its placement
    // without touching the count.
    rec->skinMode = mode;
    if (picture && picture == rec->skinPicture)
        return true;
    // The old skin is given up before the new one is looked up, and this may delete its picture. A
    // zero number or picture then simply leaves the window without a skin.
    if (rec->skinPicture)
        releasePicture(rec->skinPicture);
    rec->skinPicture = rec->skinMask = 0;
    if (!number || !picture)
        return true;
    for (Skin& s : skins())
        if (s.number == number) {
            ++s.count;
            // For a number already in the list the record takes the listed handles, even if the
            // caller passed different ones; the passed handles are not stored.
            rec->skinPicture = s.picture;
            rec->skinMask = s.mask;
            return true;
        }
    skins().push_front(Skin{number, picture, mask, 1});
    rec->skinPicture = picture;
    rec->skinMask = mask;
    return true;
}

uint32_t WNDskinNumber(os::Win win)
{
    WNDrecord* rec = WND_record(win);
    if (!rec || !rec->skinPicture)
        return 0;
    for (const Skin& s : skins())
        if (s.picture == rec->skinPicture)
            return s.number;
    return 0;
}

void WNDreleaseSkin(os::Win win)
{
    if (WNDrecord* rec = WND_record(win); rec && rec->skinPicture) {
        releasePicture(rec->skinPicture);
        // Clearing the fields makes a second call harmless: the count is lowered once for each
        // window.
        rec->skinPicture = rec->skinMask = 0;
    }
}

WNDdropFilesRecord WNDmakeDropFilesRecord(qpoint at, const std::vector<std::string>& files)
{
    WNDdropFilesRecord r;
    r.at = at;
    r.count = int32_t(files.size());
    for (const std::string& name : files) {
        // Each name keeps the room of one 256-byte buffer, as stored names are.
        std::string cut = name.substr(0, 255);
        r.names.insert(r.names.end(), cut.begin(), cut.end());
        r.names.push_back(0);
        std::string ext;
        // The scan runs backwards and stops at a path separator, so a dot in a folder name does
        // not count: "/a/b.tar.gz" gives "gz" and "/a.d/file" gives nothing. The zero byte is
        // added even then, which keeps the two buffers in step, entry for entry.
        for (size_t i = cut.size(); i-- > 0;) {
            if (cut[i] == '\\' || cut[i] == '/')
                break;
            if (cut[i] == '.') {
                ext = cut.substr(i + 1);
                break;
            }
        }
        r.extensions.insert(r.extensions.end(), ext.begin(), ext.end());
        r.extensions.push_back(0);
    }
    return r;
}

bool WNDdropFiles(os::Win win, qpoint at, const std::vector<std::string>& files)
{
    WNDdropFilesRecord r = WNDmakeDropFilesRecord(at, files);
    // The object receives the address of a local record in both calls, so it must copy what it
    // wants to keep. The answer to the second call is ignored.
    if (!ask(win, WNDmDropFiles, 1, reinterpret_cast<intptr_t>(&r)))
        return false;
    ask(win, WNDmDropFiles, 2, reinterpret_cast<intptr_t>(&r));
    return true;
}

void WNDdragAcceptFiles(os::Win win, uint8_t on)
{
    uint32_t ex = os::winGetLong32(win, os::wl::exStyle);
    // Only the accept-files bit differs from the current style, and nothing is written when it
    // already has the wanted value.
    uint32_t want = on ? ex | os::wsx::acceptFiles : ex & ~os::wsx::acceptFiles;
    if (want != ex)
        os::winSetLong(win, os::wl::exStyle, intptr_t(want));
}

void WNDregisterDropTarget(os::Win win, uint8_t on) { os::dropTakeText(win, on != 0); }

intptr_t WNDdesktopDrop(os::Win win, uintptr_t drop)
{
    os::Point at;
    std::vector<std::string> files;
    // Asked before the drop is finished, since the number stands for the drop only until then. By
    // the time the object is called, the data is in local copies. A text drop hands on its first
    // entry only.
    bool text = os::dropIsText(uint32_t(drop));
    if (os::dropGet(uint32_t(drop), at, files)) {
        os::dropFinish(uint32_t(drop));
        if (text && !files.empty())
            WNDdropText(win, files[0]);
        else if (!text)
            WNDdropFiles(win, qpoint{at.x, at.y}, files);
    }
    return 0;
}

std::string WNDdropTextBlock(const std::string& text)
{
    // The leading zero byte ends an empty name. "a\r\nb" becomes a zero byte, then "a\rb"; a line
    // feed without a carriage return before it is kept.
    std::string block(1, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r')
            continue;
        block += text[i];
    }
    return block;
}

bool WNDdropText(os::Win win, const std::string& text)
{
    // The list holds a single block and lives only for this call, so the object has to copy the
    // text during the second message.
    WNDdropList list{WNDdropTextBlock(text)};
    if (!ask(win, WNDmDropData, 1, reinterpret_cast<intptr_t>(&list)))
        return false;
    ask(win, WNDmDropData, 2, reinterpret_cast<intptr_t>(&list));
    return true;
}
