// ide/classbrowser/cbrnotify: what whatever changes a library or a class calls, so that every open class
// browser follows and the design environment's own code hears of it: "$v4_" events to IDE
// object 9, "$eb_" events to IDE object 8 (for deploy libraries only), and hook calls of the
// web-services hook.
//
// Each class entry tells the other windows first, then updates every browser in the chain (most
// recent first), then sends its events. A busy browser and the acting browser skip row changes:
// their own command refreshes its rows.
#pragma once

#include <cstdint>

#include "library/classref.h"

class libfile;
class strxxx;
class tqappfile;

// Creation code of a duplicate.
inline constexpr int CBRcreatedByDuplicate = 73;
// Library broadcast codes.
inline constexpr int CBRlibraryClosed = 28;
inline constexpr int CBRlibraryOpened = 29;

void CBRclassCreated(const CLASSREF& cls, int code);
void CBRclassRenamed(const CLASSREF& cls);
void CBRclassInfoChanged(const CLASSREF& cls);
void CBRsuperclassChanged(const CLASSREF& cls);
// A class is being deleted (kind: its kind, read before it went; 0 to read it now).
void CBRclassDeleted(const CLASSREF& cls, int kind = 0);
void CBRclassColumnChanged(const CLASSREF& cls, int column, bool quiet);
void CBRclassLocked(const CLASSREF& cls);
void CBRclassCheckedOut(const CLASSREF& cls, bool on);
void CBRlibraryRenamed(tqappfile* library, const strxxx& oldName);
void CBRlibraryOwnerChanged(tqappfile* library);
void CBRlibraryOpenedClosed(int code, libfile* library, bool onlyIfOpen, bool openedByIde);
// A file, schema or query class changed: an open catalog window fills its lists again (their
// columns are among its names).
void CBRrefreshCatalog(int kind);
void CBRrebuildLibraryMenus();
void CBRrefreshToolbars();
// Sends a "$v4_" class event to IDE object 9 with the class as its parameter, and the hook call
// of the kind when one is given.
void CBRsendClassEvent(const char* event, const CLASSREF& cls, int hookKind, int kind = 0);
// The library layer's broadcast of a library opened (29) or closed (28), as each browser sees it.
void CBRlibraryBroadcast(libfile& library, int code);
// Every browser's class list of the library is filled again (the class table changed under it).
void CBRrefreshLibrary(tqappfile* library);
// The library layer's announcement of a class-table column written.
void CBRlibraryColumnChanged(tqappfile& library, int32_t number, int column);
// The class actions of the notation and the method commands, with the browsers and the design
// environment told of what they changed.
int CBRclassAction(int action, tqappfile* library, int32_t number, const strxxx* text, int kind, bool flag,
                   tqappfile*& madeLibrary, int32_t& made);
