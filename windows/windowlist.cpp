// The windows of the Window menu; see windowlist.h.
#include "windows/windowlist.h"

#include "core/strings.h"
#include "core/texts.h"
#include "fields/fldnums.h"
#include "library/instance.h"
#include "os/display.h"
#include "platform/xwnd.h"
#include "windows/services.h"
#include "windows/windesign.h"
#include "windows/winnums.h"
#include "windows/winst.h"

// Names windows and picks one by its menu command. Listing and selecting share the same title
// rule: a window whose title comes out empty is left out of the list, so it takes up no place
// number. Selecting builds the list afresh, so a command counts places in the window order at that
// moment.
void WINMENUtitle(xwnd* object, std::string& title)
{
    title.clear();
    if (!object || !XWNDisObject(object))
        return;
    const int kind = object->rootField ? object->rootField->kind : 0;
    // Converts the text in place before copying its bytes, so the string passed in changes too.
    const auto take = [&title](strxxx& text) {
        text.convertCharset(STRtagOs);
        title.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    };
    str255 own;
    const bool hasOwn = XWNDgetTitle(object, own) > 0;
    // The class browser says what it is, its own title after it.
    if (kind == WINkindClassBrowser && hasOwn) {
        str255 text;
        RESloadString(WINtextBrowserTitle, text);
        // Both strings are brought to one character set before they are joined; take then converts
        // the whole.
        text.convertCharset(STRtagInternal);
        own.convertCharset(STRtagInternal);
        text.insertstr(own);
        take(text);
        return;
    }
    if (hasOwn) {
        take(own);
        return;
    }
    if (fldwindesign* design = kind == FLDkindDesignWindow || kind == FLDkindDesignWindow2
                                   ? WINSTdesignOf(object->rootField)
                                   : nullptr) {
        str255 text;
        WINSTdesignTitle(design->cls, kind == FLDkindDesignWindow2, text);
        take(text);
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
    // Starting from null, each call moves o on to the next window.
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
    // Places count from 1: 8500 gives place 1, which is windows[0]. From the window list, 8509 is
    // simply place 10.
    const int32_t place = command - (WINMENUfirstCommand - 1);
    const std::vector<xwnd*> windows = WINMENUwindows();
    if (command == WINMENUlistCommand && !fromList) {
        if (WINserviceTable().openWindowList && WINserviceTable().openWindowList())
            return 0;
        os::displayBeep();
        return 1;
    }
    // Place 0 must be refused here, since place - 1 would otherwise index before the first window.
    if (place < 1 || size_t(place) > windows.size()) {
        os::displayBeep();
        return 1;
    }
    xwnd* target = windows[size_t(place - 1)];
    XWNDbringToFront(target, 1, 1);
    return 0;
}
