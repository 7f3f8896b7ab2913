// ide/search/findpos: where a search stands, or where a hit lies, inside the classes of the open
// libraries, and the walk from one class of a search scope to the next.
//
// A position owns its notation item (copies clone it); the property list it points at belongs to
// whoever made it. The scope is the library list of the find window's scope page: each library
// row holds its class list, and the selection flags of both say what is searched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class notationitem;

// Phase flags of a position.
inline constexpr uint8_t FINDphaseClassProps = 1;
inline constexpr uint8_t FINDphaseSpecific = 2;
inline constexpr uint8_t FINDphaseObjects = 4;
inline constexpr uint8_t FINDphaseVariables = 8;
inline constexpr uint8_t FINDphaseFinished = 16;
inline constexpr uint8_t FINDphaseVarNameDone = 32;
inline constexpr uint8_t FINDphaseVarClassDone = 64;
inline constexpr uint8_t FINDphaseVarHasAttr = 128;
// Part flags of a position.
inline constexpr uint8_t FINDpartInitialDone = 1;

// Method group, method and line values with a meaning of their own.
inline constexpr int32_t FINDnone = -1;
inline constexpr int32_t FINDfinished = -2;
inline constexpr int32_t FINDnameEntered = -3;
inline constexpr int32_t FINDfieldGroupBase = 8192;
inline constexpr int32_t FINDmaxLine = 240;
inline constexpr uint32_t FINDvariableLine = 0x80000000u;

// One class row of a library's class list.
struct FINDscopeClass {
    std::string name;
    uint32_t number = 0;
    bool selected = false;
};

// One library row of the scope.
struct FINDscopeLibrary {
    std::string name;
    std::vector<FINDscopeClass> classes;
    void* library = nullptr;
    bool selected = false;
};

using FINDscope = std::vector<FINDscopeLibrary>;

struct FINDPOS {
    void* walkLibrary = nullptr;
    void* classLibrary = nullptr;
    uint32_t classNumber = 0;
    int32_t object = FINDnone;
    uint32_t objectId = 0;
    int32_t methodGroup = FINDnone;
    int32_t method = FINDnone;
    int32_t line = FINDnone;
    uint8_t inMethod = 0;
    uint8_t replaced = 0;
    int16_t propertyIndex = -1;
    const int16_t* propertyList = nullptr;
    uint16_t resumeRow = 0;
    uint32_t classRow = 0;
    notationitem* item = nullptr;
    int32_t itemKind = 0;
    uint8_t phaseFlags = 0;
    uint8_t partFlags = 0;

    FINDPOS() { clear(); }
    ~FINDPOS() { free(); }
    FINDPOS(const FINDPOS& other) { copy(other); }
    FINDPOS& operator=(const FINDPOS& other);

    // Resets every field; the notation item pointer is dropped, not deleted.
    void clear();
    // Deletes the notation item, when there is one.
    void free();
    // Copies every field; the item is cloned. The target's previous item is not deleted.
    void copy(const FINDPOS& other);
    bool isEmpty() const { return classLibrary == nullptr && classNumber == 0; }
    // Clears, then names the class; the walk library is the class's library.
    void setClass(void* library, uint32_t number);
    // Advances to the next class of the scope from libraryRow (1-based, in/out); an empty position
    // when there is none.
    void nextClass(const FINDscope& scope, int& libraryRow, bool allClasses);
    // Continues with the next library: class row 0, then nextClass.
    void nextLibrary(const FINDscope& scope, int& libraryRow, bool allClasses);
    // Opens the place through the registered opener; nothing for an empty position or a position
    // whose library is not open. Answers 0 or the opener's error.
    int open() const;
};

// What opening a place needs of the rest of the design environment: whether a library is open,
// and the editors themselves. Absent members: libraries count as closed.
struct FINDopeners {
    std::function<bool(void* library)> libraryIsOpen;
    // The method editor at a method position: group, method and line (0 when not named).
    std::function<int(const FINDPOS& pos, int32_t group, int32_t method, int32_t line)> openMethod;
    // The property inspector on the position's item or class, at a property id (0 none).
    std::function<int(const FINDPOS& pos, int propertyId)> inspect;
    // The class's own design editor at the position.
    std::function<int(const FINDPOS& pos)> openClassEditor;
    // The kind of a class (0 when it is gone).
    std::function<int(void* library, uint32_t number)> classKind;
};

FINDopeners& FINDgetOpeners();
