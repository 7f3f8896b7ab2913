// The item of one line of a stored class method (kind 81): what $cline gives, and the item above
// a running method's local variables. It names the method by class (library and number), item
// and method number, and the line by its number; through it a method reads the line's number and
// its text, and replaces the text (refused when it does not convert to a method line).
//
// The item holds no class record: every request asks the library again, so an item whose class
// went answers only what needs no class. A line reached through an instance keeps that instance
// (not owned) and the id it knows the method by, and asks it again where the method now lives
// before it reads or replaces the line.
#pragma once

#include <cstdint>

#include "notation/item.h"

class tqappfile;

inline constexpr int32_t NOTkindMethodLine = 81;

class methodlineitem : public notationitem {
public:
    methodlineitem(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line,
                   notationitem* parent, int16_t id, uint32_t* serialOut = nullptr, void* owner = nullptr,
                   int16_t ownerMethodId = 0);

    void* library() const { return library_; }
    int32_t classNumber() const { return classNumber_; }
    int16_t itemNumber() const { return item_; }
    int16_t methodNumber() const { return method_; }
    int16_t lineNumber() const { return line_; }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    // With a live owner: the class and item where the owner now finds the method; true when the
    // item number changed.
    friend bool NOTrelocateMethodLine(methodlineitem& item);

private:
    // The class exists, its record reads and the method number is one a method can have.
    bool usable() const;
    // The class's lock flag is set: the line is neither shown nor replaced.
    bool locked() const;
    // The lines group above the item ($group): its own ancestor, else a new one under the method.
    void answerGroup(fldval& result);
    // Replaces the line by the text of parameter 1 converted to a method line.
    int replaceText(notationparams& params, fldval& result);

    void* library_;
    int32_t classNumber_;
    int16_t item_;
    int16_t method_;
    int16_t line_;
    void* owner_;
    uint32_t ownerSerial_ = 0;
    int16_t ownerMethodId_;
};

bool NOTrelocateMethodLine(methodlineitem& item);

// A method line item for a method of a class and one of its lines, under an optional parent.
notationitem* NOTnewMethodLineItem(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line,
                                   notationitem* parent, int16_t id, void* owner = nullptr, int16_t ownerMethodId = 0);
// The lines group (587) of a method, under the method's item (through the owner and its method
// id when there is an owner); null when the class or owner is gone.
notationitem* NOTnewMethodLineParent(void* library, int32_t classNumber, int16_t item, int16_t method, void* owner,
                                     int16_t ownerMethodId);
// The item of the line that the call a context record names is running; null when the record
// names no running call.
notationitem* NOTrunningMethodLineItem(const RECREF& ctx);
