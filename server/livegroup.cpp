// The root's groups of live server instances: see livegroup.h.
#include "server/livegroup.h"

#include "core/strings.h"
#include "library/instance.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "values/fldval.h"

namespace {

void member(notationparams& params, appinst* instance, int groupId, fldval& result)
{
    if (!instance) {
        NOTsetEmptyRef(result);
        return;
    }
    // The member is the instance itself, as $cinst or $ctask is in its own methods.
    notationitem* item = INSTnewItemRef(instance, nullptr, 0);
    if (notationitem* parent = item->parent()) {
        item->setParent(nullptr, false);
        delete parent;
    }
    NOTmemberUnderGroup(groupId, params, item, result);
}

}  // namespace

bool SRVliveGroupAttribute(SRVliveGroup& group, int groupId, int itemKind, notationitem* root, int m2, int m3,
                           notationparams& params, fldval& result)
{
    // The server makes and ends these instances with their clients: nothing is added or removed here.
    if (m3 == NOTidAvailable && m2 >= NOTidAdd && m2 <= NOTidInsertAfter) {
        result.setLong(0);
        return true;
    }
    switch (m3 == 0 ? m2 : -1) {
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        member(params, name.length() ? group.findName(name) : nullptr, groupId, result);
        return true;
    }
    case NOTidFirst: member(params, group.next(nullptr), groupId, result); return true;
    case NOTidNext: {
        appinst* after = group.ofParameter(params, 1);
        member(params, after ? group.next(after) : nullptr, groupId, result);
        return true;
    }
    case NOTidAdd:
    case NOTidInsertBefore:
    case NOTidInsertAfter: NOTsetEmptyRef(result); return true;
    case NOTidRemove: result.setLong(0); return true;
    default: break;
    }
    if (m2 == NOTidValue && m3 == NOTidValue)
        return false;  // the group step itself: the root answers it
    return NOTgetCommonProperty(root, itemKind, 0, 0, 0, groupId, m2, m3, params, result) != 0;
}
