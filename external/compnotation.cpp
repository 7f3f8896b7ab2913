// The names of a component's members in the notation: a "$" name under a component field's item
// that is no name of the system's is looked up among the component's properties, then its
// methods (under a component library's item: its library methods), and stands for the member's
// notation id from then on.
#include <cctype>

#include "external/complibitems.h"
#include "external/compfield.h"
#include "external/compnames.h"
#include "external/compstore.h"
#include "external/webcompnames.h"
#include "notation/item.h"
#include "server/remoteform.h"
#include "values/fldval.h"
#include "windows/winfields.h"

namespace {

// A remote form's component field: the client draws the web component, so its property goes
// there by the component's own number (negative, as the form's class stores it).
int webMemberId(const formfielditem& item, const fldval& name)
{
    std::string library, component;
    if (!FORMfieldComponent(item, library, component))
        return 0;
    EXTwebLookup why = EXTwebLookup::found;
    const auto* properties = EXTCOMPwebComponentProperties(library, component, why);
    if (!properties)
        return 0;
    fldvalbuf copy;
    copy.assign(name);
    str255 text;
    copy.getChar(text);
    std::string sought(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    for (char& c : sought)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    auto found = properties->find(sought);
    return found != properties->end() && found->second > 0 && found->second < 32768 ? -found->second : 0;
}

}  // namespace

int EXTFLDmemberId(notationitem* item, const fldval& name)
{
    if (item && item->kind() == EXTkindCompLibrary)
        return EXTCOMPlibraryMemberId(static_cast<complibitem*>(item)->library(), name);
    if (item && item->kind() == EXTkindObjLibrary)
        return EXTCOMPlibraryMemberId(static_cast<objlibitem*>(item)->library(), name);
    if (auto* remote = item && item->kind() == FORMkindFieldItem ? dynamic_cast<formfielditem*>(item) : nullptr)
        return webMemberId(*remote, name);
    if (!item || item->kind() != WINkindFieldItem)
        return 0;
    extcomphost* field = EXTFLDhostOf(static_cast<fielditem*>(item)->field());
    extcompinst* instance = field ? field->instance : nullptr;
    if (!instance || !instance->lib || !instance->entry || !instance->lib->items)
        return 0;
    fldvalbuf copy;
    copy.assign(name);
    str255 text;
    copy.getChar(text);
    extcompnames* names = EXTCOMPnameTables(*instance->lib, instance->entry);
    if (int32_t id = EXTCOMPfindNotationName(*names, text, true))
        return id;
    return EXTCOMPfindMethodName(*names, text, true);
}
