// The name indexes of a component library's object classes: see compnames.h.
//
// An object class's properties and methods are not part of the library's tables: they are asked
// for the first time an object of the class needs them, appended to the library's item list
// and indexed there. The component may say (0x380000) that a class's tables changed; they are
// then read again, and the rows and indexes read before stay unused at their place, so that no
// range of the list moves and no index goes under anyone who holds it.
#include <map>
#include <memory>
#include <vector>

#include "core/strings.h"
#include "external/compdescribe.h"
#include "external/compnames.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "rows/qlist.h"

namespace {

// The indexes of the object classes of one library, by the object's row.
struct objectNameCache {
    std::map<int32_t, std::unique_ptr<extcompnames>> byRow;
    // Indexes read again replace these, which live on with the library: a caller may still walk
    // them when a component, called back in the middle, says its tables changed.
    std::vector<std::unique_ptr<extcompnames>> replaced;
};

objectNameCache& cacheOf(extcomplib& lib)
{
    if (!lib.objectNames)
        lib.objectNames = new objectNameCache;
    return *static_cast<objectNameCache*>(lib.objectNames);
}

void indexRange(extnameindex& index, extcomplib& lib, int32_t first, int32_t last)
{
    for (int32_t row = first; first && row <= last; ++row) {
        str255 text;
        EXTCOMPgetItemText(lib, row, text, true, false);
        str255 name;
        name.set(text.length() > 1 ? text.chars() + 1 : text.chars(), text.length() > 1 ? text.length() - 1 : 0,
                 text.tag());
        index.add(name, row);
    }
}

bool tablesChanged(extcomplib& lib, int32_t objectId, intptr_t lParam)
{
    EXTCompInfo info;
    ECIinit(info, &lib, nullptr, nullptr, objectId);
    const int32_t answer = EXTCOMPsendMessage(lib, 0, eECOmessObjectChanged, 0, lParam, info);
    ECIfree(info);
    return answer != 0;
}

}  // namespace

extcompnames* EXTCOMPobjectNameTables(extcomplib& lib, int32_t objectId, int32_t objectRow, bool assumeCurrent,
                                      intptr_t lParam)
{
    if (!lib.items || objectRow < 1 || objectRow > lib.items->rowCount())
        return nullptr;
    objectNameCache& cache = cacheOf(lib);
    auto found = cache.byRow.find(objectRow);
    const bool reread = !assumeCurrent && tablesChanged(lib, objectId, lParam);
    if (found != cache.byRow.end() && found->second->list == lib.items && !reread)
        return found->second.get();
    auto names = std::make_unique<extcompnames>();
    names->lib = &lib;
    names->list = lib.items;
    int32_t pFirst = 0, pLast = 0, mFirst = 0, mLast = 0;
    EXTCOMPreadTable(lib, objectId, EXTtableProperties, pFirst, pLast, lParam);
    EXTCOMPreadTable(lib, objectId, EXTtableMethods, mFirst, mLast, lParam);
    if (pFirst) {
        names->properties = std::make_unique<extnameindex>();
        indexRange(*names->properties, lib, pFirst, pLast);
    }
    if (mFirst) {
        names->methods = std::make_unique<extnameindex>();
        indexRange(*names->methods, lib, mFirst, mLast);
    }
    names->firstMethodRow = mFirst;
    names->firstRow = pFirst ? pFirst : mFirst;
    names->lastRow = mFirst ? mLast : pLast;
    names->listRows = lib.items->rowCount();
    extcompnames* made = names.get();
    if (found != cache.byRow.end())
        cache.replaced.push_back(std::move(found->second));
    cache.byRow[objectRow] = std::move(names);
    return made;
}

void EXTCOMPfreeObjectNameTables(extcomplib& lib)
{
    delete static_cast<objectNameCache*>(lib.objectNames);
    lib.objectNames = nullptr;
}
