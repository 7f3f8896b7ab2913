// The run-time lists of the open windows: see wincatalogues.h.
#include "windows/wincatalogues.h"

#include "core/strings.h"
#include "library/instance.h"
#include "platform/xwnd.h"
#include "windows/winst.h"

namespace {

std::string textOf(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

}  // namespace

std::vector<std::vector<std::string>> WINopenWindowRows()
{
    std::vector<std::vector<std::string>> rows;
    for (wininst* w = WINSTnextListed(nullptr); w; w = WINSTnextListed(w)) {
        str255 name;
        w->getName(name);
        qrect r;
        XWNDgetWindowRect(w->window->frame(), r);
        rows.push_back({textOf(name), std::to_string(r.left), std::to_string(r.top), std::to_string(r.right),
                        std::to_string(r.bottom)});
    }
    return rows;
}

std::vector<EXECcatalogues::shownWindow> WINshownWindows()
{
    std::vector<EXECcatalogues::shownWindow> shown;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        if (!XWNDisVisible(o))
            continue;
        str255 title;
        XWNDgetTitle(o, title);
        if (title.isEmpty())
            continue;
        EXECcatalogues::shownWindow entry;
        entry.title = textOf(title);
        if (fldwininst* w = WINSTof(o->rootField); w && !w->closed && w->windowInstance()) {
            entry.instance = w->windowInstance();
            entry.isInstance = true;
        }
        shown.push_back(std::move(entry));
    }
    return shown;
}
