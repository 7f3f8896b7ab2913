// The steps of a path that are not notation names: an object named by its own name, a member
// selected by number, a name built from text and embedded calculations, a parameter list passed
// in the middle of a path, and a plain value. Each resolves itself into the object it names,
// writes its own token kind and shows its own text in the path; all have id 0 and the full child
// list.
//
// A computed name holds literal text and calculations; each calculation is held as the byte 1,
// the name quote when the calculation began with it, its calculation tokens, and "]".
#pragma once

#include <cstdint>

#include "notation/childlists.h"
#include "notation/item.h"
#include "values/fldval.h"

class klinktab;
struct fftdesc;
struct FVALREF;
struct RECREF;

// A step that holds a value of its own (a name, the text of a computed name, the tokens of a
// parameter list): copies hold the same value, and two steps are the same when their values
// compare equal and the base finds them the same. Such a step is never valid unresolved.
template <class Step, int32_t Kind>
class heldvaluestep : public notationitem {
public:
    explicit heldvaluestep(const fldval& value, uint32_t* serialOut)
        : notationitem(Kind, nullptr, 0, NOTfullChildList(), serialOut)
    {
        held_.assign(value);
        held_.makeOwnCopy();
    }
    const fldval& held() const { return held_; }
    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new Step(held_, serialOut);
        d->setImplicit(implicit());
        d->setByValue(byValue());
        return d;
    }
    bool isSameItem(const RECREF& ctx, notationitem* other) override
    {
        if (!other || other->kind() != kind())
            return false;
        fldvalbuf a, b;
        a.assign(held_);
        b.assign(static_cast<Step*>(other)->held_);
        return a.compare(b) == 0 && notationitem::isSameItem(ctx, other);
    }
    bool isValid(bool) override { return false; }

protected:
    fldvalbuf held_;
};

class nameitem : public heldvaluestep<nameitem, NOTkindName> {
public:
    explicit nameitem(const fldval& name, uint32_t* serialOut = nullptr) : heldvaluestep(name, serialOut) {}
    const fldval& name() const { return held_; }

    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    notationitem* resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
};

// A member selected by number: the object before it answers member 41 with the number.
class numberitem : public notationitem {
public:
    explicit numberitem(int32_t number, uint32_t* serialOut = nullptr);
    int32_t number() const { return number_; }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    void getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames) override;
    bool isValid(bool flag) override;
    notationitem* resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    int32_t number_;
};

class computednameitem : public heldvaluestep<computednameitem, NOTkindComputedName> {
public:
    explicit computednameitem(const fldval& text, uint32_t* serialOut = nullptr) : heldvaluestep(text, serialOut) {}

    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    void getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames) override;
    notationitem* resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    bool checkUse(const RECREF& ctx, strxxx& message) override;

    // The name the text gives in the context: literal parts as they are, each calculation's value
    // in its place. 0, or the error of a calculation that failed.
    int buildName(const RECREF& ctx, fldval& out);
    // Rewrites the references in its calculations through the link table (remaprefs.cpp); the
    // literal text stays. changed is set when a calculation changed.
    void remapTokens(const RECREF& ctx, klinktab& table, bool& changed);
};

class callitem : public heldvaluestep<callitem, NOTkindCall> {
public:
    // tokens: the parameter list as the calculation tokenizer stores it.
    explicit callitem(const fldval& tokens, uint32_t* serialOut = nullptr) : heldvaluestep(tokens, serialOut) {}

    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    void getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames) override;
    notationitem* resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    bool checkUse(const RECREF& ctx, strxxx& message) override;
    // Runs the call on the item the steps before it resolved to (owner, which it leaves as it is),
    // its answer into answer: what the walk does before the answer becomes the next step.
    void callOn(notationitem* owner, const RECREF& ctx, fldval& answer);
    // The step an answer of a call becomes: the item it refers to (a clone), or a value item.
    static notationitem* stepOfAnswer(fldval& answer);
    // Rewrites the references of the parameter list through the link table (remaprefs.cpp);
    // changed is set when it changed.
    void remapTokens(const RECREF& ctx, klinktab& table, bool& changed);
};

// The path parser's names for the steps it makes of a computed name and of a parameter list.
using indirectitem = computednameitem;
using paramsitem = callitem;

// A plain value: its own copy, or a value held elsewhere reached through a cell the caller keeps
// (every access goes through the cell, so that the item can later take the value over).
class valueitem : public notationitem {
public:
    explicit valueitem(const fldval& value, uint32_t* serialOut = nullptr, bool convert = false);
    valueitem(fldval** cell, uint32_t* serialOut, bool owns);
    ~valueitem() override;

    // Keeps a copy of the name (which then answers method 1) and of the type record.
    void setName(const strxxx& name, const fftdesc* type);
    // Copies the value into result (an own copy when the item owns its value).
    void getValue(fldval& result, bool convert);
    // Moves the value the item owns into result, leaving the item empty (the item is about to
    // go); a value held elsewhere is copied as getValue does.
    void giveValue(fldval& result);
    // An external value the item may own becomes its own copy.
    void takeOver();
    void setKeepObject(bool on) { keepObject_ = on; }
    bool isExternal() const { return external_ != 0; }
    fldval& value() { return **cell_; }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    bool getObjectRef(void** instance, CLASSREF* cls, bool flag) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    void getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames) override;

private:
    friend valueitem* NOTnewValueItemTaking(fldval& value);
    uint8_t external_ = 0;
    uint8_t keepObject_ = 0;
    uint8_t ownsCopy_ = 0;
    fldval** cell_ = nullptr;
    fldval* ownCell_ = nullptr;
    fldvalbuf own_;
    str255* name_ = nullptr;
    fftdesc* type_ = nullptr;
};

valueitem* NOTnewValueItem(const fldval& value);
// A value item that takes over what value owns (value is left empty): an answer passed along a
// path, whose objects must not be copied into one more instance each.
valueitem* NOTnewValueItemTaking(fldval& value);
valueitem* NOTnewValueRefItem(fldval** cell, bool owns);

// Stores a value as an item reference through a field reference (a value that is no item reference
// first becomes one to a new value item holding it; an empty value, which is what an empty item
// reference variable reads as, stays an empty reference). A reference bound to an item: the item (its
// chain resolved first when it is not valid) is sent the assignment of its own value (17, 9);
// true when that answered non-zero. A list cell takes the reference itself, only when its column
// holds item references. Otherwise the reference, followed through reference variables,
// must name a variable of the item reference type, which is assigned.
bool NOTassignItemRef(const RECREF& ctx, FVALREF& target, fldval& value);

// Whether the text is the root's own name (the name of id 60).
bool NOTisRootName(const strxxx& name);
