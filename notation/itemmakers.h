// Items the layers below and beside the notation make for what they hold: a class reference as a
// value step, the variable of a field reference, and the field reference code's question whether
// a path goes on after a reference.
#pragma once

#include <cstdint>

#include "library/classref.h"
#include "notation/stepitems.h"

class fldval;
class notationitem;
class notationparams;
struct RECREF;

// A value step (kind 8) standing for a class: its value is the class's full name (library name,
// separator, class name; empty once the class is gone), and it gives the class when asked for the
// class it stands for. It stands for no object instance.
class classvalueitem : public valueitem {
public:
    explicit classvalueitem(const CLASSREF& cls, uint32_t* serialOut = nullptr);
    const CLASSREF& ref() const { return ref_; }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    bool getObjectRef(void** instance, CLASSREF* cls, bool flag) override;

private:
    CLASSREF ref_;
};

classvalueitem* NOTnewClassValueItem(const CLASSREF& cls);

// The variable item (kind 26) of a field reference's kind and number, under its kind's group; out
// is null for a reference that names no variable (kind 0).
void NOTnewVariableItem(notationitem*& out, const RECREF& ctx, int32_t kind, int16_t number);

// Whether path text goes on after a reference at start (up to stop): it never does, so item and
// the text are left as they are.
bool NOTcontinueAfterRef(notationitem*& item, const RECREF& ctx, int charset, const uint8_t* text, int32_t start,
                         int32_t stop);

// An item made to answer the names that follow another on a path (a class's library, an
// instance's class) answers them as the current item; an answer that is the made item itself
// takes it over, otherwise it is deleted. Null answers nothing (0).
int NOTaskMadeItem(notationitem* own, int m2, int m3, notationparams& params, fldval& result);
