// The search position: clearing, copying, the walk over a scope and opening a place. See
// findpos.h.
#include "ide/search/findpos.h"

#include "notation/item.h"

namespace {

constexpr int FINDpropValue = 1091;  // the stored value of a column or line

bool opensInInspector(int kind) {
    switch (kind) {
    case 1: case 4: case 6: case 7: case 9: case 10: case 11: case 12: case 32: case 34:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The static is built on the first call and every caller gets the same object, so openers
// registered through this reference are the ones open() uses.
FINDopeners& FINDgetOpeners() {
    static FINDopeners openers;
    return openers;
}

FINDPOS& FINDPOS::operator=(const FINDPOS& other) {
    // Without this test, assigning a position to itself would delete the item that copy() then
    // clones.
    if (this != &other) {
        // The assignment owns what it replaces, unlike copy().
        free();
        copy(other);
    }
    return *this;
}

void FINDPOS::clear() {
    walkLibrary = nullptr;
    classLibrary = nullptr;
    classNumber = 0;
    object = FINDnone;
    objectId = 0;
    methodGroup = FINDnone;
    method = FINDnone;
    line = FINDnone;
    inMethod = 0;
    replaced = 0;
    propertyIndex = -1;
    propertyList = nullptr;
    resumeRow = 0;
    classRow = 0;
    item = nullptr;
    itemKind = 0;
    phaseFlags = 0;
    partFlags = 0;
}

void FINDPOS::free() {
    delete item;
    // Nulling the pointer lets the destructor run after an explicit free() without deleting the
    // item twice.
    item = nullptr;
}

void FINDPOS::copy(const FINDPOS& other) {
    walkLibrary = other.walkLibrary;
    classLibrary = other.classLibrary;
    classNumber = other.classNumber;
    object = other.object;
    objectId = other.objectId;
    methodGroup = other.methodGroup;
    method = other.method;
    line = other.line;
    inMethod = other.inMethod;
    replaced = other.replaced;
    propertyIndex = other.propertyIndex;
    // Both positions now point at the same list, so it must outlive each of them.
    propertyList = other.propertyList;
    resumeRow = other.resumeRow;
    classRow = other.classRow;
    item = other.item != nullptr ? other.item->clone() : nullptr;
    itemKind = other.itemKind;
    phaseFlags = other.phaseFlags;
    partFlags = other.partFlags;
}

void FINDPOS::setClass(void* library, uint32_t number) {
    clear();
    classLibrary = library;
    walkLibrary = library;
    classNumber = number;
}

// The walk starts one past classRow, so a cleared position, with row 0, starts at row 1. With
// classRow 2 in a library of two classes the inner loop finds nothing, and the walk goes on at row
// 1 of the next library.
void FINDPOS::nextClass(const FINDscope& scope, int& libraryRow, bool allClasses) {
    uint32_t row = classRow + 1;
    if (libraryRow < 1)
        libraryRow = 1;
    for (; libraryRow <= int(scope.size()); ++libraryRow, row = 1) {
        const FINDscopeLibrary& lib = scope[size_t(libraryRow - 1)];
        if (!lib.selected)
            continue;
        for (; row <= lib.classes.size(); ++row) {
            const FINDscopeClass& cls = lib.classes[row - 1];
            // allClasses overrides the flag of the class, but not that of its library, tested
            // above.
            if (!cls.selected && !allClasses)
                continue;
            // The start row was read from classRow before the loops, so clearing loses nothing;
            // classRow is set again below for the next call to go on from.
            clear();
            classLibrary = lib.library;
            walkLibrary = lib.library;
            classNumber = cls.number;
            classRow = row;
            return;
        }
    }
    // libraryRow is now past the last library, so another call with it gives an empty position
    // again.
    clear();
}

void FINDPOS::nextLibrary(const FINDscope& scope, int& libraryRow, bool allClasses) {
    classRow = 0;
    ++libraryRow;
    nextClass(scope, libraryRow, allClasses);
}

int FINDPOS::open() const {
    const FINDopeners& o = FINDgetOpeners();
    if (isEmpty() || !o.libraryIsOpen || !o.libraryIsOpen(classLibrary))
        return 0;
    if (inMethod != 0) {
        int32_t group = 0, m = 0, l = 0;
        // In other phases, or with a negative method mark such as FINDfinished, the editor gets 0
        // for all three. A line outside 1 to 240, such as one with the FINDvariableLine bit, which
        // is negative as int32_t, goes as 0 while group and method are kept.
        if ((phaseFlags & FINDphaseVariables) != 0 && method >= 0) {
            group = methodGroup;
            m = method;
            if (line >= 1 && line <= FINDmaxLine)
                l = line;
        }
        return o.openMethod ? o.openMethod(*this, group, m, l) : 0;
    }
    const int kind = o.classKind ? o.classKind(classLibrary, classNumber) : 0;
    if ((phaseFlags & FINDphaseClassProps) != 0) {
        const bool valueCell = (kind == 1 && method == 4) || (kind == 9 && method == 4) ||
                               (kind == 12 && method == 5);
        if (valueCell)
            return o.inspect ? o.inspect(*this, FINDpropValue) : 0;
        return o.openClassEditor ? o.openClassEditor(*this) : 0;
    }
    if (opensInInspector(kind)) {
        int prop = 0;
        if (propertyList != nullptr && propertyIndex >= 0)
            prop = propertyList[propertyIndex];
        return o.inspect ? o.inspect(*this, prop) : 0;
    }
    return o.openClassEditor ? o.openClassEditor(*this) : 0;
}
