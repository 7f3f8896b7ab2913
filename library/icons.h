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
// The icon files are read through the library layer's services (iconFiles); without them no file
// opens and every lookup answers the default entry. One thread (the user interface's) uses the
// cache; it takes no lock.
#pragma once

#include <cstdint>

#include "core/strings.h"

class libfile;
class qlist;
struct ICNpage;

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
    ICNpageWhole = 0x40,
    ICNpageCursors = 0x80,
};

// Makes the cache: opens the two picture files (a missing one is shown and left out) and the
// files of the icon folder. ICNclose frees every page and closes every file.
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

// Reloads every loaded page in place (entries kept).
void ICNreloadAll();
// The icon files of the icon folder: column 1 the path, column 2 the upper-case name without
// ".DF1"; the two picture files are never listed.
void ICNlistIconFiles(qlist& list);
// Counts for tests and the tools: loaded pages, released pages.
int ICNpageCount();
int ICNreleasedCount();
