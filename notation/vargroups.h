// Variable groups and variable definition items.
//
// Every group of variables answers the same methods (find by name 40, by number 41, first 42,
// next 47, add 44 to 46, delete 49) whether it holds running variables (members are variable
// items) or a class's, library's or method's definitions (members are definition items, kind 29).
// A definition item reads and changes one column of the record definition that holds a variable
// kind's names, types, descriptions and flags; each change writes the definition back to its
// owner and passes the class's change check first (error 1551 for a read-only class).
#pragma once

#include <cstdint>

#include "calc/valueref.h"
#include "notation/item.h"

class recdef;

inline constexpr int NOTmaxVariableColumn = 400;

class variabledefitem : public notationitem {
public:
    variabledefitem(const RECREF& ctx, int32_t kind, int16_t number, int16_t method, int16_t line, notationitem* parent,
                    int16_t id, uint32_t* serialOut = nullptr);

    const RECREF& context() const { return ctx_; }
    int32_t variableKind() const { return kind_; }
    int16_t number() const { return number_; }
    // The nearest group above, else a new one (made set) while the context is usable; null.
    notationitem* groupItem(bool& made);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    int read(int m1, int m2, recdef& def, notationparams& params, fldval& result);
    int assign(int m1, recdef& def, notationparams& params, bool& changed);
    int assignFrom(recdef& def, fldval& value);
    bool mayChange() const;

    RECREF ctx_;
    int32_t kind_;
    int16_t number_;
    int16_t method_;
    int16_t line_;
};

notationitem* NOTnewVarDefItem(const RECREF& ctx, int32_t kind, int16_t number, int16_t method, int16_t line,
                               notationitem* parent, int16_t id);
// The group item of definitions of a kind (a plain item with the kind's group id under the
// class, method line or root it belongs to).
notationitem* NOTvarDefGroupItem(const RECREF& ctx, int32_t kind, int16_t method, int16_t line);
// The group id of definitions of a kind.
int NOTvarDefGroupId(int32_t kind);

// The record definition of a kind: with definition, the class's (or method's) own, owned by the
// caller; without it the running variables' (not owned), falling back to the class's for kinds
// 120, 125 and 126. Null when there is none.
recdef* NOTgetVarDefinition(const RECREF& ctx, int32_t kind, int16_t method, int16_t line, bool definition,
                            bool& owned);
// Writes a changed definition back to its owner: 0 or the error.
int NOTputVarDefinition(const RECREF& ctx, int32_t kind, int16_t method, int16_t line, bool definition, recdef& def);

// The group methods of a variable group (see above): first id the group's id, second id the
// method. Answers 1.
int NOTvarGroupCall(notationitem* caller, const RECREF& ctx, int32_t kind, int16_t method, int16_t line,
                    bool definition, int m1, int m2, int m3, notationparams& params, fldval& result);
// The variable number a kind-100 name stands for by the "#" rule ("#n", "#nF", "#nDk"); 0 when
// it does not.
int NOThashVariableByName(const strxxx& name);
