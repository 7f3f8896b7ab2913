// The walk through one class: every searchable text of the class image in a fixed order, each
// with the position fields that name it, and what a replacement must satisfy there. See
// searchengine.h.
//
// A single step resumes after the text its position names (or at it, when the step is to replace
// the hit just found): texts are compared by their place in the walk, so a text that has gone
// since the last step is simply passed.
#include <algorithm>
#include <array>
#include <cctype>

#include "ide/search/findresults.h"
#include "ide/search/searchengine.h"

namespace {

constexpr int FARpropValue = 1091;
constexpr int FARtypeObject = 37;
constexpr int FARtypeItemRef = 29;
constexpr int FARtypeObjectRef = 36;
constexpr int FARmaxMethods = 500;
constexpr int FARfirstWindowObject = 16385;
constexpr char FARcharFive = 5;
constexpr size_t FARtrailingSkip = 9;

// The kind of text a slot holds, which decides how checkReplacement judges a new text. Property,
// VarName and Line have rules of their own; the others share the default branch.
enum class Cell { Property, Row, ValueRef, VarName, VarClass, VarInitial, VarDesc, MethodName, MethodText, Line };

using Ord = std::array<int64_t, 5>;

// One searchable text of the loaded class. text and definition point into the image's own strings
// and vectors, so those vectors must not grow or shrink while slots exist; an accepted replacement
// is written through text straight into the image.
struct Slot {
    Cell cell;
    std::string* text;
    Ord ord;
    FINDPOS key;  // the place fields only
    int16_t propertyId = 0;
    int index = 0;  // row, object or reference index for the store's checks
    int part = 0;
    std::vector<FARvariable>* definition = nullptr;
};

// The phase flags pile up as the walk advances, so the furthest one is tested first: a position
// with the ClassProps, Specific and Objects flags set is in phase 3, not 1.
int phaseOf(uint8_t flags) {
    if ((flags & FINDphaseFinished) != 0)
        return 5;
    if ((flags & FINDphaseVariables) != 0)
        return 4;
    if ((flags & FINDphaseObjects) != 0)
        return 3;
    if ((flags & FINDphaseSpecific) != 0)
        return 2;
    return (flags & FINDphaseClassProps) != 0 ? 1 : 0;
}

// Reads back what variablePartFlags sets: 1 is the name, 2 the class name, 3 the initial value, 4
// the description.
int variablePartOf(const FINDPOS& p) {
    if ((p.partFlags & FINDpartInitialDone) != 0)
        return 4;
    if ((p.phaseFlags & FINDphaseVarClassDone) != 0)
        return 3;
    return (p.phaseFlags & FINDphaseVarNameDone) != 0 ? 2 : 1;
}

// Must give the same order in which classVariables adds the groups, or a resumed step would skip
// or repeat variables.
int groupOrder(int code) { return code == 125 ? 0 : code == 121 ? 1 : 2; }

// The place of a position in the walk; texts come in rising order.
Ord ordOf(const FINDPOS& p) {
    const int phase = phaseOf(p.phaseFlags);
    switch (phase) {
    case 0: return {0, p.propertyIndex, 0, 0, 0};
    case 1: return {1, p.object, p.method, 0, 0};
    // Ids from FARfirstWindowObject up sort first, matching build, which adds the window's objects
    // before the class's other objects.
    case 2: return {2, p.objectId >= uint32_t(FARfirstWindowObject) ? 0 : 1, p.object, p.propertyIndex, 0};
    case 3: return {3, groupOrder(p.method), p.object, variablePartOf(p), 0};
    case 4: {
        int64_t line = 0;
        if ((uint32_t(p.line) & FINDvariableLine) != 0) {
            const int v = p.line & 0xFFFF;
            line = v == 0 ? (int64_t(1) << 28) : int64_t(v) * 8 + variablePartOf(p);
        } else if (p.line >= 1) {
            line = (int64_t(1) << 29) + p.line;
        }
        return {4, p.methodGroup, p.method, line, 0};
    }
    // A finished position sorts after every slot.
    default: return {5, 0, 0, 0, 0};
    }
}

// The flags are cumulative: part 3 sets both the name and the class flag, even for a variable
// whose class name is not searched.
void variablePartFlags(FINDPOS& k, int part) {
    if (part >= 2)
        k.phaseFlags |= FINDphaseVarNameDone;
    if (part >= 3)
        k.phaseFlags |= FINDphaseVarClassDone;
    if (part >= 4)
        k.partFlags |= FINDpartInitialDone;
}

bool objectType(int type) { return type == FARtypeObject || type == FARtypeItemRef || type == FARtypeObjectRef; }

// Lists the texts of one class image before any is examined. The order of the add calls is the
// order of the walk and has to agree with ordOf, because FARsearchClass resumes by comparing
// places, not by remembering a slot number.
struct Walker {
    FARclassImage& img;
    std::vector<Slot> slots;
    // Held to one method (and perhaps some of its lines): nothing else of the class is a cell.
    const FARmethodScope* only = nullptr;

