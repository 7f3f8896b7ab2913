// The registration of what calculations ask of the layers above them, and the notation as
// calculations call it: see services.h.
#include "calc/services.h"

#include "calc/errnums.h"
#include "core/strings.h"

namespace {

// Never destroyed and never moved: parts are read through references kept for the program's life.
CALCservices& table()
{
    // Made on first use, so a call during static initialisation finds a table too; until
    // registration its members are empty.
    static CALCservices* s = new CALCservices;
    return *s;
}

const CALCnotationServices& nt() { return table().notation; }

}  // namespace

// Replaces the whole table, not just the filled members: whatever s leaves empty becomes empty
// here, even if an earlier call had set it. The table keeps its address, so references handed out
// before see the new members.
void CALCsetServices(CALCservices s) { table() = std::move(s); }
const CALCservices& CALCserviceTable() { return table(); }

// ---- the notation, or the answers of a program without it --------------------------------------

void CALCnotation::destroy(notationitem* item)
{
    // Calling an empty std::function throws std::bad_function_call, which is why the forwarding
    // methods test the member before they call it.
    if (nt().destroy)
        nt().destroy(item);
}

notationitem* CALCnotation::clone(notationitem* item, int flags)
{
    return nt().clone ? nt().clone(item, flags) : nullptr;
}

bool CALCnotation::getRef(notationitem* item, bool f1, bool f2, bool f3, RECREF& ctx, int32_t& kind, int16_t& number,
                          bool& plain)
{
    if (nt().getRef)
        return nt().getRef(item, f1, f2, f3, ctx, kind, number, plain);
    // Only plain is set here; ctx, kind and number keep what the caller put in them, so they mean
    // nothing after false.
    plain = false;
    return false;
}

bool CALCnotation::isEmpty(notationitem* item) { return nt().isEmpty ? nt().isEmpty(item) : true; }

bool CALCnotation::equals(notationitem* a, notationitem* b, const RECREF& ctx)
{
    // Without the member only identity counts: two separate items differ whatever they hold, and
    // two null pointers are equal.
    return nt().equals ? nt().equals(a, b, ctx) : a == b;
}

// The fallback true says that the item needs no new resolving, which fits reresolve, whose own
// fallback can only give null.
bool CALCnotation::isResolvable(notationitem* item) { return nt().isResolvable ? nt().isResolvable(item) : true; }

notationitem* CALCnotation::reresolve(notationitem* item, const RECREF& ctx)
{
    return nt().reresolve ? nt().reresolve(item, ctx) : nullptr;
}

bool CALCnotation::attributes(notationitem* item, int& a, int& b, int& c)
{
    if (nt().attributes)
        return nt().attributes(item, a, b, c);
    a = b = c = 0;
    return false;
}

void CALCnotation::reanchor(notationitem* item, const RECREF& ctx)
{
    if (nt().reanchor)
        nt().reanchor(item, ctx);
}

bool CALCnotation::writeTokens(notationitem* item, const RECREF& ctx, int32_t capacity, uint8_t* buffer,
                               int32_t& length)
{
    if (nt().writeTokens)
        return nt().writeTokens(item, ctx, capacity, buffer, length);
    // The buffer stays untouched, and the zero length keeps a caller that goes by length from
    // taking its old bytes as tokens.
    length = 0;
    return false;
}

notationitem* CALCnotation::makeItem(const RECREF& ctx, int32_t kind, int16_t number, notationitem* parent)
{
    return nt().makeItem ? nt().makeItem(ctx, kind, number, parent) : nullptr;
}

notationitem* CALCnotation::newRoot(bool generated) { return nt().newRoot ? nt().newRoot(generated) : nullptr; }

notationitem* CALCnotation::createChild(notationitem* item, const RECREF& ctx, int id, int flags)
{
    return nt().createChild ? nt().createChild(item, ctx, id, flags) : nullptr;
}

int CALCnotation::evaluateText(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end,
                               const strxxx* terminators, int32_t& errorStart, int32_t& errorEnd, notationitem*& chain)
{
    if (nt().evaluateText)
        return nt().evaluateText(ctx, text, start, end, terminators, errorStart, errorEnd, chain);
    // The error span runs from start to the value end had on entry, and end itself does not move.
    // With start 4 and end 10 the caller gets a null chain, the span 4 to 10 and
    // CALCerrNotNotation.
    chain = nullptr;
    errorStart = start;
    errorEnd = end;
    return CALCerrNotNotation;
}

bool CALCnotation::writeItemChain(notationitem* item, const RECREF& ctx, int32_t capacity, uint8_t* buffer,
                                  int32_t& length, bool top)
{
    if (nt().writeItemChain)
        return nt().writeItemChain(item, ctx, capacity, buffer, length, top);
    length = 0;
    return false;
}

notationitem* CALCnotation::readPathToken(const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end)
{
    // On the fallback null, end is not written, so a caller must test the result before it goes on
    // from end.
    return nt().readPathToken ? nt().readPathToken(ctx, bytes, offset, end) : nullptr;
}

bool CALCnotation::pathReadsOnlyContext(const uint8_t* bytes, int32_t offset, int32_t end)
{
    // An empty member gives false, the cautious answer: a chain is then not taken as reusable for
    // later evaluations.
    return nt().pathReadsOnlyContext && nt().pathReadsOnlyContext(bytes, offset, end);
}

bool CALCnotation::pathText(bool map, const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end,
                            CALCtextOut& out)
{
    // The fallback writes neither end nor out, so text already gathered in out stays as it was.
    return nt().pathText ? nt().pathText(map, ctx, bytes, offset, end, out) : false;
}

bool CALCnotation::itemText(notationitem* item, const RECREF& ctx, strxxx& out)
{
    return nt().itemText ? nt().itemText(item, ctx, out) : false;
}

bool CALCnotation::chainValue(notationitem* item, const RECREF& ctx, fldval& out)
{
    return nt().chainValue ? nt().chainValue(item, ctx, out) : false;
}

notationitem* CALCnotation::resolveCallOwner(notationitem* chain, const RECREF& ctx)
{
    // The fallback null pairs with callOwnerValue, which answers false without its member; a
    // caller that gets no owner has chainValue for the chain's value.
    return nt().resolveCallOwner ? nt().resolveCallOwner(chain, ctx) : nullptr;
}

bool CALCnotation::callOwnerValue(notationitem* owner, notationitem* chain, const RECREF& ctx, fldval& out)
{
    return nt().callOwnerValue ? nt().callOwnerValue(owner, chain, ctx, out) : false;
}

bool CALCnotation::assignChain(notationitem* item, const RECREF& ctx, fldval& value)
{
    return nt().assignChain ? nt().assignChain(item, ctx, value) : false;
}

bool CALCnotation::listCellOf(notationitem* item, const RECREF& ctx, RECREF& holder, int32_t& kind, int16_t& number,
                              qlist*& list, int& column)
{
    // Cleared before the member is asked, so list and column are null and 0 both when the member
    // is empty and when it answers false without setting them. holder, kind and number are not
    // cleared and count only after true.
    list = nullptr;
    column = 0;
    return nt().listCellOf && nt().listCellOf(item, ctx, holder, kind, number, list, column);
}

notationitem* CALCnotation::cellReferredItem(notationitem* item, const RECREF& ctx)
{
    return nt().cellReferredItem ? nt().cellReferredItem(item, ctx) : nullptr;
}

CALCnotation& CALCnotationOps()
{
    // The object has no state of its own; its methods look in the table at the time of the call,
    // so a reference taken before CALCsetServices works with the members registered later.
    static CALCnotation calls;
    return calls;
}
