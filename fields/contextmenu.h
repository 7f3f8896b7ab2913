// fields/contextmenu: the context menus of fields. A right button press on a field (or the
// context-menu key, at no point) asks the field and then its containers, one after the other,
// for their part of the menu (message 1036 with a request): a field whose context-menu name names
// a menu class instantiates it and answers that it installed a menu; the methods hear event 58
// (evOpenContextMenu) and, unless they discard it, the menu shows at the point; a chosen line runs
// after the events waiting, and the menu is kept until the next context menu for it.
//
// The name may hold two names separated by a comma (the second for the request's second part);
// a name with a library part ("lib.menu") names a menu class of that library.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "os/message.h"
#include "platform/gdi.h"

class fldbasic;

// The answers to message 1036.
enum : intptr_t {
    FLDcontextNone = 0,       // no menu
    FLDcontextShow = 1,       // the field showed (or will show) a menu of its own
    FLDcontextAskParent = 2,  // ask the container
    FLDcontextStop = 3,       // stop without a menu
    FLDcontextInstalled = 4,  // the request's menu holds the field's menu
};
// The field event the methods hear before a context menu shows.
inline constexpr int32_t FLDevContextMenu = 58;

// Message 1036 with this first parameter carries a request as its last.
inline constexpr uintptr_t FLDcontextAsked = 1;
// A context menu request (message 1036, its last parameter). The point comes first: fields that
// answer with a menu of their own read the request as the point (their client coordinates; -1, -1
// from the keyboard).
struct FLDcontextRequest {
    qpoint point{-1, -1};
    fldbasic* field = nullptr;
    bool second = false;
    // The menu the answering field installed (a menu reference of the menu layer), 0 for none.
    int16_t menu = 0;
};

// Opens the context menu of a field for a point of its window (-1, -1: from the keyboard); the
// event goes to the methods when toMethods is set. False when no menu showed.
bool FLDopenContextMenu(fldbasic* field, os::Win win, qpoint point, bool toMethods);
// The context menu key: the focused field hears the context click at (-1, -1), the keyboard's
// form, and picks the place itself (a list its current line).
void FLDkeyboardContextMenu();
// Gives back the menu the last context menu kept.
void FLDreleaseContextMenu();
// The field's own answer to a request (the base of message 1036).
intptr_t FLDcontextMenuAnswer(fldbasic* field, FLDcontextRequest& request);
// The name of the menu class a field shows as its context menu (empty: none).
void FLDsetContextMenuName(fldbasic* field, const std::string& name);
