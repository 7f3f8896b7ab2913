// external/complibitems: the component libraries in the notation. The root's component libraries
// group (850) has one member per library of the store; a library item (kind 140) answers its name,
// number, file, version, flags and constant texts, its library methods (through the component
// dispatcher, with component id -1), its components group (234, compitems.h) and its object
// classes group (125), whose members are object class items (kind 141): they make new objects of
// their class and list the open ones. The root's object libraries group (319) has the libraries
// that offer objects, as object library items (kind 86).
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
inline constexpr int32_t EXTkindObjLibrary = 86;

class complibitem : public notationitem {
public:
    complibitem(const strxxx& name, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    // The library while the store has it, else null.
    extcomplib* library() const;
    const str80& name() const { return name_; }

private:
    int ownRequest(extcomplib* lib, int m1, int m2, int m3, notationparams& params, fldval& result);
    int constantTextRequest(extcomplib* lib, int m2, int m3, notationparams& params, fldval& result);

    str80 name_;
};

// An object library as the root's object libraries group (319) holds it: its name, number and
// object classes group (125), and the library's own methods by name (NOTobjLibComponentRequest);
// not its components.
class objlibitem : public notationitem {
public:
    objlibitem(const strxxx& name, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    // The library while the store has it and it offers objects, else null.
    extcomplib* library() const;
    const str80& name() const { return name_; }

private:
    str80 name_;
};

class objclassitem : public notationitem {
public:
    // The object at offset n (from 1) of the library's object rows.
    objclassitem(const strxxx& library, int32_t n, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    int32_t offset() const { return offset_; }
    const str80& libraryName() const { return library_; }

private:
    str80 library_;
    int32_t offset_;
};

// A new library item for the library of a name, or object class item for the class at offset n
// of its object rows; without a parent it is made under its default parent.
notationitem* NOTnewCompLibItem(const strxxx& name, notationitem* parent, int16_t id = 0);
notationitem* NOTnewObjClassItem(const strxxx& library, int32_t n, notationitem* parent, int16_t id = 0);
notationitem* NOTnewObjLibItem(const strxxx& name, notationitem* parent, int16_t id = 0);
// The default parents: the root's component libraries group step (850) of a library item and of
// an object library item, and the object classes step (125) of a new object library item.
notationitem* NOTnewCompLibParent();
notationitem* NOTnewObjLibParent();
notationitem* NOTnewObjClassParent(const strxxx& library);
// The library of a name while the store has it, or null.
extcomplib* EXTCOMPlibraryNamed(const strxxx& name);
// The text of the library's constant whose value is the one given, after its third ":"; with a
// prefix, only a constant whose prefixed text begins with it. Empty when none matches.
void EXTCOMPconstantText(extcomplib& lib, int32_t value, const strxxx* prefix, strxxx& out);
// Hands the parameters to the library itself (message 0x330000) and assigns back the ones it
// changed; a list it returns as parameter 255 changes the libraries of a multi-library file.
void EXTCOMPcallLibrary(extcomplib& lib, notationparams& params);

// A new object of the object class on a row of the library's item list, for the running task,
// constructed with the call's parameters: an object value that owns it, or with asReference an
// object reference. False, the result unchanged, when it could not be made or constructed.
bool EXTCOMPnewObject(extcomplib& lib, int32_t row, bool asReference, notationparams& params, fldval& result);
// The list of the open objects of the object class on a row (object references); with parameter 1
// not 0 only those of the running task.
void EXTCOMPopenObjects(extcomplib& lib, int32_t row, notationparams& params, fldval& result);

// One use of a library taken for an object of one of its classes (loading it when needed; false
// when the store has no such library or it cannot be loaded), and given back.
bool EXTCOMPtakeObjectUse(void* library);
void EXTCOMPreleaseObjectUse(void* library);

// The libraries of the group in order: the n-th (from 1), null past the end.
extcomplib* EXTCOMPlibraryAt(int32_t n);
// The root groups 850 (every library) and 319 (NOTobjLibGroupRequest): members by name (40),
// number (41), first (42) and next (47).
bool EXTCOMPlibsGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
bool NOTobjLibGroupRequest(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// The object classes group (125) of a library item or object library item: by name, first and
// next; 0 for what it does not answer.
int EXTCOMPobjectClassesGroup(notationitem& item, extcomplib& lib, int m2, int m3, notationparams& params,
                              fldval& result);
// The notation id of a library method's name under a library item, 0 when it is none; a request
// to such an id (called, described or asked about), handed to the library itself as the
// component -1. False when the id is no library method's.
int EXTCOMPlibraryMemberId(extcomplib* library, const fldval& name);
bool NOTobjLibComponentRequest(extcomplib& lib, int m1, int m2, int m3, notationparams& params, fldval& result);
