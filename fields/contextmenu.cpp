// The context menus of fields. See contextmenu.h.
#include "fields/contextmenu.h"

#include "core/keys.h"
#include "core/queue.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/popupmenu.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "platform/wnd.h"

namespace {

// The menu shown last: kept until the next context menu, for the methods its line started.
int16_t keptMenu = 0;

// Releases the menu kept before, then holds the new one, so that at most one menu is kept here.
// With 0 it only releases, which is how FLDreleaseContextMenu uses it.
void keep(int16_t menu)
{
    const auto& s = FLDserviceTable();
    if (keptMenu && s.releasePopupMenu)
        s.releasePopupMenu(keptMenu);
    keptMenu = menu;
}

std::string trimmed(const std::string& s)
{
    // Strips spaces only, not tabs. A string of spaces finds neither end, and the test on the
    // first one returns an empty string before substr could get npos as a start.
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Shows the installed menu at a screen point and runs its chosen line.
void showMenu(fldbasic* field, int16_t menu, qpoint screen)
{
    const auto& s = FLDserviceTable();
    if (!s.trackPopupMenu)
        return;
    FLDglobalState& g = FLDglobals();
    // The global names the field only while the menu is tracked. Afterwards it is cleared only if
    // it still holds this field, since events handled during tracking may have set it for another
    // one.
    g.contextMenuField = field;
    qevent* chosen = s.trackPopupMenu(menu, screen.x, screen.y, screen.x, screen.y);
    if (FLDglobals().contextMenuField == field)
        FLDglobals().contextMenuField = nullptr;
    if (!chosen)
        return;
    // The chosen line goes behind the events already waiting; without a main queue it runs here,
    // before showMenu returns.
    if (qeventqueue* queue = EVTmainQueue())
        queue->insertAfterPending(chosen);
    else
        chosen->run();
}

}  // namespace

void FLDsetContextMenuName(fldbasic* field, const std::string& name)
{
    if (field)
        field->contextMenuName = trimmed(name);
}

intptr_t FLDcontextMenuAnswer(fldbasic* f, FLDcontextRequest& request)
{
    const auto& s = FLDserviceTable();
    // A request that already has a menu is passed on untouched, so an installed menu is not
    // replaced by a container's.
    if (!FLDisField(f) || f->inDesign() || f->contextMenuName.empty() || !s.openPopupMenu || request.menu)
        return FLDcontextAskParent;
    // The first name, or the second (after the comma) when the request asks for it.
    const std::string& all = f->contextMenuName;
    const size_t comma = all.find(',');
    // With "a, b" the first request gives "a" and the second gives "b", the space trimmed. Without
    // a comma the second name is empty and the container is asked instead.
    const std::string name = trimmed(request.second ? (comma == std::string::npos ? std::string() : all.substr(comma + 1))
                                                     : all.substr(0, comma));
    int16_t made = 0;
    // Success needs both a true answer and a nonzero menu reference; otherwise request.menu stays
    // 0.
    if (name.empty() || !s.openPopupMenu(f, name, name, made) || !made)
        return FLDcontextAskParent;
    request.menu = made;
    return FLDcontextInstalled;
}

void FLDreleaseContextMenu() { keep(0); }

bool FLDopenContextMenu(fldbasic* field, os::Win win, qpoint point, bool toMethods)
{
    if (!FLDisField(field) || field->inDesign())
        return false;
    const auto& s = FLDserviceTable();
    fldbasic* top = FLDgetTopParent(field);
    // Handlers called below may destroy fields, so the serials taken beforehand decide whether a
    // pointer may still be used.
    const uint32_t topSerial = FLDserialOf(top);
    // The window keeps its status text while the menu shows its own.
    if (top)
        top->eventProc(FLDgetHwnd(top), FLDmTip, FLDtipKeep, 0, 0);
    const bool keyboard = point.x == -1 && point.y == -1;
    qpoint screen = point;
    if (keyboard) {
        // From the keyboard the menu opens at the field's top left corner.
        screen = qpoint{0, 0};
        win = FLDgetHwnd(field);
    }
    // Window 0 stands for the screen, whose coordinates showMenu needs.
    WNDmapWindowPoint(win, 0, &screen);
    bool shown = false;
    FLDcontextRequest request;
    request.field = field;
    for (fldbasic* f = field; f && FLDisField(f) && !shown;) {
        const os::Win own = FLDgetHwnd(f);
        // Each asked field gets the point in its own client coordinates, mapped afresh from the
        // clicked window. The keyboard's (-1, -1) is left unmapped so that it stays recognizable.
        request.point = point;
        if (!keyboard && own && own != win)
            WNDmapWindowPoint(win, own, &request.point);
        const uint32_t serial = f->serialNumber;
        // The parent is read before the event, because f may be gone when eventProc returns.
        fldbasic* up = f->parent;
        const uint32_t upSerial = FLDserialOf(up);
        const intptr_t answer = f->eventProc(own, FLDmContextMenu, FLDcontextAsked, reinterpret_cast<intptr_t>(&request), 0);
        if (answer == FLDcontextNone || answer == FLDcontextStop || !FLDisSame(f, serial)) {
            shown = answer == FLDcontextNone ? false : shown;
            break;
        }
        if (answer == FLDcontextShow) {
            shown = true;
            break;
        }
        if (answer == FLDcontextInstalled && request.menu) {
            // The methods hear of it first, with the menu and the clicked field; a discarded
            // event shows no menu.
            qkey key = qkey::fromModifiers();
            FLDglobals().contextMenuField = field;
            // Without toMethods the event is skipped and the menu shows directly.
            const bool go = !toMethods || EVsendFieldEvent(FLDevContextMenu, f, &request.point, &key, own, true,
                                                           nullptr, 0, false, request.menu);
            if (FLDglobals().contextMenuField == field)
                FLDglobals().contextMenuField = nullptr;
            if (go && FLDisSame(f, serial))
                showMenu(f, request.menu, screen);
            shown = go;
            // A menu that was allowed stays alive after tracking, because its chosen line may
            // still be waiting in the queue. A discarded one is released at once and the menu kept
            // earlier stays.
            if (go)
                keep(request.menu);
            else if (s.releasePopupMenu)
                s.releasePopupMenu(request.menu);
            break;
        }
        // Reached when the field passes the request on, or claims an installed menu but left
        // request.menu at 0. The walk ends at the top or when the parent has gone.
        f = up && FLDisSame(up, upSerial) ? up : nullptr;
    }
    if (top && FLDisSame(top, topSerial))
        top->eventProc(FLDgetHwnd(top), FLDmTip, FLDtipRestore, 0, 0);
    return shown;
}

void FLDkeyboardContextMenu()
{
    fldbasic* f = FLDglobals().focus;
    if (!FLDisField(f) || f->inDesign() || !FLDgetHwnd(f))
        return;
    qpoint keyboard{-1, -1};
    // This first parameter marks the last one as a plain point, not as the request that
    // FLDcontextAsked announces.
    f->eventProc(FLDgetHwnd(f), FLDmContextMenu, FLDcontextFromKeys, reinterpret_cast<intptr_t>(&keyboard), 0);
}
