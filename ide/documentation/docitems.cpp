// ide/documentation/docitems: the documentation's named item. See docitems.h.
#include "ide/documentation/docitems.h"

#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/rootitem.h"
#include "values/fldval.h"

namespace {

// A named item lists no children (an empty zero-terminated list): its page gets no child section.
uint16_t noChildren[] = {0, 0};

// Names are cut to what a str255 holds, since callMethod returns them in one; the same number is
// reported as the length of the name's type.
constexpr int nameLength = 255;

}  // namespace

docnameditem::docnameditem(const std::string& name, const uint16_t* members, const uint16_t* second,
                           notationitem* parent, int16_t id)
    : notationitem(DOCkindNamedItem, parent, id, noChildren), name_(name.substr(0, nameLength)), members_(members),
      second_(second)
{}

// The copy shares the list pointers and also takes over the flags. It is allocated here, so
// whoever receives it must see to its deletion.
notationitem* docnameditem::duplicate(uint32_t*)
{
    auto* copy = new docnameditem(name_, members_, second_, nullptr, id());
    giveFlagsTo(*copy);
    return copy;
}

// The lists are compared by address, not by content: two items with equal lists in different
// arrays are not the same. The id is not compared.
bool docnameditem::isSameItem(const RECREF&, notationitem* other)
{
    const auto* named = other && other->kind() == DOCkindNamedItem ? dynamic_cast<docnameditem*>(other) : nullptr;
    return named && named->name_ == name_ && named->members_ == members_ && named->second_ == second_;
}

int docnameditem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The result gets a duplicate, so the value does not refer to this item itself.
    if (m1 == 0 && m2 == NOTidValue && m3 == 0) {
        result.setItemRef(duplicate(nullptr), true);
        return 1;
    }
    if (m1 == NOTidName && m3 == 0) {
        // With an id other than 0 the name is left to the base class at the end.
        if (m2 == NOTidValue && id() == 0) {
            str255 text(int(name_.size()), name_.data(), STRtagInternal);
            result.setChar(text, 0);
            return 1;
        }
        if (m2 >= NOTidType && m2 <= NOTidLength) {
            NOTtypeConstant(m2, fftChar, 0, nameLength, result);
            return 1;
        }
    }
    if (m1 >= NOTidType && m1 <= NOTidLength && m2 == NOTidValue && m3 == 0) {
        NOTtypeConstant(m1, fftItemRef, DOCkindNamedItem, 0, result);
        return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

docnameditem* DOCnewNamedItem(const std::string& name, const uint16_t* members, const uint16_t* second,
                              notationitem* parent, int16_t id)
{
    return new docnameditem(name, members, second, parent ? parent : NOTnewItem(), id);
}
