// The run-time lists of the open windows: see wincatalogues.h.
#include "windows/wincatalogues.h"

#include "core/strings.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "os/window.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "platform/xwnd.h"
#include "windows/windesign.h"
#include "windows/windesignsel.h"
#include "windows/winst.h"

namespace {

std::string textOf(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// The instance of a window object's root field when it is a window instance the running task
// may see and its window is not hidden (its own visibility: the frame may not be shown yet).
wininst* shownInstance(xwnd* o)
{
    fldwininst* w = WINSTof(o->rootField);
    wininst* i = w && !w->closed ? w->windowInstance() : nullptr;
    const bool shown = o->window && (os::winStyle(o->window) & os::ws::visible);
    return i && shown && !INSTisHiddenFromTask(i, true) ? i : nullptr;
}

bool classNameOf(const wininst* i, strxxx& out)
{
    if (!i->cls.library)
        return false;
    i->cls.library->getClassName(i->cls.number, out);
    return true;
}

// The member items of the selected class fields below a field, in the order of the field tree.
// Toolbars and fields that are no class fields would stand for the class itself, and the fields
// inside a subwindow belong to the subwindow's own class: neither is listed.
void collectSelected(fldwindesign& design, fldbasic* parent, std::vector<notationitem*>& items)
{
    for (fldbasic* f = parent->firstChild; f; f = f->nextSibling) {
        const bool member = f->isClassField() && f->kind != FLDkindToolbar && f->kind != FLDkindToolbarField;
        if (member && FLDMODisSelected(f))
            if (notationitem* item = WINSTdesignItem(design, f))
                items.push_back(item);
        if (f->kind != FLDkindSubwindow)
            collectSelected(design, f, items);
    }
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

std::vector<notationitem*> WINdesignItems()
{
    std::vector<notationitem*> items;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        // Palettes float beside the design window they serve (the component store, the
        // inspector): the first window that is not one decides.
        if (!XWNDisVisible(o) || XWNDisFloating(o))
            continue;
        str255 title;
        XWNDgetTitle(o, title);
        if (title.isEmpty())
            continue;
        fldwindesign* design = WINSTdesignOf(o->rootField);
        if (!design)
            return items;
        collectSelected(*design, design, items);
        return items;
    }
    return items;
}

std::vector<std::string> WINshownWindowClasses()
{
    std::vector<std::string> names;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        str255 name;
        if (wininst* i = shownInstance(o); i && classNameOf(i, name))
            names.push_back(textOf(name));
    }
    return names;
}

bool WINfrontWindowClass(strxxx& out)
{
    for (bool floatingToo : {false, true})
        for (xwnd* o = nullptr; XWNDnextWindow(o);)
            if (wininst* i = shownInstance(o); i && (floatingToo || !XWNDisFloating(o)) && classNameOf(i, out))
                return true;
    return false;
}

bool WINhasTopWindow()
{
    xwnd* top = XWNDtopWindow();
    return top && !top->closed;
}

void WINbringWindowToFront(int id)
{
    if (xwnd* o = XWNDfindById(int32_t(id)))
        XWNDbringToFront(o, 1, 0);
}

void* WINtaskOfWindow(void* window)
{
    auto* field = static_cast<fldbasic*>(window);
    if (!field || !FLDisField(field))
        return nullptr;
    fldwininst* w = WINSTof(field);
    if (!w)
        w = WINSTof(FLDgetEnclosingWindow(field, false));
    wininst* i = w && !w->closed ? w->windowInstance() : nullptr;
    return i ? i->task : nullptr;
}

std::vector<LIBservices::openWindow> WINopenWindowList()
{
    std::vector<LIBservices::openWindow> open;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        fldwininst* w = WINSTof(o->rootField);
        wininst* i = w && !w->closed ? w->windowInstance() : nullptr;
        if (!i || !i->cls.library)
            continue;
        str255 name;
        classNameOf(i, name);
        open.push_back({w, i->cls.library, textOf(name)});
    }
    return open;
}
