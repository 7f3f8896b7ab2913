// Group steps of open windows' field items and status bar pane items: see livefieldgroup.h.
//
// The fields group lists a window's class fields in their order on the window (the order the
// count and the member numbers use); fields a method made are not class fields and are passed
// over. A field's group is the group in the path that reached it, so that a path written through
// $fields gives that very step back.
#include "windows/livefieldgroup.h"

#include <string>

#include "fields/field.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "values/fldval.h"
#include "windows/winfields.h"
#include "windows/winst.h"

namespace {

constexpr int fieldsGroup = 151, backgroundGroup = 152;

// The class field of the window after `after` (from the first when null); null after the last.
fldbasic* nextClassField(fldbasic& w, fldbasic* after)
{
    for (fldbasic* f = after ? after->nextSibling : w.firstChild; f; f = f->nextSibling)
        if (f->isClassField())
            return f;
    return nullptr;
}

// The field parameter 1 names when it is a live field placed directly in the holder; else null.
fldbasic* fieldOfWindow(fldbasic& w, notationparams& params)
{
    fldval v;
    params.getItem(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    fldbasic* f = NOTgetItemField(it);
    for (fldbasic* g = w.firstChild; f && g; g = g->nextSibling)
        if (g == f)
            return f;
    return nullptr;
}

// A name after a group step: the step's own properties are the item's; its members (a count, a
// member, a method) are asked of the item that holds the group, as a path through it would.
void askGroup(fldval& group, int m2, int m3, notationparams& params, fldval& result)
{
    notationitem* g = group.type() == fftItemRef ? group.getItemRef(false, true) : nullptr;
    notationitem* owner = g && NOTisItem(g) && g->kind() == NOTkindPlain ? g->parent() : nullptr;
    if (owner && m2 > NOTidAvailable)
        owner->callMethod(g->id(), m2, m3, params, result);
    else
        NOTcallReferred(group, m2, m3, params, result);
}

}  // namespace

bool WINSTfieldsGroupStep(fldbasic& w, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidFirst) {
        WINSTanswerField(result, params, nextClassField(w, nullptr));
        return true;
    }
    if (m2 == NOTidNext) {
        fldbasic* after = fieldOfWindow(w, params);
        WINSTanswerField(result, params, after ? nextClassField(w, after) : nullptr);
        return true;
    }
    return false;
}

namespace {

constexpr int propContainer = 473;

// The field that holds the field (a group box, a scroll box, a tab pane, a subwindow), or an
// empty reference when the window itself holds it; a name after it is the holder's own.
bool containerOf(fldbasic& field, int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 == NOTidAvailable && m3 == 0) {
        result.setLong(1);
        return true;
    }
    if (m2 != 0 && !NOTfollowsReference(m2))
        return false;
    fldbasic* holder = field.parent;
    if (holder && (!FLDisField(holder) || WINSTof(holder) == holder))
        holder = nullptr;
    fldval owner;
    fldval& answer = m2 == 0 ? result : owner;
    if (holder)
        WINSTanswerField(answer, params, holder);
    else
        NOTsetEmptyRef(answer);
    if (m2 != 0)
        NOTcallReferred(owner, m2, m3, params, result);
    return true;
}

}  // namespace

bool WINfieldItemOwners(notationitem& self, fldbasic& field, int m1, int m2, int m3, notationparams& params,
                        fldval& result)
{
    if (m1 == propContainer)
        return containerOf(field, m2, m3, params, result);
    if ((m1 != NOTidGroup && m1 != NOTidWindow && m1 != NOTidClass && m1 != NOTidLib) || m3 != 0)
        return false;
    if (m2 == NOTidAvailable && m1 == NOTidGroup) {
        result.setLong(1);
        return true;
    }
    if (m2 != 0 && !NOTfollowsReference(m2))
        return false;
    fldwininst* w = WINSTof(FLDgetTopParent(&field));
    wininst* instance = w ? w->windowInstance() : nullptr;
    fldval owner;
    fldval& answer = m2 == 0 ? result : owner;
    notationitem* above = self.parent() ? self.parent()->findAncestor(fieldsGroup, fieldsGroup) : nullptr;
    if (m1 == NOTidGroup && above) {
        answer.setItemRef(above, false);
    } else if (!instance) {
        NOTsetEmptyRef(answer);
    } else if (m1 == NOTidLib) {
        answer.setItemRef(NOTnewLibraryItem(NOTcallContext(params), w->cls.library, nullptr, 0), true);
    } else if (m1 == NOTidClass) {
        // The class at the level that defined the field: a superclass's for an inherited field.
        instlevel* level = instance;
        for (int depth = field.classLevel(); level && depth > 0; --depth)
            level = level->next.get();
        const CLASSREF cls = level && level->hasClass() ? level->cls : w->cls;
        answer.setItemRef(APPFMTnewClassItem(NOTcallContext(params), cls.library, cls.number,
                                             cls.library->getClassKind(cls.number), nullptr, 0),
                          true);
    } else if (m1 == NOTidGroup) {
        // The group of the container that holds the field, or of the window.
        fldbasic* holder = field.parent && field.parent != w ? field.parent : nullptr;
        if (notationitem* group = NOTnewLiveFieldParent(*w, holder, false))
            answer.setItemRef(group, true);
        else
            NOTsetEmptyRef(answer);
    } else {
        answer.setItemRef(NOTnewWindowItem(w, nullptr, 0), true);
    }
    // A name after the owner is the owner's own.
    if (m2 != 0 && m1 == NOTidGroup)
        askGroup(owner, m2, m3, params, result);
    else if (m2 != 0)
        NOTcallReferred(owner, m2, m3, params, result);
    return true;
}

notationitem* NOTnewLiveFieldParent(fldwininst& window, fldbasic* container, bool background)
{
    notationitem* owner = container && container != &window ? WINSTliveFieldItem(container)
                                                            : NOTnewWindowItem(&window, nullptr, 0);
    return owner ? NOTnewPlainItem(int16_t(background ? backgroundGroup : fieldsGroup), owner) : nullptr;
}

bool WINSTinstanceGroup(notationitem* self, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != NOTidGroup || m3 != 0)
        return false;
    if (m2 == NOTidAvailable) {
        result.setLong(1);
        return true;
    }
    if (m2 != 0 && !NOTfollowsReference(m2))
        return false;
    fldval group;
    fldval& answer = m2 == 0 ? result : group;
    notationitem* above = self && self->parent() ? self->parent()->findAncestor(NOTidWindows, NOTidWindows) : nullptr;
    if (above)
        answer.setItemRef(above, false);
    else
        answer.setItemRef(NOTnewPlainItem(int16_t(NOTidWindows), NOTnewItem()), true);
    if (m2 != 0)
        askGroup(group, m2, m3, params, result);
    return true;
}

bool WINpaneIdentity(int pane, int m1, int m2, fldval& result)
{
    if (m1 == NOTidIdent && (m2 == 0 || m2 == NOTidAvailable)) {
        result.setLong(m2 == 0 ? pane : 1);
        return true;
    }
    if (m1 == NOTidName && m2 == 0 && pane > 0) {
        const std::string text = std::to_string(pane);
        result.setChar(str255(text.c_str(), STRtagInternal), 0);
        return true;
    }
    return false;
}