    void add(Cell c, std::string* text, const FINDPOS& key, int16_t prop = 0, int index = 0, int part = 0,
             std::vector<FARvariable>* def = nullptr) {
        // The initializers follow the member order of Slot, so a new member there has to be
        // matched here. The place is computed once from the key, and later comparisons use only
        // that.
        Slot s{c, text, ordOf(key), FINDPOS(), prop, index, part, def};
        s.key.copy(key);
        slots.push_back(std::move(s));
    }

    void properties(std::vector<FARproperty>& props, FINDPOS k) {
        for (size_t i = 0; i < props.size(); ++i) {
            FARproperty& p = props[i];
            // A value property counts only when it holds characters. Skipped properties still use
            // up their index, so propertyIndex is the place in the whole list.
            if (!p.searchable || (p.id == FARpropValue && !p.character))
                continue;
            k.propertyIndex = int16_t(i);
            add(Cell::Property, &p.value, k, p.id, int(i));
        }
    }

    void rows() {
        const int kind = img.kind;
        // Number of text parts per row for the kind. Except for kind 4, the last part is the row's
        // value and is left out unless it is character data: a kind 12 row with another value
        // offers parts 1 to 4 of 5.
        const int parts = kind == 4 ? 2 : kind == 12 ? 5 : 4;
        for (size_t r = 0; r < img.rows.size(); ++r) {
            FARrow& row = img.rows[r];
            for (int part = 1; part <= parts; ++part) {
                // In kinds 1 and 9 part 2 is searched only for rows of an object type; kind 1
                // accepts FARtypeObject alone, kind 9 any of the three types objectType knows.
                if ((kind == 1 || kind == 9) && part == 2 && !(kind == 1 ? row.type == FARtypeObject : objectType(row.type)))
                    continue;
                if (part == parts && kind != 4 && !row.valueIsCharacter)
                    continue;
                FINDPOS k;
                k.phaseFlags = FINDphaseClassProps;
                k.object = int32_t(r + 1);
                k.method = part;
                add(Cell::Row, &row.parts[part - 1], k, 0, int(r), part);
            }
        }
    }

    void valueRefs() {
        // At most the first ten references are searched. Their number in object starts at 0, while
        // rows and objects count from 1.
        for (size_t i = 0; i < img.valueRefs.size() && i < 10; ++i) {
            FINDPOS k;
            k.phaseFlags = FINDphaseClassProps;
            k.object = int32_t(i);
            k.method = 1;
            add(Cell::ValueRef, &img.valueRefs[i], k, 0, int(i), 1);
        }
    }

    void objects(std::vector<FARobject>& list, bool window) {
        for (size_t i = 0; i < list.size(); ++i) {
            FINDPOS k;
            k.phaseFlags = FINDphaseClassProps | FINDphaseSpecific;
            k.object = int32_t(i + 1);
            // A window object's id is lifted into the window range when it is below it, so ordOf
            // can tell the two lists apart: id 3 becomes 16388, while 16390 stays as it is.
            k.objectId = list[i].id + (window && list[i].id < uint32_t(FARfirstWindowObject) ? FARfirstWindowObject : 0);
            properties(list[i].properties, k);
        }
    }

