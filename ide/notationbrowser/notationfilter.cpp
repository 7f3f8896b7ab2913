// The notation child filter: ids hidden per item kind (and, for classes, per class kind).
#include "ide/notationbrowser/notationfilter.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "ide/idenums.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/memberitems.h"
#include "notation/prefitems.h"
#include "server/remoteform.h"
#include "windows/winfields.h"

namespace {

// Decides whether a child id is shown under a notation item, holding no state of its own.
// NOTisChildAllowed asks the caller's run-time list first, which applies even without an item. The
// task variables id is then judged by the parent's kind alone, and other ids go to the fixed
// tables by item kind, where a class item is judged by its class kind. A kind the tables do not
// name hides nothing.
bool among(int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool inHiddenList(int id, const uint16_t* hidden)
{
    if (!hidden)
        return false;
    // Entry 0 is the count, so the ids start at 1: {2, 61, 63} hides 61 and 63.
    for (int n = 1; n <= hidden[0]; ++n)
        if (hidden[n] == id)
            return true;
    return false;
}

// Under a class item the class's kind decides; kinds outside the table hide nothing.
bool hiddenUnderClass(int classKind, int id)
{
    // Id 147 is hidden under class kind 7 but shown under kind 2, which hides just 150 and 230.
    switch (classKind) {
    case 1:
    case 4:
    case 9:
    case 12: return among(id, {147, 150, 153, 156, 157, 159, 230});
    case 2:
    case 3:
    case 5:
    case 8:
    case 33: return among(id, {150, 230});
    case 6:
    case 11:
    case 32: return among(id, {150, 151, 230});
    case 7: return among(id, {147, 150, 151, 159, 230});
    case 10: return among(id, {150, 151, 159, 230});
    case 13:
    case 34: return among(id, {147, 150, 151, 153, 156, 157, 159, 230});
    default: return false;
    }
}

bool hiddenByKind(notationitem* item, int id)
{
    switch (item->kind()) {
    case NOTkindRoot: return among(id, {61, 63, 64, 66, 79, 87, 146, 156, 158, 491, 863});
    case NOTkindLibPrefs: return among(id, {688, 700});
    case NOTkindClass: {
        auto* cls = dynamic_cast<APPFMTclassItem*>(item);
        // An item that fails the cast hides nothing.
        return cls && hiddenUnderClass(cls->classKind(), id);
    }
    case NOTkindWindowField:
    case WINkindFieldItem: return id >= 479 && id <= 484;
    case NOTkindVariable: return id == 491;
    case NOTkindDataFile: return id == 64 || id == 68;
    case FORMkindFieldItem: {
        auto* field = dynamic_cast<formfielditem*>(item);
        // Field number 0 keeps 151 and 152 visible; other numbers hide both.
        return field && field->field() != 0 && (id == 151 || id == 152);
    }
    default: return false;
    }
}

}  // namespace

bool NOTisChildAllowed(notationitem* item, int childId, const uint16_t* hidden)
{
    if (inHiddenList(childId, hidden))
        return false;
    if (!item)
        return true;
    // Returns here, so the tables by kind have no say over this id.
    if (childId == NOTidTaskVars)
        return std::find(std::begin(NOTFtaskVarsParents), std::end(NOTFtaskVarsParents), item->kind()) !=
               std::end(NOTFtaskVarsParents);
    return !hiddenByKind(item, childId);
}
