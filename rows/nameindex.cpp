// The name index of a record definition: see nameindex.h.
#include "rows/nameindex.h"

#include "core/strings.h"
#include "rows/recdef.h"

// Keeps a reference to the definition, which must outlive this accessor.
RECDEFnameIndex::RECDEFnameIndex(recdef& def) : keyarr(def.nameIndex, RECDEFnameKeyLength, nullptr), def_(def) {}

bool RECDEFnameIndex::find(const strxxx& name, int& number, bool ignoreCase)
{
    number = 0;
    if (name.isEmpty())
        return false;
    setKeyFromText(name.chars(), name.length(), name.tag(), 0);
    // The walk's place is carried in this variable from one search call to the next.
    std::int32_t at = -1;
    while (search(false, at)) {
        int n = numberAt(entryAt(at));
        str255 own;
        RECDEFgetColumnName(def_, n, own);
        // Price_net and PRICE_gross share the image PRICE_, so only the full name decides.
        if (!own.isEmpty() && own.compare(name, ignoreCase) == 0) {
            number = n;
            return true;
        }
    }
    return false;
}

void RECDEFnameIndex::add(const strxxx& name, int number)
{
    if (name.isEmpty())
        return;
    setKeyFromText(name.chars(), name.length(), name.tag(), number);
    insert();
}

void RECDEFnameIndex::remove(const strxxx& name, int number)
{
    if (name.isEmpty())
        return;
    // The number is part of the key, so pass the name and number given to add; other columns
    // sharing the image keep their entries.
    setKeyFromText(name.chars(), name.length(), name.tag(), number);
    removeCurrent();
}