    // Adds the parts of one variable, used for class variables and method variables alike. Part
    // numbers are fixed: a variable that is not of an object type has parts 1, 3 and 4. Each part
    // starts from a new copy of k because the part flags add up.
    void variable(std::vector<FARvariable>& def, size_t i, FINDPOS k) {
        FARvariable& v = def[i];
        if (v.hasAttribute)
            k.phaseFlags |= FINDphaseVarHasAttr;
        const int32_t index = int32_t(i);
        FINDPOS p;
        p.copy(k);
        add(Cell::VarName, &v.name, p, 0, index, 1, &def);
        if (objectType(v.type)) {
            p.copy(k);
            variablePartFlags(p, 2);
            add(Cell::VarClass, &v.className, p, 0, index, 2, &def);
        }
        p.copy(k);
        variablePartFlags(p, 3);
        add(Cell::VarInitial, &v.initial, p, 0, index, 3, &def);
        p.copy(k);
        variablePartFlags(p, 4);
        add(Cell::VarDesc, &v.description, p, 0, index, 4, &def);
    }

    void classVariables() {
        std::vector<FARvariableGroup*> order;
        // Groups are taken by code, not in image order, to match groupOrder. Code 125 is searched
        // only in kinds 6 and 32, and groups with a code outside these three are left out.
        for (int code : {125, 121, 126})
            for (FARvariableGroup& g : img.variableGroups)
                if (g.code == code && (code != 125 || img.kind == 6 || img.kind == 32))
                    order.push_back(&g);
        for (FARvariableGroup* g : order)
            for (size_t i = 0; i < g->variables.size(); ++i) {
                FINDPOS k;
                k.phaseFlags = FINDphaseClassProps | FINDphaseSpecific | FINDphaseObjects;
                k.inMethod = 1;
                k.method = g->code;
                k.object = int32_t(i + 1);
                variable(g->variables, i, k);
            }
    }

    void method(FARmethod& m, int32_t group, int32_t number) {
        FINDPOS k;
        k.phaseFlags = FINDphaseClassProps | FINDphaseSpecific | FINDphaseObjects | FINDphaseVariables;
        k.inMethod = 1;
        k.methodGroup = group;
        k.method = number;
        k.line = FINDnone;
        // With a method scope only code lines become slots: the method's name, variables and own
        // text are left out. Line numbers start at 1, and the loop bound keeps l + 1 within the
        // bitset.
        if (only) {
            for (size_t l = 0; l < m.lines.size() && l < size_t(FINDmaxLine); ++l) {
                if (only->linesOnly && !only->lines[l + 1])
                    continue;
                FINDPOS p;
                p.copy(k);
                p.line = int32_t(l + 1);
                add(Cell::Line, &m.lines[l], p);
            }
            return;
        }
        add(Cell::MethodName, &m.name, k);
        for (size_t i = 0; i < m.variables.size(); ++i) {
            FINDPOS v;
            v.copy(k);
            // Variables are numbered from 1 here, since FINDvariableLine with number 0 stands for
            // the method's own text.
            v.line = int32_t(FINDvariableLine | uint32_t(i + 1));
            variable(m.variables, i, v);
        }
        FINDPOS own;
        own.copy(k);
        own.line = int32_t(FINDvariableLine);
        add(Cell::MethodText, &m.ownText, own);
        for (size_t l = 0; l < m.lines.size() && l < size_t(FINDmaxLine); ++l) {
            FINDPOS p;
            p.copy(k);
            p.line = int32_t(l + 1);
            add(Cell::Line, &m.lines[l], p);
        }
    }

    void methods() {
        int own = 0, field = 0;
        for (FARmethodGroup& g : img.methodGroups) {
            // Own groups and field groups are counted separately, the second field group being
            // FINDfieldGroupBase + 1. Counting happens before the scope test, so a method gets the
            // same position with or without a scope.
            const int32_t number = g.fieldGroup ? FINDfieldGroupBase + field++ : own++;
            // The scope names a method by its number, but the position stores its index in the
            // group; the two need not be equal.
            for (size_t m = 0; m < g.methods.size() && m < size_t(FARmaxMethods); ++m)
                if (!only || (g.item == only->item && g.methods[m].number == only->method))
                    method(g.methods[m], number, int32_t(m));
        }
    }

