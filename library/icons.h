// The icon cache: every icon the program shows is found by its icon id in the icon data files
// (the program's two picture files, the files of the icon folder and the icon file of each open
// library) and held in a loaded page of up to 20 icons.
//
// Icon ids: bits 0 to 27 the icon number, bits 28 to 30 a size kind (1, 2, 3), bit 31 a size
// still to be chosen. A page stays loaded while any entry of it is held (ICNgetIcon raises its use
// count, ICNrelease lowers it); up to 20 unused pages stay as well, beyond that the last unused
// page is loaded again in place. Closing a library takes its pages out of the cache: one still held
// waits in the released list for its last release.
//
// The icon files are read through the library layer's services (iconFile*); without them no file
// opens and every lookup answers the default entry. One thread (the user interface's) uses the
// cache; it takes no lock.
//
// Cell geometry of a page picture: size kinds 0 and 1 are 16 pixels square at (16 x position, 0),
// kind 2 is 32 pixels square at (320 + 32 x position, 0) and kind 3 48 pixels square at
// (48 x position, 32); a page with kind-2 images only has its kind-2 cells 320 pixels to the left,
// one with neither kind-1 nor kind-2 images its kind-3 cells 32 pixels higher. A cursor page holds
// cursor sets: cell n is 32 pixels square at (32 x n, 0), the 16-pixel cursor its top-left corner.
#pragma once

#include <cstdint>
#include <functional>

#include "core/strings.h"
#include "os/objects.h"
#include "platform/gdi.h"

namespace os {
class Dc;
}
class libfile;
class qlist;
struct ICNpage;
struct ICNcursorPage;

// Size kinds of an id.
int ICNsizeKindOfId(uint32_t id);
// The id with a size kind in place of bit 31 (kind 0: unchanged).
uint32_t ICNidForSize(uint32_t id, int kind);

// One icon of a loaded page; the default entry (no page) stands for no icon.
struct ICNentry {
    ICNpage* page = nullptr;
    uint32_t id = 0;
    int position = 0;
    int defaultKind = 0;
    int storedWidth = 0;
    int storedHeight = 0;
    uint32_t lookupFlags = 0;
    bool hasAlpha = false;
};

// Page flags read here.
enum : uint32_t {
    ICNpageStates = 0x01,
    ICNpageKind1 = 0x02,
    ICNpageKind2 = 0x04,
    ICNpageKind3 = 0x08,
    ICNpagePrepare = 0x10,
    ICNpageGreen = 0x20,
    ICNpageWhole = 0x40,
    ICNpageCursors = 0x80,
    ICNpageAlpha = 0x200,
    ICNpageGreyed = 0x400,
};

// A mouse cursor of a cursor page; the empty cursor (no page, handle 0) stands for none. Handles
// 1 to 27 are the system's standard cursors.
struct ICNcursor {
    ICNcursorPage* page = nullptr;
    uint32_t id = 0;
    os::Handle handle = 0;
};

// Makes the cache: opens the two picture files (one that does not open is left out, and shown
// unless it is not there at all) and the files of the icon folder. ICNclose frees every page and closes every file.
void ICNinit();
void ICNclose();

ICNentry* ICNdefaultEntry();
// The entry of an icon (the alternative when id is 0), searched in the library's files first;
// the default entry when no file holds it.
ICNentry* ICNgetIcon(uint32_t id, uint32_t alternative, libfile* library);
void ICNrelease(ICNentry* entry);
bool ICNhasImage(const ICNentry* entry, int kind);
bool ICNhasStates(const ICNentry* entry, bool flag);
// The page's flags, name and use count (0 for the default entry).
uint32_t ICNpageFlags(const ICNentry* entry);
void ICNpageName(const ICNentry* entry, strxxx& out);
int32_t ICNuseCount(const ICNentry* entry);

// Library hooks: the library's icon file joins the search (opened), leaves it (closed, its pages
// dropped: freed, or released while held).
void ICNaddLibrary(libfile* library);
void ICNremoveLibrary(libfile* library);
void ICNdropLibraryPages(libfile* library);

