// The preferences and design items of the root: see rootprefs.h.
#include "notation/rootprefs.h"

#include "notation/services.h"

#include <string>
#include <vector>

#include "core/dde.h"
#include "core/strings.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "platform/help.h"
#include "values/fldval.h"

namespace {

// One store for each of the two child lists, passed by the constructor for every item it builds;
// the lists differ, so design and preferences items cannot share one.
std::vector<uint16_t> prefsStore, designStore;

// Takes parameter 1 as a yes/no value: only fvbYes counts as on, so a value that getBool reports
// as anything else switches the setting off.
bool paramOn(const notationparams& params)
{
    fldvalbuf v;
    params.get(1, v);
    return v.getBool() == fvbYes;
}

// A property read, assigned or asked about; false when the request is none of those.
template <class Read, class Assign>
bool property(int m2, notationparams& params, fldval& result, Read read, Assign assign)
{
    // The result of an assignment is the bool that assign returns, so a refused value reaches the
    // caller as false. The question whether it can be assigned is answered true without looking at
    // the parameters.
    switch (m2) {
    case NOTidValue: read(result); return true;
    case NOTidAssign: NOTsetBool(result, assign(params)); return true;
    case NOTidCanAssign: NOTsetBool(result, true); return true;
    default: return false;
    }
}

void readFullScreen(fldval& result) { NOTsetBool(result, WNDisFullScreen()); }
bool assignFullScreen(const notationparams& params)
{
    WNDsetFullScreen(paramOn(params));
    return true;
}

void readDdeLibrary(fldval& result)
{
    str255 name;
    // The server library name is held as OS bytes, so it is tagged that way here; the assignment
    // converts to the same charset before storing.
    name.set(DDEgetServerLibrary().c_str(), STRtagOs);
    result.setChar(name, 0);
}
// An empty name clears the choice; another must name an open library.
bool assignDdeLibrary(const notationparams& params)
{
    str255 name;
    NOTparamText(params, 1, name);
    name.convertCharset(STRtagOs);
    return DDEsetServerLibrary(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())));
}

}  // namespace

// The kind alone picks the child list: NOTkindDesign gets the single DDE library id, any other
// kind the twelve preference ids.
rootpropertyitem::rootpropertyitem(int32_t kind, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(kind, parent, id,
                   kind == NOTkindDesign ? NOTownChildList(designStore, {NOTidDdeLibrary})
                                         : NOTownChildList(prefsStore, {NOTidFullScreen, 97, 98, 99, 292, 293, 294,
                                                                        295, 296, 297, 298, 299}),
                   serialOut)
{
}

notationitem* rootpropertyitem::duplicate(uint32_t* serialOut)
{
    // The copy starts without a parent, so the caller has to place it in a chain; only kind, id
    // and flags carry over.
    auto* d = new rootpropertyitem(kind(), nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool rootpropertyitem::isSameItem(const RECREF&, notationitem* other) { return other && other->kind() == kind(); }

int rootpropertyitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const bool design = kind() == NOTkindDesign;
    // A request that property does not know, such as another m2 for the full screen id, is not an
    // error here: it falls through to the base class at the end.
    if (m3 == 0 && !design && m1 == NOTidFullScreen && property(m2, params, result, readFullScreen, assignFullScreen))
        return 1;
    if (m3 == 0 && design && m1 == NOTidDdeLibrary && property(m2, params, result, readDdeLibrary, assignDdeLibrary))
        return 1;
    const NOTservices& s = NOTserviceTable();
    if (!design && s.printPreference && s.printPreference(m1, m2, m3, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

notationitem* NOTnewPrefsItem(notationitem* parent, int16_t id) { return new rootpropertyitem(NOTkindSystem, parent, id); }

notationitem* NOTnewDesignItem(notationitem* parent, int16_t id)
{
    // Without a parent the item gets a new root above it, whereas NOTnewPrefsItem passes a null
    // parent on unchanged.
    return new rootpropertyitem(NOTkindDesign, parent ? parent : NOTnewItem(), id);
}
