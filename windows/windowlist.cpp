// The windows of the Window menu; see windowlist.h.
#include "windows/windowlist.h"

#include "core/strings.h"
#include "library/instance.h"
#include "os/display.h"
#include "platform/xwnd.h"
#include "windows/services.h"
#include "windows/winst.h"

void WINMENUtitle(xwnd* object, std::string& title)
{
    title.clear();
    if (!object || !XWNDisObject(object))
        return;
    str255 own;
    if (XWNDgetTitle(object, own) > 0) {
        title.assign(reinterpret_cast<const char*>(own.chars()), size_t(own.length()));
        return;
    }
    fldwininst* w = object->id == XWNDinstanceWindowId ? WINSTof(object->rootField) : nullptr;
    wininst* instance = w ? w->windowInstance() : nullptr;
    if (instance && INSTisValid(instance, 0))
        title.assign(reinterpret_cast<const char*>(instance->name.chars()), size_t(instance->name.length()));
}

std::vector<xwnd*> WINMENUwindows()
{
    std::vector<xwnd*> out;
    std::string title;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        if (o->id == WINLISTwindowId || !XWNDisVisible(o))
            continue;
        WINMENUtitle(o, title);
        if (!title.empty())
            out.push_back(o);
    }
    return out;
}

int WINMENUselect(int32_t command, bool fromList)
{
    const int32_t place = command - (WINMENUfirstCommand - 1);
    const std::vector<xwnd*> windows = WINMENUwindows();
    if (command == WINMENUlistCommand && !fromList) {
        if (WINserviceTable().openWindowList && WINserviceTable().openWindowList())
            return 0;
        os::displayBeep();
        return 1;
    }
    if (place < 1 || size_t(place) > windows.size()) {
        os::displayBeep();
        return 1;
    }
    xwnd* target = windows[size_t(place - 1)];
    XWNDbringToFront(target, 1, 1);
    return 0;
}