// Reloads every loaded page and cursor page in place (entries kept). With a progress callback it
// is shown text 14390 with a running number per page, 14391 before the windows are redrawn and
// the toolbars refreshed, and 14392 at the end.
void ICNreloadAll(const std::function<void(const strxxx& text)>& progress = {});
// Reloads every page of one icon file.
void ICNreloadFile(void* file);
// Opens a file of the icon folder (by path, read only) into the search, or closes it (its pages
// dropped like a closed library's): false when it does not open or is not open.
bool ICNopenFolderFile(const strxxx& path, bool open);
// A library's option that lets lookups without a library (or from other libraries) use its icons.
void ICNsetSharesIcons(libfile* library, bool on);
// The calling thread's switch that stops a lookup going on from a linked library to the library
// itself; answers the old setting.
bool ICNforbidLinkedSearch(bool forbid);
// The icon files of the icon folder: column 1 the path, column 2 the upper-case name without
// ".DF1"; the two picture files are never listed.
void ICNlistIconFiles(qlist& list);
// Counts for tests and the tools: loaded pages, released pages; cursor pages and their released.
int ICNpageCount();
int ICNreleasedCount();
int ICNcursorPageCount();
int ICNreleasedCursorCount();

// ---- sizes and drawing (rectangles inclusive)
// The cell of an icon in its page for a kind (0: its default kind); the whole page for a page that
// is one picture. Empty for the default entry.
qrect ICNgetImageSize(const ICNentry* entry, int kind);
// The stored width and height when both are set, else the image size.
qrect ICNgetStoredSize(const ICNentry* entry);
// Drawing off: the draw operations draw nothing.
void ICNsetDrawingOff(bool off);
// Draws an icon into the target: kind and state as stored, disabled, horizontal (0 left, 1 right,
// 2 centred) and vertical (0 top, 1 bottom, 2 centred) alignment, a highlight colour blended over
// it (-1: none); with noAlign the source fills the target.
void ICNdraw(const ICNentry* entry, os::Dc* dc, const qrect& target, int kind, int state, bool disabled, int horizontal,
             int vertical, int64_t highlight, bool noAlign);
// Draws at the target's top-left corner, enabled, without highlight.
void ICNdrawPlain(const ICNentry* entry, os::Dc* dc, const qrect& target, int kind, int state);
// A new bitmap of the icon drawn on a background colour (-1: the page's transparent colour); a new
// monochrome bitmap of its mask. 0 for the default entry.
os::Handle ICNmakeBitmap(const ICNentry* entry, int kind, int64_t background, int state);
os::Handle ICNmakeMaskBitmap(const ICNentry* entry, int kind);
// Looks an icon up, draws it scaled by the ratio of the device's resolution to the screen's,
// aligned (bits 0-1 horizontal, 2-3 vertical) in the target, and releases it. Flag 1: disabled.
// hasAlpha (when given) tells whether it was drawn from alpha images.
void ICNdrawScaled(os::Dc* dc, uint32_t id, const qrect& target, int alignment, int flags, libfile* library,
                   bool* hasAlpha);

// The pictures of a window icon: a new colour bitmap (on the page's transparent colour) and mask
// of an icon number, 32 pixels square when large, else 16 (or the size the page has), looked up
// in the library's files first; false when no file holds the icon.
bool ICNwindowIconPictures(int32_t number, bool large, void* library, os::Handle& color, os::Handle& mask);

// Places an icon or picture in a box whose right and bottom are one past it (the inline pictures
// of styled text): a box of no width takes the picture's size, scaled like ICNdrawScaled, from its
// left and top; a larger one holds it aligned (0 left and top, 1 right and bottom, 2 centred).
// With draw it is drawn. An id no file holds leaves the box and draws nothing.
void ICNdrawInBox(os::Dc* dc, uint32_t id, qrect& box, int alignment, bool draw);

// ---- cursors
// The cursor of an id (the alternative when id is 0) searched like an icon; the empty cursor
// when none. ICNreleaseCursor gives it back.
ICNcursor* ICNgetCursor(uint32_t id, uint32_t alternative, libfile* library);
void ICNreleaseCursor(ICNcursor* cursor);
ICNcursor* ICNemptyCursor();
