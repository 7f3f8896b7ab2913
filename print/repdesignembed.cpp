// The report design window as the editor of a report design field.
#include "print/repdesignembed.h"

#include <algorithm>
#include <memory>

#include "fields/attributes.h"
#include "fields/container.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "print/prinums.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

// The REPembedded functions below reach their window through here. A field that is not a design
// window, or a design window with no body, gives null, so past this check they use w->body without
// testing it again.
repdesignwin* windowOf(fldbasic* editor)
{
    auto* w = FLDisField(editor) ? dynamic_cast<repdesignwin*>(editor) : nullptr;
    return w && w->body ? w : nullptr;
}

bool flag(std::uint32_t word, std::uint32_t bit) { return (word & bit) != 0; }

}  // namespace

fldbasic* REPembedDesignEditor(fldbasic* owner, const CLASSREF& cls, bool enabled)
{
    // The owner must already have a window, because the editor is created as its child and takes
    // its size from the owner's client area.
    if (!FLDisField(owner) || !FLDgetHwnd(owner) || !CLASSREF::exists(cls))
        return nullptr;
    auto* w = new repdesignwin(cls, true);
    // A window field inside another window: not the root of a window object.
    w->windowFieldFlags |= FLDwinDetached;
    w->owningField = owner;
    FLDlink(w, owner, owner->lastChild);
    w->setDefaults();
    FLDCREATE record;
    record.initFromParent(owner, nullptr);
    record.kind = REPkindDesignWindow;
    qrect client;
    WNDgetClientRect(FLDgetHwnd(owner), &client);
    // The inner max keeps the right and bottom edges at 0 or more when the owner's client area is
    // empty.
    record.rect = qrect{0, 0, std::max(client.right - client.left, 1) - 1, std::max(client.bottom - client.top, 1) - 1};
    w->createWindow(record);
    // A body is the sign that creation worked. Without one, windowOf would refuse the editor, so
    // it is deleted here and the caller gets null.
    if (!w->body) {
        delete w;
        return nullptr;
    }
    FLDenable(w, enabled);
    return w;
}

bool REPnewCacheReportClass(tqappfile* library, CLASSREF& out)
{
    // Cleared before the first test, so every failing return leaves the caller with an empty
    // reference and not an old one.
    out = CLASSREF{};
    // A library on its way out takes no new classes.
    if (!library || !libfile::isRegistered(library) || !library->isOpen())
        return false;
    int error = 0;
    wrfmt fresh(static_cast<const crb*>(nullptr), library, true, &error);
    if (error || !fresh.hasRecord())
        return false;
    // The class is made from a copy of the record, because fresh is a local and ends with this
    // function.
    crb* record = crb::crbCopy(*fresh.record(), error);
    CLASSREF made{library, 0};
    if (!record || error || CLASSREF::newCacheClass(made, record, nullptr, nullptr) != 0)
        return false;
    out = made;
    return true;
}

void REPdropCacheReportClass(const CLASSREF& cls)
{
    // The registration test comes before isOpen, so a library pointer that is no longer registered
    // is not followed. In that case, or with the library closed, nothing is dropped.
    if (cls.library && libfile::isRegistered(cls.library) && cls.library->isOpen())
        cls.library->dropClass(cls.number);
}

void REPembeddedRefresh(fldbasic* editor)
{
    if (repdesignwin* w = windowOf(editor))
        REPreloadWindow(*w);
}

void REPembeddedRelayout(fldbasic* editor)
{
    if (repdesignwin* w = windowOf(editor)) {
        // The cached page is given up first, so that the relayout works the page out again.
        w->body->page.cached = false;
        REPbuildDesignObjects(REPrelayout(*w->body));
    }
}

void REPembeddedFit(fldbasic* editor)
{
    repdesignwin* w = windowOf(editor);
    if (!w || !FLDisField(w->parent) || !FLDgetHwnd(w->parent) || !FLDgetHwnd(w))
        return;
    qrect client;
    WNDgetClientRect(FLDgetHwnd(w->parent), &client);
    // The + 1 turns an edge into a size: edges 0 to 639 give a width of 640. The outer max keeps
    // the window at least one pixel each way.
    WNDsetWindowPos(FLDgetHwnd(w), 0, 0, 0, std::max(client.right - client.left + 1, 1),
                    std::max(client.bottom - client.top + 1, 1), os::swp::noZOrder);
    // This step comes after the outer window has its new size, since the body is measured from
    // that window's client area. The relayout then uses the new body size.
    if (os::Win body = FLDgetHwnd(w->body)) {
        qrect inner;
        WNDgetClientRect(FLDgetHwnd(w), &inner);
        WNDsetWindowPos(body, 0, 0, 0, std::max(inner.right - inner.left + 1, 1), std::max(inner.bottom - inner.top + 1, 1),
                        os::swp::noZOrder);
        REPbuildDesignObjects(REPrelayout(*w->body));
    }
}