    // Adds the texts phase by phase. Kinds 1, 4, 9 and 12 end after their rows and kind 34 after
    // its properties; the remaining kinds go on to class variables and methods.
    void build() {
        if (only) {
            methods();
            return;
        }
        properties(img.properties, FINDPOS());
        switch (img.kind) {
        case 1: case 4: case 9: case 12: rows(); return;
        case 34: return;
        case 2: case 33: objects(img.windowObjects, true); objects(img.objects, false); break;
        case 3: valueRefs(); objects(img.objects, false); break;
        case 5: case 8: objects(img.objects, false); break;
        default: break;
        }
        classVariables();
        methods();
    }
};

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Compares byte by byte, so names of different length differ at once and case folding covers
// single bytes only.
bool sameName(const std::string& a, const std::string& b, bool ignoreCase) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (ignoreCase ? std::toupper(x) != std::toupper(y) : x != y)
            return false;
    }
    return true;
}

// Checks a replaced text for its place; 0 when it may be stored (the stored form in out).
int checkReplacement(FARsettings& s, FARclassStore& store, const FINDPOS& pos, FARclassImage& img, const Slot& slot,
                     const std::string& replaced, std::string& out) {
    // Only the code line branch changes this; everywhere else the accepted text is stored just as
    // it was replaced.
    out = replaced;
    // The branches test the lock at different points, which decides the error reported: a property
    // that may not be replaced gives FARerrProperty even in a locked class, while a variable name
    // gives FARerrLocked first.
    const bool locked = store.isLocked(pos.classLibrary, pos.classNumber);
    switch (slot.cell) {
    case Cell::Property:
        if (slot.propertyId == FARpropNoReplace1 || slot.propertyId == FARpropNoReplace2)
            return FARerrProperty;
        if (locked)
            return FARerrLocked;
        return store.acceptsText(img, phaseOf(slot.key.phaseFlags), slot.index, slot.propertyId, replaced) ? 0 : FARerrRefused;
    case Cell::VarName: {
        if (locked)
            return FARerrLocked;
        if (replaced.empty() || replaced[0] == '#')
            return FARerrRefused;
        const bool ic = store.namesIgnoreCase(pos.classLibrary);
        // The variable's own entry is skipped, so changing only the case of a name, such as total
        // to Total, does not clash with itself.
        for (size_t i = 0; i < slot.definition->size(); ++i)
            if (int(i) != slot.index && sameName((*slot.definition)[i].name, replaced, ic))
                return FARerrRefused;
        return 0;
    }
    case Cell::Line: {
        std::string body = replaced, tail;
        // Only the text before the first FARcharFive byte is parsed. The tail is everything from
        // that byte on, and it is put back unparsed.
        const size_t five = replaced.find(FARcharFive);
        if (five != std::string::npos) {
            body = replaced.substr(0, five);
            tail = replaced.substr(five, FARtrailingSkip);
            if (five + FARtrailingSkip < replaced.size())
                tail += replaced.substr(five + FARtrailingSkip);
        }
        std::string printed;
        // The line must parse and print back as the same text, trailing blanks aside; a
        // replacement that the parser would render differently is refused. What gets stored is the
        // printed form plus the tail.
        if (!store.parseLine(img, pos, body, printed) || trimRight(printed) != trimRight(body))
            return FARerrRefused;
        if (locked)
            return FARerrLocked;
        out = printed + tail;
        return 0;
    }
    default:
        if (locked)
            return FARerrLocked;
        return store.acceptsText(img, phaseOf(slot.key.phaseFlags), slot.index, slot.part, replaced) ? 0 : FARerrRefused;
    }
    (void)s;
}

// Examines one text: 1 nothing here, 0 a hit, 3 interrupted, or a refusal.
int examine(FARsettings& s, FARclassStore& store, FINDPOS& pos, FARclassImage& img, Slot& slot) {
    int len = 0;
    // A find returns 0 both for a miss and for an interruption, and the stop bit tells them apart.
    // A batch step's miss sets that bit too, so with the batch bit on it is read as a plain miss.
    if (FARfindInValue(s, *slot.text, 0, len) == 0)
        return (s.state & FARstateStop) != 0 && (s.state & FARstateBatch) == 0 ? FARresultInterrupted : FARresultGoOn;
    if (!s.replaceMode)
        return FARresultHit;
    std::string replaced = *slot.text;
    // FARreplaceInValue sets classChanged although it works on a copy here. Restoring the flag
    // keeps a refused text from causing a write, while changes accepted earlier in the class still
    // count.
    const bool changedBefore = s.classChanged;
    FARreplaceInValue(s, replaced);
    s.classChanged = changedBefore;
    std::string stored;
    const int err = checkReplacement(s, store, pos, img, slot, replaced, stored);
    if (err != 0)
        return err;
    *slot.text = stored;
    s.classChanged = true;
    return FARresultHit;
}

