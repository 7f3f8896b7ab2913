// Class field items: one member of a class in its stored form, reached by a path through the class: a
// field of a window, remote form or report class, or a line of a search, menu, toolbar, schema or
// query class.
//
// The item kind and the ids a member accepts follow the kind of its class (16 window and remote
// form fields, 17 report fields, 18 search lines, 61 menu lines, 72 toolbar controls, 77 schema
// columns, 83 query columns; any other class kind keeps 16 with the common list). An item keeps
// its member's ident, the number that stays the same when members are renumbered: the first
// column of the member's line row (a search line's ident is its number). The ident is read when
// the item is made, and only while the class exists; a class that is gone gives ident 0, and the
// item is made all the same.
//
// Reading a member never changes its class: a number past the class's lines gives ident 0 (no
// lines are added to find it).
#pragma once

#include <cstdint>
#include <memory>

#include "library/classref.h"
#include "notation/item.h"

class tqappfile;
class APPFMT;
class fldval;
class notationparams;
struct RECREF;

// Item kinds of members.
inline constexpr int32_t NOTkindWindowField = 16;
inline constexpr int32_t NOTkindReportField = 17;
inline constexpr int32_t NOTkindSearchLine = 18;
inline constexpr int32_t NOTkindMenuLine = 61;
inline constexpr int32_t NOTkindToolbarControl = 72;
inline constexpr int32_t NOTkindSchemaColumn = 77;
inline constexpr int32_t NOTkindQueryColumn = 83;

// Window fields from this number on are background objects (rows of the class's second line list).
inline constexpr int NOTfirstBackgroundField = 0x4000;

// Something the item's operations hang on a member item; the item owns it and deletes it with
// itself.
class memberattachment {
public:
    virtual ~memberattachment() = default;
};

class classfielditem : public notationitem {
public:
    classfielditem(tqappfile* library, int32_t number, int classKind, int16_t member, notationitem* parent, int16_t id,
               uint32_t* serialOut = nullptr);
    ~classfielditem() override;

    const CLASSREF& ref() const { return ref_; }
    int classKind() const { return classKind_; }
    int16_t member() const { return member_; }
    void setMember(int16_t member) { member_ = member; }
    int32_t ident() const { return ident_; }
    // Set on members found by number (the group's request 41).
    bool byNumber() const { return flag_ != 0; }
    void setByNumber(bool on) { flag_ = on; }
    memberattachment* attached() const { return attached_.get(); }
    // Hangs an object on the item; an object hung before is deleted.
    void attach(memberattachment* object) { attached_.reset(object); }

    // Same class, member number, ident and flags; the attached object is not copied.
    notationitem* duplicate(uint32_t* serialOut) override;
    // Same kind, class and ident: an item taken before its member was renumbered is the same.
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    // 24 the field's group (window, report and remote form fields), 25 the ident; 4, 5 and 6 the type of an item reference to such an item; the rest the base's.
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    // 18 ($method) below a field of a window or remote form class is the field's first method.
    notationitem* makeChild(const RECREF& ctx, int16_t id) override;
    // A component field takes any name: its component's members are names of the field
    // (componentfields.cpp).
    bool acceptsAnyChild() override;

private:
    // A new item for the same entry (found again by its ident); null when the class is gone.
    notationitem* freshItem(const notationparams& params);
    // 24: the group that holds the field.
    void answerGroup(fldval& result, const notationparams& params);
    // The method item of method 0 of the field's line, for a field of a window or remote form class
    // that is no background object; null otherwise. Without a parent it hangs under the field's
    // methods.
    notationitem* fieldMethod(const RECREF& ctx, notationitem* parent, int16_t id);
    // The field's number when it is such a field (its methods are its line's), else 0.
    int16_t methodsField();

    CLASSREF ref_;
    int classKind_;
    int16_t member_;
    uint8_t flag_ = 0;
    int32_t ident_ = 0;
    std::unique_ptr<memberattachment> attached_;
};

// The item kind and the child list of a member of a class of the kind.
int32_t NOTmemberItemKind(int classKind);
uint16_t* NOTmemberChildList(int classKind);
// The ident of a member as its class holds it now (0 when the class or the member is not there).
int32_t NOTmemberIdent(const CLASSREF& cls, int classKind, int32_t member);

// The member number the item names now: the member is found again by its ident when the one at
// the stored number has another (windows, reports, menus, toolbars, schemas, queries); 0 when it is
// gone. A search line keeps its number, and so does every member while its class is gone. The
// number found is stored in the item. Any other item answers 0.
int16_t NOTrevalidateItem(notationitem* item);

// A member item for a field of a window, remote form or report class, when the field exists
// (null otherwise, and for other class kinds). Without a parent the item is made under the group
// the field belongs to (NOTnewFieldParent).
notationitem* NOTnewFieldItem(const RECREF& ctx, tqappfile* library, int32_t number, int classKind, int16_t field,
                              notationitem* parent, int16_t id);
// The group of fields (151, or 152 for background objects) of a class or of one of its container
// fields: below the container's own item when container is a field's number, else below a new
// class item. Null when no class item can be made.
notationitem* NOTnewFieldParent(const RECREF& ctx, tqappfile* library, int32_t number, int classKind,
                                int16_t container, bool background);

// ---- component fields (componentfields.cpp)
// A field of a window, remote form or report class whose kind is a component field (14, or 75 in
// a report). Its record keeps the component's stored properties by the component's property
// numbers; the item reaches them by id -n for property n, and by the component's member names.

// A request for a component's member on a component field's item: the member's name (or none),
// the id asked for (minus a member's item row when no name is given), the operation (0 read,
// 690 the inspector's read, 9 assign, 9 with 11 and 10 whether it may be assigned, 11 a
// query), the parameters and the result; the property number found and whether it was handled
// come back.
struct NOTcomponentCall {
    const fldval* name = nullptr;
    int id = 0;
    int operation = 0;
    int subOperation = 0;
    notationparams* params = nullptr;
    fldval* result = nullptr;
    int32_t property = 0;
    bool handled = false;
};

// Whether the item is a field item of a window, remote form or report class whose field, found
// again by its ident, is a component field.
bool NOTisComponentField(notationitem* item);
// A stored component property of the item's field: id -n is property n (read into value, or
// assigned from it with m2 9; an empty stored value reads as the integer 0; assigning a
// property the field has not kept yet keeps it from then on); an id of 1 or more is one of the
// field's own properties, which its class's format answers. False when nothing answered (id 0,
// the class or field gone, a property not kept).
bool NOTcomponentPropertyValue(notationitem* item, int id, int m2, int m3, fldval& value);
// The design-time instance of the field's component hung on the item (memberattachment), made
// when it has none: the component library is found and loaded for use by the layer that holds
// components. Without format the class's format is opened for the call; entry is the field's
// number in the given format. Nothing is hung when the library or component is not there.
void NOTensureComponentInstance(notationitem* item, APPFMT* format, int16_t entry);
// A read, assignment or query of a component's property on a component field of a class: true,
// and call.handled, when the name or id is one of the component's properties. Reads give the
// stored value; an assignment stores parameter 1 (refused, answering false, while the class may
// not be changed).
bool NOTcomponentRequest(notationitem* item, NOTcomponentCall& call);
