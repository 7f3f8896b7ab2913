// Variable items: the notation item (kind 26) that stands for one variable: a hash variable
// (100), an event parameter (119), a row (120), class (121), task (125), instance (126) or local
// (127) variable, an entry of the constants group (123, the built-in ones up to 1767, user-defined
// ones from 1768), or a column of a file class (its class number as the kind).
//
// The item holds no pointer into the variable's storage: each call builds the value reference
// again from (context, kind, number), so an item stays safe when the variable's owner goes; the
// context test then fails and the item answers as not usable (empty reads, refused assignments).
#pragma once

#include <cstdint>

#include "calc/valueref.h"
#include "library/classref.h"
#include "notation/item.h"

class objinst;

class variableitem : public notationitem {
public:
    variableitem(const RECREF& ctx, int32_t kind, int16_t number, notationitem* parent, int16_t id,
                 uint32_t* serialOut = nullptr);

    const RECREF& context() const { return ctx_; }
    int32_t variableKind() const { return kind_; }
    int16_t number() const { return number_; }
    // Set on items reached through a reference column: never resolved further.
    void setColumnFlag(bool on) { column_ = on; }
    bool columnFlag() const { return column_ != 0; }
    // Whether the variable's owner (library, instance, method call) is still there.
    bool isUsable() const;
    // The item's group above it, else a new one (made set); null when the context is unusable.
    notationitem* findGroup(bool& made);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    bool getVariableRef(bool checkContext, bool requireImplicitParents, bool rejectSpecial, RECREF& ctx, int32_t& kind,
                        int16_t& number) override;
    bool getObjectRef(void** instance, CLASSREF* cls, bool flag) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool isValid(bool flag) override { return flag; }
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    bool checkUse(const RECREF& ctx, strxxx& message) override;
    bool rebindVariable(const RECREF& newContext) override;

private:
    // The object the variable (target) holds, or the one its object reference names, bound to
    // the variable's holder; null when it holds none.
    objinst* heldObject(const FVALREF& target) const;
    // The table instance of the list or row the variable holds, when it has one.
    void* heldTableInstance(const FVALREF& target) const;
    // The item an event parameter's item reference names, as a reference to follow.
    bool followParameter(FVALREF& target) const;
    int referenceWalk(int m1, int m2, notationparams& params, fldval& result);
    // The rows of callMethod(): each answers the second id for the id it is given, or declines (0).
    struct callState;
    using propertyFn = int (variableitem::*)(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int valueProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int nameProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int constantNameProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int typeProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int paramCountProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int assignProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int canAssignProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int referenceProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int methodLineProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int definitionProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int libraryProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int groupProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int numberProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int bufferColumnProperty(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int objectRefMethod(callState& call, int m1, int m2, notationparams& params, fldval& result);
    int fallback(int m1, int m2, int m3, notationparams& params, fldval& result, const FVALREF& target, bool followed,
                 bool holdsList, objinst* object);

    RECREF ctx_;
    int32_t kind_;
    int16_t number_;
    uint8_t column_ = 0;
};

// A new variable item; without a parent it hangs under its kind's group (NOTvariableGroup).
notationitem* NOTnewVariableItem(const RECREF& ctx, int32_t kind, int16_t number, notationitem* parent, int16_t id);
// The group a variable of the kind hangs under (an implicit plain item with the group id), or a
// new root item without group when the object it belongs under is not there.
notationitem* NOTvariableGroup(const RECREF& ctx, int32_t kind);
// The group id of a variable kind (72, 87, 158, 156, 106, 146, 491; 149 for file columns).
int NOTvariableGroupId(int32_t kind);
// A value reference from a variable item: its context, kind and number, the data file of its
// chain; with follow, resolved to what it finally designates.
void NOTvarItemToRef(notationitem* item, FVALREF& ref, bool follow);
// The class whose definitions hold a variable kind in a context: the context's class, or for a
// file column the file class (through the library's linked library); none when not open.
CLASSREF NOTvariableClass(const RECREF& ctx, int32_t kind);
// Sets the current line of the list a variable holds as assigning `variable.$currentline` sets it
// (the reference followed, the value in place taken for update); false, having set nothing, when
// the variable holds no list in place or its list has a table instance (which answers first).
bool NOTassignCurrentLine(const RECREF& ctx, int32_t kind, int16_t number, fldval& value);
// The list whose current line NOTassignCurrentLine sets, or null when it would set none.
class qlist;
qlist* NOTcurrentLineList(const RECREF& ctx, int32_t kind, int16_t number);
// Whether the context of a variable of the kind is still usable.
bool NOTvariableContextUsable(const RECREF& ctx, int32_t kind);
