// What the notation gives the layers below it: see hooks.h.
#include "notation/hooks.h"

#include <memory>
#include <string>
#include <vector>

#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/errnums.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "notation/item.h"
#include "notation/methoditem.h"
#include "notation/listitems.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "notation/resolve.h"
#include "notation/tokenreader.h"
#include "notation/variableitem.h"
#include "values/fldval.h"

namespace {

// The kind a method of a class answers for a path.
constexpr int NOTkindClassMethod = 20;

// Turns a stored pointer into an item, or null when NOTisItem does not accept it. The hooks below
// go through it or NOTisItem before calling a member, because a held pointer can outlast its item.
notationitem* live(void* p)
{
    auto* item = static_cast<notationitem*>(p);
    return NOTisItem(item) ? item : nullptr;
}

// Measures by running the token writer with a null buffer, so used counts bytes that are not
// stored. A pointer that is not live, or a chain the writer refuses, measures 0.
int32_t storedSize(void* p)
{
    notationitem* item = live(p);
    int32_t used = 0;
    RECREF none;
    if (!item || !item->writeChainTokens(none, 65535, nullptr, used, false))
        return 0;
    return used;
}

// Must write what storedSize measured, so both pass the same empty context, limit and last flag.
// The limit of 65535 is not the real room in out; the caller has to provide that from storedSize
// for the same item.
void writeStored(void* p, unsigned char* out)
{
    notationitem* item = live(p);
    int32_t used = 0;
    RECREF none;
    if (item)
        item->writeChainTokens(none, 65535, out, used, false);
}

}  // namespace

FVALitemOps NOTvalueItemOps()
{
    FVALitemOps o;
    o.release = [](void* p) { delete live(p); };
    o.copy = [](void* p, int& error) -> void* {
        notationitem* item = live(p);
        notationitem* copy = item ? item->clone() : nullptr;
        // A null copy is reported as out of memory, and that includes the case where p was not a
        // live item to begin with.
        if (!copy)
            error = ERRnoMemory;
        return copy;
    };
    o.storedSize = storedSize;
    o.writeStored = writeStored;
    // Bytes that hold no whole group build no item (error 0: they simply do not form one).
    o.fromStored = [](const unsigned char* data, int32_t length, int& error) -> void* {
        error = 0;
        RECREF none;
        // The reader moves end to where the group stopped, which is how leftover bytes are noticed
        // below.
        int32_t end = length;
        notationitem* chain = NOTreadItemTokens(none, data, 0, end);
        // The bytes must be used up exactly. With length 10 and a group that ends at 8, the chain
        // is deleted and null comes back, with error still 0.
        if (chain && end != length) {
            delete chain;
            return nullptr;
        }
        return chain;
    };
    o.makeEmpty = []() -> void* { return NOTnewPlainItem(0); };
    o.isEmpty = [](void* p) {
        notationitem* item = live(p);
        return !item || item->isEmptyPlain();
    };
    // Kind 0 marks an item that is not bound to anything, such as the unresolved chain that
    // fromStored builds.
    o.isBound = [](notationitem* item) { return NOTisItem(item) && item->kind() != 0; };
    o.id = [](notationitem* item) { return NOTisItem(item) ? int(item->id()) : 0; };
    // Unbound or gone items sort before bound ones and equal to one another. Two bound items are
    // equal when they stand for the same thing; otherwise the lower serial comes first, so the
    // order between different things follows the serials and not their names or contents.
    o.compare = [](notationitem* a, notationitem* b) {
        bool boundA = NOTisItem(a) && a->kind() != 0, boundB = NOTisItem(b) && b->kind() != 0;
        if (!boundA || !boundB)
            return !boundA && !boundB ? 0 : !boundA ? -1 : 1;
        RECREF none;
        if (a->isSameItem(none, b))
            return 0;
        return a->serial() < b->serial() ? -1 : 1;
    };
    // The line is set to 0 first, so a caller reads a defined value even when there is no live
    // item and the list is null.
    o.listOf = [](notationitem* item, int32_t& line) -> qlist* {
        line = 0;
        return NOTisItem(item) ? item->listLineOf(line) : nullptr;
    };
    return o;
}

