// Path text into item chains: the top item every path starts from, the search for a child by
// name, and the evaluation of "$" path text into a chain of items.
//
// Text is scanned component by component (a component ends at the separator, at "(", at a
// terminator or at the end); each becomes one item under the item before it: a member found by
// id, a name held for run time, a member number, a computed name ("[" calculations "]"), or a
// parameter list. Once an item of the chain cannot be used before run time (a name, number,
// computed name or parameter list), the components after it are only recorded. The answer also
// tells the calculation tokenizer whether the text is a path at all: error 835 means it is not,
// and the tokenizer then reads the text as something else.
#pragma once

#include <cstdint>

#include "notation/item.h"

class strxxx;
class fldval;
struct RECREF;

// The top item (kind 1, id 60): the hidden start of a path, with the root's own child list.
class topitem : public notationitem {
public:
    explicit topitem(uint32_t* serialOut = nullptr);
    notationitem* duplicate(uint32_t* serialOut) override;
};

// A new top item: the one the layers above make when they registered one (it answers the root
// groups), else the notation's own.
notationitem* NOTnewTopItem();

// Whether a name (internal set, case ignored; as a text or as a value) is the name of id 60; the
// root id (13 or 57) a name stands for, else 0.
bool NOTisTopName(const strxxx& name);
bool NOTvalueIsTopName(const fldval& name);
int NOTrootIdOfName(const strxxx& name);

// Looks a name up below *current. A "$" name (unquoted) is searched among the ids the item
// accepts; then, with searchGroups, among the members of the item's search groups (a group that
// holds it stays in the chain as an implicit step); a plain or quoted name is asked of the item
// with its member-by-name request (40), whose answer replaces the whole chain (current then
// points at the answer). The child found, made under current, or null.
notationitem* NOTfindChildByName(notationitem*& current, const RECREF& ctx, const fldval& name, bool quoted,
                                 bool searchGroups);

// The item of a file class column named as the calculations name it (Qty, or Stock.Qty): an own
// item, or null when the name names none. The root's variable groups hold no file columns.
notationitem* NOTfileColumnItem(const RECREF& ctx, const unsigned char* text, int32_t length);

// What the item's request id (40 member by name, 41 member by number) answers with the parameter:
// an own copy of the member, or null when it answers none or an empty item.
notationitem* NOTaskMember(notationitem* item, const RECREF& ctx, int id, fldval& parameter);

// The process-wide switch that adds the class groups of a library to the search groups, for the
// time of one evaluation; answers the previous state.
bool NOTsetExtendedSearch(bool on);

// Evaluates path text from start up to stop (in: the end; out: where scanning stopped) below an
// optional start item. On success result is the last item of the chain (the chain owns the start
// item); on error result is null, the items made are deleted (never the start item) and the
// error's span is set. charset is the text's tag (1 internal, 2 OS, 3 neutral). Terminators end
// the text; with byte 31 among them two full stops in a row do too. With requireDollar and no
// start item, a one-component text that does not begin with "$" is not a path (835).
int NOTevaluateText(notationitem* start, notationitem*& result, const RECREF& ctx, int charset, const uint8_t* text,
                    int32_t startPos, int32_t& stop, const strxxx* terminators, int32_t& errorStart, int32_t& errorEnd,
                    bool requireDollar);
