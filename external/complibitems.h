// external/complibitems: the component libraries in the notation. The root's component libraries
// group (850) has one member per library of the store; a library item (kind 140) answers its name,
// its library methods (through the component dispatcher, with component id -1) and its object
// classes group (125), whose members are object class items (kind 141).
//
// Items keep only the library's name and the object's row offset: the library is found again on
// every request, so an item of a library that was removed simply answers nothing of its own.
#pragma once

#include <cstdint>

#include "core/strings.h"
#include "notation/item.h"

struct extcomplib;
class fldval;
class notationparams;

inline constexpr int32_t EXTkindCompLibrary = 140;
inline constexpr int32_t EXTkindCompObject = 141;

class extlibitem : public notationitem {
public:
    extlibitem(const strxxx& name, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    // The library while the store has it, else null.
    extcomplib* library() const;
    const str80& name() const { return name_; }

private:
    int memberRequest(extcomplib& lib, int m1, int m2, int m3, notationparams& params, fldval& result);
    int objectsGroup(extcomplib& lib, int m2, int m3, notationparams& params, fldval& result);

    str80 name_;
};

class extobjitem : public notationitem {
public:
    // The object at offset n (from 1) of the library's object rows.
    extobjitem(const strxxx& library, int32_t n, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    int32_t offset() const { return offset_; }

private:
    str80 library_;
    int32_t offset_;
};

// The libraries of the group in order: the n-th (from 1), null past the end.
extcomplib* EXTCOMPlibraryAt(int32_t n);
// The root group 850: members by name (40), number (41), first (42) and next (47).
bool EXTCOMPlibsGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// The notation id of a library method's name under a library item, 0 when it is none.
int EXTCOMPlibraryMemberId(extlibitem& item, const fldval& name);
