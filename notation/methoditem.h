// The item of one stored method of a class (kind 19): a class method (item 0) or a method of one
// field of a window or remote form class. Through it a method is renamed and described, copied
// from another method, read and replaced as text, and its lines are listed, added and removed
// through its line group ($lines), whose members are method line items (methodlineitem.h).
//
// An item names its method either by class (library and number), item and method number, or
// through an owner instance and the owner's method id: the owner resolves that id to the class
// that really holds the method (a superclass, perhaps) each time it is asked, so that an
// inherited or relocated method stays reachable. The owner is not owned by the item, and is
// trusted only while the instance registry says it is alive.
//
// The item holds no class data between requests: every request opens the class format and
// closes it before it returns. A class with its lock flag set (its hidden flag) refuses every
// change and shows neither text nor lines, except of items from 0x6000 on.
#pragma once

#include <cstdint>
#include <string>

#include "library/classref.h"
#include "notation/item.h"

class tqappfile;
class INSTFMT;
class notationparams;
class fldval;

inline constexpr int32_t NOTkindMethod = 19;

class methoditem : public notationitem {
public:
    methoditem(tqappfile* library, int32_t classNumber, int16_t item, int16_t method, void* owner,
               int16_t ownerMethodId, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    tqappfile* library() const { return library_; }
    int32_t classNumber() const { return classNumber_; }
    int16_t itemNumber() const { return item_; }
    int16_t methodNumber() const { return method_; }
    void* owner() const { return owner_; }
    int16_t ownerMethodId() const { return ownerMethodId_; }
    // Set on a method found by number (the group's request 41).
    bool byNumber() const { return byNumber_; }
    void setByNumber(bool on)
    {
        byNumber_ = on;
        setByValue(on);
    }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    // A method found by number is stored as that number, which its group finds again when the
    // path runs; any other by the base.
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

    friend bool NOTrelocateMethod(methoditem& item);
    friend void NOTmethodChanged(methoditem& item);
    friend int NOTmethodLineGroupRequest(methoditem& item, INSTFMT* format, int m2, int m3, notationparams& params,
                                         fldval& result);

private:
    int request(INSTFMT* format, int m1, int m2, int m3, notationparams& params, fldval& result);
    int nameRequest(INSTFMT* format, bool name, int m2, notationparams& params, fldval& result);
    int textRequest(INSTFMT& format, int m2, notationparams& params, fldval& result);
    int flagRequest(INSTFMT& format, int m1, int m2, notationparams& params, fldval& result);
    int copyFrom(INSTFMT& format, notationparams& params, fldval& result);
    int lineGroupChange(int m2, notationparams& params, fldval& result);
    // The method group above the item (153), as an answer.
    void answerGroup(fldval& result);
    notationitem* lineItem(int16_t line, bool byNumber, notationparams& params);
    // The class's lock flag, and whether the item may be changed now.
    bool locked() const;
    bool runsThisMethod(const RECREF& call) const;
    bool changeable(INSTFMT* format) const;

    tqappfile* library_;
    int32_t classNumber_;
    int16_t item_;
    int16_t method_;
    void* owner_;
    uint32_t ownerSerial_ = 0;
    int16_t ownerMethodId_;
    bool byNumber_ = false;
};

// A method item for class reference, item and method number; without a parent it is made under
// the method group (153) of the class, or of the field for an item number other than 0.
notationitem* NOTnewMethodItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t item,
                               int16_t method, notationitem* parent, int16_t id);
// The method group a method item hangs under without a parent: 153 under the field's item for
// an item number other than 0, else under the class item. Null when the class or field is gone.
notationitem* NOTnewMethodParent(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t item);
// Asks a live owner to resolve the item's method id again and keeps the class and item number it
// gives; true when the item number changed. Without a live owner, false.
bool NOTrelocateMethod(methoditem& item);
// The method changed: its class is written back through the class cache, so that the instances of
// the class see the change when they next run the method.
void NOTmethodChanged(methoditem& item);
// The method's line group ($lines, m2 the group's method, m3 what is asked of it): its members by
// number, first, next, count; adding, inserting and removing lines. 1 when answered.
int NOTmethodLineGroupRequest(methoditem& item, INSTFMT* format, int m2, int m3, notationparams& params,
                              fldval& result);
// The method group an owner-made method item hangs under: 153 below a copy of the owner's item.
// Null when the owner is not a live instance (with that serial, when it is not 0).
notationitem* NOTnewOwnerMethodParent(void* owner, uint32_t ownerSerial);
// A method item through an owner instance and the owner's method id; without a parent it is made
// under NOTnewOwnerMethodParent. Null when the owner is not a live instance.
notationitem* NOTnewOwnerMethodItem(const RECREF& ctx, void* owner, int16_t ownerMethodId, int16_t method,
                                    notationitem* parent, int16_t id);
// The running method's error for a text that does not convert to method lines: 25208, with the
// conversion's message at the placeholder of its text.
void NOTreportNotConverted(const std::string& message);

// Where an owner instance's method (its method id there) now stands: the class that defines it
// and the item in that class; false when the owner is gone or the method has no class.
bool NOTownerMethodPlace(void* owner, uint32_t ownerSerial, int ownerMethodId, CLASSREF& cls, int16_t& item);
