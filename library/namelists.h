// Name lists: the names a class or an instance offers (variables of each kind, lines, the
// methods of a line, inherited ones included), one row per name with where it is defined. The
// method editor, the debugger's variable panes, the notation's type-ahead and the iteration over
// an instance's methods read them.
//
// Columns: 1 the name (character, 256), 2 inherited (1 when from a later level or context than
// the first), 3 the library of the defining class (its stable object id, never an address), 4
// the class number, 5 the kind (a variable kind, 10 for a method of a line, or the line of a
// class method), 6 the number (the variable's column, or the method's index), 7 flags (bit 0 a
// placeholder method, bit 1 a container line, bits 16 to 31 the publication kind), 8 the sort key
// (two hexadecimal digits of a group, eight of a method id), 9 a description (a variable's type).
// A sorted list keeps its rows in name order (the list's case rule) and inserts by binary search.
#pragma once

#include <cstdint>
#include <memory>

#include "core/strings.h"
#include "library/classref.h"

class qlist;
class INSTFMT;
class instlevel;
class appinst;
struct RECREF;

enum : int {
    NAMEcolName = 1,
    NAMEcolInherited,
    NAMEcolLibrary,
    NAMEcolClass,
    NAMEcolKind,
    NAMEcolNumber,
    NAMEcolFlags,
    NAMEcolSortKey,
    NAMEcolDescription,
};
inline constexpr int32_t NAMEflagPlaceholder = 1;
inline constexpr int32_t NAMEflagContainer = 2;
inline constexpr int NAMEkindLineMethod = 10;
inline constexpr int NAMEmaxLevels = 10;
inline constexpr int NAMEmaxLineDepth = 9;

// Where a name is defined.
struct NAMEref {
    tqappfile* library = nullptr;
    int32_t number = 0;
    int32_t kind = 0;
    int32_t index = 0;
};

class namelist {
public:
    explicit namelist(bool ignoreCase = true);
    namelist(const namelist& other);
    ~namelist();
    namelist& operator=(const namelist&) = delete;

    qlist& list() { return *list_; }
    int32_t count() const;
    bool ignoresCase() const { return ignoreCase_; }
    bool sorted = true;

    // The new row (with row given, inserted there); 0 when an inherited name is already listed.
    int32_t insert(const strxxx& name, bool inherited, const NAMEref& ref, int32_t row, int32_t flags);
    int32_t find(const strxxx& name) const;

    void name(int32_t row, strxxx& out) const;
    void setName(int32_t row, const strxxx& name);
    // The reference of a row; its library only while it is open.
    NAMEref reference(int32_t row) const;
    bool inherited(int32_t row) const;
    bool placeholder(int32_t row) const;
    bool container(int32_t row) const;
    int32_t flags(int32_t row) const;
    int publicationKind(int32_t row) const;
    // Column 8 read as hexadecimal from its third character.
    int32_t methodId(int32_t row) const;
    void setSortKey(int32_t row, int group, uint32_t value);
    void setFlags(int32_t row, int32_t flags);
    void setDescription(int32_t row, const strxxx& text);
    void description(int32_t row, strxxx& out) const;
    // Orders the rows by column 8 (stable).
    void sortByKey();
    void deleteRow(int32_t row);

    // Inserts a method row and sets its sort key and publication kind (see namelists.cpp); group
    // -1 sorts by row. The new row, or 0.
    int32_t addMethod(int group, INSTFMT& format, const strxxx& name, bool inherited, const NAMEref& ref, int line,
                      int method, bool repair);

private:
    int compareNames(const strxxx& a, const strxxx& b) const;
    int32_t readLong(int32_t row, int column) const;
    void writeLong(int32_t row, int column, int32_t value);

    std::unique_ptr<qlist> list_;
    bool ignoreCase_;
};

// Flags of INSTlistMethods.
enum : int {
    NAMEnotationOnly = 1,   // only names that begin with "$"
    NAMEnumberUnnamed = 2,  // unnamed methods get their numbers as names
};

// The variables of a kind along a context's chain (121, 125 and 126 up to 10 contexts, others
// only the first). Locals (127) of the method (line, method) of each context: withOrder lists
// only those with a sequence number, in its order; without, only those without one. withTypes
// sets column 9. Null when nothing can be listed.
namelist* INSTlistVariables(const RECREF& ctx, int32_t kind, bool withOrder, bool withTypes, int line = 0,
                            int method = -1);
// The methods of a line along the instance's levels (or, without instance, the class chain of
// the context), at most 10 steps; a name a nearer level gave is not added again.
namelist* INSTlistMethods(appinst* instance, const CLASSREF& cls, int line, int flags);
// The methods of a line of a class and, for a line above 0, the class's own methods not already
// listed.
namelist* INSTlistLineMethods(const CLASSREF& cls, int line);
// The lines of a class in order: named, or numbered when unnamed and asked; containers (flag bit
// 1) are followed by their lines, to a depth of 9.
namelist* INSTlistLines(const CLASSREF& cls, int depth, bool numberUnnamed, bool withContainers);
// The lines, then (withMethods) the class's named methods: a method named like an inherited row
// replaces it.
namelist* INSTlistClassNames(const CLASSREF& cls, bool withMethods, bool numberUnnamed);
// The methods of a component object's method table, as inherited rows of the line.
void INSTlistComponentMethods(namelist& list, const strxxx& component, void* object, int line);
// For a component method row (no library, no class): comment lines naming it (text 25229) and
// its description from the component's method table, into out (stored method lines).
void INSTdescribeComponentMethod(namelist& list, int32_t row, std::string& out, const strxxx& component, void* object);
// Each of the last count rows that is a placeholder method without lines is deleted from the
// class; the list is freed.
void INSTdropEmptyPlaceholders(namelist* list, int32_t count, const CLASSREF& cls);