// value goes in as the setting to assign and comes out as the state read back afterwards.
// Assigning 5 to a switch that takes effect therefore returns 1. An unknown setting returns false
// and leaves value alone.
bool REPembeddedView(fldbasic* editor, int setting, bool assign, std::int32_t& value)
{
    repdesignwin* w = windowOf(editor);
    if (!w)
        return false;
    repdesignbody& b = *w->body;
    // The flags as they were before any assignment. The setters for rulers and outlines take two
    // flags at once, and the one not being set is passed on from here unchanged.
    const std::uint32_t v = b.layout.viewFlags;
    const bool on = value != 0;
    switch (setting) {
    case FLDrdViewPage:
        if (!b.surface)
            return false;
        if (assign)
            REPsetPageView(b, on);
        value = flag(b.surface->surfaceFlags, REPsurfPageView);
        return true;
    case FLDrdViewRulers:
        if (assign)
            REPsetRulers(b, on, flag(v, REPviewSidePanel));
        value = flag(b.layout.viewFlags, REPviewRulers);
        return true;
    case FLDrdViewMarkersHidden:
        if (assign)
            REPsetMarkersHidden(b, on);
        value = flag(b.layout.viewFlags, REPviewMarkersHidden);
        return true;
    case FLDrdViewOutlineCurrent:
        if (assign)
            REPsetOutlineMode(b, on, flag(v, REPviewOutlineAll));
        value = flag(b.layout.viewFlags, REPviewOutlineCurrent);
        return true;
    case FLDrdViewOutlineAll:
        if (assign)
            REPsetOutlineMode(b, flag(v, REPviewOutlineCurrent), on);
        value = flag(b.layout.viewFlags, REPviewOutlineAll);
        return true;
    case FLDrdSideWidth:
        if (assign)
            REPsetSideWidth(b, value);
        value = b.sideWidth;
        return true;
    default: return false;
    }
}

std::vector<std::int32_t> REPembeddedSelection(fldbasic* editor)
{
    std::vector<std::int32_t> fields;
    repdesignwin* w = windowOf(editor);
    if (!w)
        return fields;
    int error = 0;
    wrfmt format(w->body->layout.edited.library, w->body->layout.edited.number, true, &error);
    if (error || !format.hasRecord())
        return fields;
    // The lookup accepts a field number as well as an ident, so the ident is compared again. If
    // current is 7 and the lookup lands on field number 7 with another ident, the marker is not
    // taken and the selected fields are used.
    if (const std::int32_t current = w->body->layout.current; current && WRFMTselectFieldByNumberOrIdent(format, current) &&
                                                              WRFMTcurrentFieldIdent(format) == current) {
        fields.push_back(format.currentField());
        return fields;
    }
    // Starting from 0 also undoes any move the failed marker lookup made.
    for (WRFMTsetCurrentField(format, 0); WRFMTnextField(format, true);)
        fields.push_back(format.currentField());
    return fields;
}

bool REPembeddedFieldAttribute(fldbasic* editor, std::int32_t field, int id, int op, fldval* value, fldval& result)
{
    repdesignwin* w = windowOf(editor);
    if (!w)
        return false;
    repdesignbody& b = *w->body;
    const bool assigning = op == REPopAssign;
    bool handled = false;
    {
        // The inner block ends the field access before the design objects are rebuilt below.
        repfieldaccess a(b.layout, field, assigning);
        // A field number the class does not have is refused here, before any property is read or
        // set.
        if (a.currentField() != field)
            return false;
        // A section marker knows the properties of its section itself.
        if (auto* m = dynamic_cast<repsectionmarker*>(b.objectOf(WRFMTcurrentFieldIdent(a))))
            return FLDattributeWithStyle(m, id, op, value, result);
        handled = a.fieldAttribute(field, id, op, 0, value, result);
    }
    // Reading a property rebuilds nothing. Only an assignment the field accepted marks the body as
    // changed and redraws it.
    if (handled && assigning) {
        REPbuildDesignObjects(b);
        b.changed = true;
        b.invalidateRect(nullptr);
    }
    return handled;
}

bool REPembeddedMethod(fldbasic* editor, int method)
{
    repdesignwin* w = windowOf(editor);
    if (!w || method != FLDrdReadPageLayout)
        return false;
    // The cache is dropped and the margins are read before the relayout, which would otherwise run
    // with the earlier ones.
    w->body->page.cached = false;
    REPreadMargins(*w->body);
    REPbuildDesignObjects(REPrelayout(*w->body));
    return true;
}