// Moves the position to a text without touching its library and class. replaced is cleared so that
// a mark from the previous hit does not carry over; FARrecordHit sets it again.
void placeAt(FINDPOS& pos, const FINDPOS& key) {
    pos.object = key.object;
    pos.objectId = key.objectId;
    pos.methodGroup = key.methodGroup;
    pos.method = key.method;
    pos.line = key.line;
    pos.inMethod = key.inMethod;
    pos.replaced = 0;
    pos.propertyIndex = key.propertyIndex;
    pos.phaseFlags = key.phaseFlags;
    pos.partFlags = key.partFlags;
}

// Writes a changed class back; a failed write is an error line of the class.
int commit(FARsettings& s, FARclassStore& store, FINDPOS& pos, const FARclassImage& img) {
    if (!s.classChanged)
        return 0;
    // Cleared before the write, so a failed store is not tried again for the same change.
    s.classChanged = false;
    const int err = store.store(pos.classLibrary, pos.classNumber, img);
    if (err == 0)
        return 0;
    const std::string line = FARtext(FARtextErrorLine) + " " + FARtext(err);
    FARaddResultText(&line, nullptr, FARiconError);
    ++s.errorCount;
    return err;
}

}  // namespace

// Loads the image and builds the slots anew on each call; between calls only the position and the
// settings carry the state. All replacements of one call are made in this image and written
// together at the end.
int FARsearchClass(FARsettings& s, FARclassStore& store, FINDPOS& pos) {
    s.classChanged = false;
    if ((pos.phaseFlags & FINDphaseFinished) != 0)
        return FARresultGoOn;
    FARclassImage img;
    if (const int err = store.load(pos.classLibrary, pos.classNumber, img); err != 0) {
        // A class that cannot be loaded is marked finished, so another call with this position
        // returns at once instead of failing again.
        pos.phaseFlags |= FINDphaseFinished;
        return err;
    }
    Walker w{img, {}};
    const FARmethodScope& scope = s.methodScope;
    if (scope.on)
        w.only = &scope;
    // Held to a method, another class has nothing to search.
    if (!scope.on || (scope.library == pos.classLibrary && scope.classNumber == pos.classNumber))
        w.build();
    const bool fresh = pos.phaseFlags == 0 && pos.propertyIndex < 0;
    // Taken before the loop, because placeAt overwrites the position with each text examined.
    const Ord from = ordOf(pos);
    int result = FARresultGoOn;
    for (Slot& slot : w.slots) {
        // A first step includes the text the position names; later steps begin strictly after it.
        // From property 4 a first step starts at 4, or at the next text if 4 has gone, and a later
        // step starts at 5.
        if (!fresh && (s.firstStep ? slot.ord < from : slot.ord <= from))
            continue;
        s.firstStep = false;
        // The position has to be set before the text is examined, since the line parser receives
        // it and FARrecordHit puts it into the results.
        placeAt(pos, slot.key);
        result = examine(s, store, pos, img, slot);
        if (result == FARresultInterrupted)
            break;
        const std::string* lineText = slot.cell == Cell::Line ? slot.text : nullptr;
        // FARrecordHit turns a recorded hit or refusal back into FARresultGoOn unless this is a
        // single step, so a find all or replace all carries on here. The code line's text is
        // passed along only for a refusal.
        if (FARrecordHit(s, result, pos, *slot.text, result == FARresultHit ? nullptr : lineText))
            break;
    }
    // Still going on after the last slot means the class is done, also when it had no slots. The
    // finished flag makes the next call for this position return without loading.
    if (result == FARresultGoOn) {
        placeAt(pos, FINDPOS());
        pos.phaseFlags = uint8_t(FINDphaseClassProps | FINDphaseSpecific | FINDphaseObjects | FINDphaseVariables |
                                 FINDphaseFinished);
        pos.methodGroup = FINDfinished;
        pos.method = FINDfinished;
        pos.line = FINDfinished;
    }
    // Runs after an early break as well, so replacements made before a single step stopped or an
    // interruption came are still written. Outside single steps a failed write shows only as an
    // error line and in errorCount, not in the return value.
    const int err = commit(s, store, pos, img);
    if (err != 0 && s.singleStep)
        return err;
    return result;
}