// ---- the notation as calculations call it --------------------------------------------------------

void NOTdestroyHeldItem(notationitem* item) { delete live(item); }

// The copy belongs to the caller. The unnamed second argument has no effect on it.
notationitem* NOTcloneHeldItem(notationitem* item, int) { return live(item) ? item->clone() : nullptr; }

bool NOTheldItemVariable(notationitem* item, bool checkContext, bool implicitParents, bool rejectSpecial, RECREF& ctx,
                         int32_t& kind, int16_t& number, bool& plain)
{
    // The answer goes out twice, as plain and as the return value. For a gone item getVariableRef
    // is not called, so ctx, kind and number keep what the caller put there.
    plain = live(item) && item->getVariableRef(checkContext, implicitParents, rejectSpecial, ctx, kind, number);
    return plain;
}

bool NOTheldItemIsEmpty(notationitem* item) { return !live(item) || item->isEmptyPlain(); }

bool NOTheldItemsEqual(notationitem* a, notationitem* b, const RECREF& ctx)
{
    return live(a) && live(b) && a->isSameItem(ctx, b);
}

bool NOTheldItemResolvable(notationitem* item) { return live(item) && item->isChainValid(false); }

notationitem* NOTresolveHeldItemAgain(notationitem* item, const RECREF& ctx)
{
    if (!live(item))
        return nullptr;
    notationitem* result = nullptr;
    if (NOTresolveChain(item, ctx, result, false))
        return result;
    // A failed resolve may still have left a partial chain in result, so it is deleted here. On
    // success the new chain passes to the caller, and the item given stays as it was held.
    delete result;
    return nullptr;
}

void NOTreanchorHeldItem(notationitem* item, const RECREF& ctx)
{
    if (live(item))
        NOTrebindVariables(item, ctx);
}

bool NOTheldItemTokens(notationitem* item, const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& length)
{
    length = 0;
    return live(item) && item->writeChainTokens(ctx, capacity, buffer, length, false);
}

bool NOTheldItemChainTokens(notationitem* item, const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& length,
                            bool top)
{
    // Unlike NOTheldItemTokens, this leaves length as the caller set it and does not start it at
    // 0.
    return live(item) && item->writeChainTokens(ctx, capacity, buffer, length, top);
}

notationitem* NOTvariableItemUnder(const RECREF& ctx, int32_t kind, int16_t number, notationitem* parent)
{
    return NOTnewVariableItem(ctx, kind, number, live(parent), 0);
}

notationitem* NOTnewCalculationRoot(bool generated)
{
    notationitem* root = NOTnewTopItem();
    root->setImplicit(generated);
    return root;
}

notationitem* NOTchildOfHeldItem(notationitem* item, const RECREF& ctx, int id, int flags)
{
    // The range is tested before the id is narrowed to 16 bits: 40000 would otherwise turn into
    // -25536 and ask for a different child.
    notationitem* child = live(item) && id >= 0 && id <= 32767
                              ? item->createChild(ctx, int16_t(id), (flags & CALCchildChecked) != 0)
                              : nullptr;
    if (child && (flags & CALCchildGenerated))
        child->setImplicit(true);
    return child;
}

int NOTevaluatePathText(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                        int32_t& errorStart, int32_t& errorEnd, notationitem*& chain)
{
    return NOTevaluateText(nullptr, chain, ctx, STRtagInternal, text, start, end, terminators, errorStart, errorEnd,
                           false);
}

