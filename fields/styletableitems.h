// fields/styletableitems: the styles of a library's style table in the notation. A style item
// (kind 79) stands for one style of an open library, a member of the library's field styles group
// (123); a style variant item (kind 80) stands for one variant of one style (platforms 1 to 4, and
// the library's own variants from 100), a member of the style's variants group (886).
//
// Items keep only the library, the style number and the variant number: the rows are found again
// on every request, so items stay usable while styles come and go, and answer through the common
// handling once their library closed or their style was deleted. Every change is written back to
// the library's "#STYLES" at once and carried to the open fields that use the style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "notation/item.h"

class tqappfile;
class fldstyletable;
class fldval;
class notationparams;
struct RECREF;

inline constexpr int32_t STYLEkindStyleItem = 79;
inline constexpr int32_t STYLEkindVariantItem = 80;

class styleitem : public notationitem {
public:
    styleitem(tqappfile* library, int32_t number, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

    // The library while it is open, else null.
    tqappfile* library() const;
    tqappfile* heldLibrary() const { return library_; }
    int32_t number() const { return number_; }

private:
    int ownRequest(int m1, int m2, int m3, notationparams& params, fldval& result);
    int variantGroup(int m2, int m3, notationparams& params, fldval& result);

    tqappfile* library_;
    int32_t number_;
};

class stylevariantitem : public notationitem {
public:
    stylevariantitem(tqappfile* library, int32_t number, int16_t variant, notationitem* parent, int16_t id,
                     uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    // Stands for an "object" (takes any child name) only while its style has a component, so that
    // the names of the component's properties can follow.
    bool getObjectRef(void** instance, CLASSREF* cls, bool flag) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

    tqappfile* library() const;
    tqappfile* heldLibrary() const { return library_; }
    int32_t number() const { return number_; }
    int16_t variant() const { return variant_; }

private:
    int attributeRequest(int32_t row, int m1, int m2, notationparams& params, fldval& result);
    int propertyRequest(int32_t row, int m1, int m2, notationparams& params, fldval& result);

    tqappfile* library_;
    int32_t number_;
    int16_t variant_;
};

// The field styles group of a library: a child 123 of a new library item.
notationitem* NOTnewStyleParent(const RECREF& ctx, tqappfile* library);
// The variants group of a style: a child 886 of a new style item (with its default parent).
notationitem* NOTnewStyleVariantParent(const RECREF& ctx, tqappfile* library, int32_t number);
// A style item; without a parent it hangs under the library's field styles group.
notationitem* NOTnewStyleItem(const RECREF& ctx, tqappfile* library, int32_t number, notationitem* parent,
                              int16_t id);
// The nearest ancestor of the item with id 123 (owned false), else a new group for its library
// (owned true).
notationitem* NOTfindStyleParent(styleitem& item, bool& owned);
// A style variant item; without a parent it hangs under the variants group of a new style item.
notationitem* NOTnewStyleVariantItem(const RECREF& ctx, tqappfile* library, int32_t number, int16_t variant,
                                     notationitem* parent, int16_t id);
notationitem* NOTfindStyleVariantParent(stylevariantitem& item, bool& owned);
// A name below a variant item that is one of its style's further properties: m1 0 reads its value
// for the variant, 2 its description, 9 stores parameter 1, 10 and 11 answer whether it can be
// assigned and whether it is there. True when the name is such a property.
bool NOTstyleVariantNameRequest(notationitem* variant, const fldval& name, int m1, notationparams& params,
                                fldval& result);
// Whether a style can take a field's property (property: the property's item under its field's
// item): the field can assign it, and it is one of the style's attributes, or a further property of
// a style that is bound to nothing or to the field's kind (kind gets the field's kind).
bool STYLEcanTakeProperty(fldstyletable& table, int32_t row, notationitem* property, int32_t& kind);
// The property's current value on its field goes into the style for the running platform's
// variant: an attribute into its column (its mask bit set), a further property into the list (the
// style bound to the field's kind). False when the field does not answer or the style refuses it.
bool STYLEtakeProperty(fldstyletable& table, int32_t row, notationitem* property, int32_t kind);
// The style loses its binding and further properties; the table is written and the fields using
// the style are told. False when it was bound to nothing.
bool STYLEclearComponent(tqappfile& library, fldstyletable& table, int32_t row);
// The id of the style's further property of that notation name ("$" and case do not count), or 0.
int16_t STYLEfindComponentPropertyByName(fldstyletable& table, int32_t row, const std::string& name);
// The ids the property inspector shows for a style item or a style variant item (those of
// fldstyletable::propertyIds for the item's style); empty for other items, a closed library or a
// style that is gone.
std::vector<int16_t> STYLEpropertyIdsOfItem(notationitem* item);
// The field styles group (123) of a library: the members 40 to 49. True when it answered.
bool STYLEgroupRequest(tqappfile* library, int m2, int m3, notationparams& params, fldval& result);