bool NOTclassFromNotation(const strxxx& path, const void* context, libfile*& library, int32_t& number, int& kind,
                          int32_t& member, void** dataFile)
{
    // Cleared before the first return, so it is null on success and failure alike. The other
    // outputs are written only when the path names a class or a method.
    if (dataFile)
        *dataFile = nullptr;
    const std::string text(reinterpret_cast<const char*>(path.chars()), size_t(path.length()));
    // Brackets are refused in the text itself, before parsing, since they would bring in a call or
    // a calculated part.
    if (text.empty() || text.find_first_of("()[]") != std::string::npos)
        return false;
    const RECREF& ctx = context ? *static_cast<const RECREF*>(context) : RECREF();
    RECREF none;
    notationitem* chain = nullptr;
    int32_t stop = int32_t(text.size()), errorStart = 0, errorEnd = 0;
    const int error = NOTevaluateText(nullptr, chain, context ? ctx : none, STRtagInternal,
                                      reinterpret_cast<const uint8_t*>(text.data()), 0, stop, nullptr, errorStart,
                                      errorEnd, false);
    // Takes ownership before the checks, so the parsed chain is freed on each return below,
    // including when the parser reports an error but has built part of it.
    std::unique_ptr<notationitem> owned(chain);
    // The parser must have reached the end of the text. A path that is valid only up to some
    // character names nothing.
    if (error || !chain || stop < int32_t(text.size()))
        return false;
    // Walks from the last step up through the parents. This has to come before NOTresolveChain, so
    // that no call or computed name is ever resolved.
    for (notationitem* step = chain; step; step = step->parentLink())
        if (step->kind() == NOTkindCall || step->kind() == NOTkindComputedName)
            return false;
    notationitem* resolved = nullptr;
    const bool ok = NOTresolveChain(chain, context ? ctx : none, resolved, false);
    std::unique_ptr<notationitem> result(resolved);
    if (!ok || !resolved)
        return false;
    // The outputs are copied out of the resolved item, because result deletes that item on return.
    if (auto* cls = dynamic_cast<APPFMTclassItem*>(resolved); cls && cls->exists()) {
        library = cls->ref().library;
        number = cls->ref().number;
        kind = cls->classKind();
        member = 0;
        return true;
    }
    // Item number 0 is required, so a method item with another item number falls through to false.
    if (auto* method = dynamic_cast<methoditem*>(resolved); method && method->library() && method->itemNumber() == 0) {
        library = method->library();
        number = method->classNumber();
        kind = NOTkindClassMethod;
        member = method->methodNumber();
        return true;
    }
    return false;
}

notationitem* NOTreadPathToken(const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end)
{
    return NOTreadItemTokens(ctx, bytes, offset, end);
}

bool NOTstoredPathText(bool map, const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end,
                       CALCtextOut& out)
{
    // The reader works on a copy of end, so in the plain text branch the caller's end moves only
    // after a chain was read. The map branch hands end itself to NOTcolourTokens.
    int32_t after = end;
    if (map && out.isMap())
        return NOTcolourTokens(ctx, bytes, offset, end, out);
    notationitem* chain = NOTreadItemTokens(ctx, bytes, offset, after);
    if (!chain)
        return false;
    fldvalbuf text;
    chain->fullPath(ctx, text, true, false, true);
    delete chain;
    // The text is converted before getCharPtr, so the bytes given to emit are in the internal
    // character set. The pointer reads from text, which must stay alive until emit is done.
    text.convCharset(STRtagInternal);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    text.getCharPtr(data, length, encoding);
    // The first argument is the number of stored bytes the text stands for, not its length: a
    // group from offset 4 to 15 passes 11, however long the path reads.
    out.emit(after - offset, 12, data, length);
    end = after;
    return true;
}

bool NOTheldChainValue(notationitem* item, const RECREF& ctx, fldval& out)
{
    if (!live(item))
        return false;
    // What the chain evaluates to arrives in out. The true below says that the item was live and
    // the evaluation was run.
    NOTgetChainValue(item, ctx, 127, 255, nullptr, NOTnoParams, out, false);
    return true;
}

bool NOTheldListCell(notationitem* item, const RECREF& ctx, RECREF& holder, int32_t& kind, int16_t& number,
                     qlist*& list, int& column)
{
    return live(item) && LSTboundCell(item, ctx, holder, kind, number, list, column);
}

bool NOTassignHeldChain(notationitem* item, const RECREF& ctx, fldval& value)
{
    if (!live(item))
        return false;
    NOTassignChainValue(item, ctx, value, false);
    return true;
}

bool NOTheldItemText(notationitem* item, const RECREF& ctx, strxxx& out)
{
    if (!live(item))
        return false;
    fldvalbuf text;
    item->fullPath(ctx, text, true, false, true);
    text.getChar(out);
    return true;
}
