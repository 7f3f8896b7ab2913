// Reading stored notation back: see tokenreader.h.
#include "notation/tokenreader.h"

#include <atomic>
#include <cstring>

#include "calc/detokenizer.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/names.h"
#include "notation/pathparser.h"
#include "notation/services.h"
#include "notation/stepitems.h"
#include "notation/tokenwriter.h"
#include "notation/variableitem.h"
#include "values/fldval.h"

namespace {

std::atomic<bool> keepPlaceholders{false};

// An integer token's data: 1, 2 or 4 bytes big-endian.
bool readInteger(const uint8_t* data, int32_t length, uint32_t& value)
{
    switch (length) {
    case 1: value = data[0]; return true;
    case 2: value = BYTEgetShortBE(data); return true;
    case 4: value = BYTEgetLongBE(data); return true;
    default: return false;
    }
}

// The kind of variable a name is in the context; 0 when it names none.
int32_t variableKindOf(const RECREF& ctx, const fldval& name)
{
    const CALCresolver& r = CALCresolverOps();
    str255 text;
    fldvalbuf copy;
    copy.assign(name);
    copy.getChar(text);
    FVALREF ref;
    return r.resolveName && r.resolveName(ctx, text, ref, false, false) ? ref.kind : 0;
}

// Whether a name below the current task or instance, not found there, names the step itself (the
// step is then shown): not when it is a variable of that kind in the context, which is the case
// of a task variable's stored path read where no task runs (a library being built).
bool revealsStep(const RECREF& ctx, int id, const fldval& name)
{
    int32_t kind = id == NOTidCTask || id == NOTidCInst ? variableKindOf(ctx, name) : 0;
    if (id == NOTidCTask)
        return kind != REFkindTaskVar;
    return id == NOTidCInst && kind != REFkindClassVar && kind != REFkindInstanceVar;
}

// Whether a variable item's name, read in the context, finds that same variable.
bool nameFindsVariable(const RECREF& ctx, notationitem* member)
{
    auto* variable = dynamic_cast<variableitem*>(member);
    const CALCresolver& r = CALCresolverOps();
    if (!variable || !r.resolveName)
        return false;
    fldvalbuf name;
    bool separator = true, quote = false;
    member->getValue(ctx, name, separator, quote, false);
    str255 text;
    name.getChar(text);
    FVALREF ref;
    return text.length() && r.resolveName(ctx, text, ref, false, false) && ref.kind == variable->variableKind() &&
           ref.number == variable->number();
}

// The placeholder steps above a step, up to the root or the top item, made named ones.
void reveal(notationitem* from)
{
    for (notationitem* it = from; it; it = it->parent()) {
        if (it->id() == 0 || it->id() == 60)
            break;
        it->setImplicit(false);
    }
}

// Reads the tokens of a group one by one into a chain.
class groupReader {
public:
    explicit groupReader(const RECREF& ctx) : ctx_(ctx) {}
    ~groupReader() { delete current_; }

    // One token; false when the chain cannot go on (everything built is dropped then).
    bool step(int kind, bool implicit, bool byValue, const uint8_t* data, int32_t length);
    notationitem* take()
    {
        notationitem* chain = current_;
        current_ = nullptr;
        return chain;
    }

private:
    const RECREF& ctx_;
    notationitem* current_ = nullptr;

    // The start of a chain that does not begin at a root: the top item, implicit.
    void ensureTop()
    {
        if (current_)
            return;
        current_ = NOTnewTopItem();
        current_->setImplicit(true);
    }
    void hang(notationitem* item, bool implicit, bool byValue)
    {
        if (current_ && item != current_ && item->parent() != current_ && !item->parent())
            item->setParent(current_, false);
        item->setImplicit(implicit);
        item->setByValue(byValue);
        current_ = item;
    }
    void replace(notationitem* item)
    {
        delete current_;
        current_ = item;
    }
    bool idStep(uint32_t id, bool implicit, bool byValue);
    bool nameStep(const uint8_t* data, int32_t length, bool implicit, bool byValue);
    bool numberStep(int kind, uint32_t n, bool implicit, bool byValue);
};

bool groupReader::idStep(uint32_t id, bool implicit, bool byValue)
{
    if (id > 32767)
        return false;
    if (!current_) {
        if (id == NOTidCObj || id == NOTidCMember) {
            hang(NOTnewPlainItem(int16_t(id)), implicit, byValue);
            return true;
        }
        if (id == NOTidRoot) {
            current_ = NOTnewTopItem();
            current_->setImplicit(implicit);
            current_->setByValue(byValue);
            return true;
        }
        ensureTop();
    }
    // Stored paths were checked when they were written: no test of the child list.
    notationitem* child = current_->makeChild(ctx_, int16_t(id));
    if (!child)
        return false;
    hang(child, implicit, byValue);
    return true;
}

bool groupReader::nameStep(const uint8_t* data, int32_t length, bool implicit, bool byValue)
{
    fldvalbuf name;
    name.setCharData(STRtagInternal, data, length, 0);
    if (!current_) {
        bool top = NOTvalueIsTopName(name);
        ensureTop();
        if (top) {
            current_->setImplicit(implicit);
            current_->setByValue(byValue);
            return true;
        }
    }
    if (notationitem* found = NOTaskMember(current_, ctx_, 40, name)) {
        replace(found);
        found->setImplicit(implicit);
        found->setByValue(byValue);
        return true;
    }
    if (current_->implicit() && current_->kind() == 0 && revealsStep(ctx_, current_->id(), name))
        current_->setImplicit(false);
    hang(new nameitem(name), implicit, byValue);
    return true;
}

bool groupReader::numberStep(int kind, uint32_t n, bool implicit, bool byValue)
{
    ensureTop();
    if (kind == 3 || !byValue) {
        fldvalbuf number;
        number.setLong(int32_t(n));
        if (notationitem* member = NOTaskMember(current_, ctx_, 41, number)) {
            replace(member);
            member->setImplicit(implicit);
            member->setByValue(byValue);
            // A variable stored by its number under a group the text did not name: the group is
            // shown only when the name alone would find another variable, so that the text reads
            // back as these tokens.
            if (kind == 3 && !byValue && !keepPlaceholders.load() && !nameFindsVariable(ctx_, member))
                reveal(member->parent());
            return true;
        }
        if (kind == 3 && !byValue && !keepPlaceholders.load())
            reveal(current_);
    }
    hang(new numberitem(int32_t(n)), implicit, byValue);
    return true;
}

bool groupReader::step(int kind, bool implicit, bool byValue, const uint8_t* data, int32_t length)
{
    uint32_t n = 0;
    fldvalbuf text;
    switch (kind) {
    case NOTtokenId: return readInteger(data, length, n) && idStep(n, implicit, byValue);
    case NOTtokenText: return nameStep(data, length, implicit, byValue);
    case 3:
    case NOTtokenIndex: return readInteger(data, length, n) && numberStep(kind, n, implicit, byValue);
    case NOTtokenName:
    case NOTtokenComputedName:
    case NOTtokenCall: {
        ensureTop();
        text.setCharData(STRtagInternal, data, length, 0);
        notationitem* item = kind == NOTtokenName           ? static_cast<notationitem*>(new nameitem(text))
                             : kind == NOTtokenComputedName ? static_cast<notationitem*>(new indirectitem(text))
                                                            : static_cast<notationitem*>(new paramsitem(text));
        hang(item, implicit, byValue);
        return true;
    }
    case NOTtokenMemberName: {
        const NOTservices& s = NOTserviceTable();
        ensureTop();
        text.setCharData(STRtagInternal, data, length, 0);
        notationitem* item = s.newMemberNameItem ? s.newMemberNameItem(text) : nullptr;
        if (!item)
            return false;
        hang(item, implicit, byValue);
        return true;
    }
    case NOTtokenTreeNode: {
        const NOTservices& s = NOTserviceTable();
        if (length != 12 || !s.newTreeNodeItem)
            return false;
        notationitem* item = s.newTreeNodeItem(BYTEgetLongBE(data), BYTEgetLongBE(data + 4), BYTEgetLongBE(data + 8));
        if (!item)
            return false;
        ensureTop();
        hang(item, implicit, byValue);
        return true;
    }
    default: return false;
    }
}

}  // namespace

bool NOTsetKeepPlaceholders(bool on) { return keepPlaceholders.exchange(on); }

bool NOTreadToken(const uint8_t* s, int32_t& p, int32_t end, int& kind, bool& implicit, bool& byValue,
                  int32_t& dataOffset, int32_t& dataLength)
{
    if (!s || p < 0 || p >= end)
        return false;
    uint8_t head = s[p];
    int32_t q = p;
    if (!TOKpathItem(s, q, end, kind, dataOffset, dataLength))
        return false;
    implicit = (head & 0x40) != 0;
    byValue = (head & 0x80) != 0;
    p = q;
    return true;
}

notationitem* NOTreadItemTokens(const RECREF& ctx, const uint8_t* s, int32_t position, int32_t& end)
{
    if (!s || position < 0 || position >= end)
        return nullptr;
    if (s[position] != NOTgroupHead) {
        // A reference token: the item bound to the reference.
        FVALREF ref;
        int32_t after = end;
        if (!ref.readTokens(ctx, s, position, after))
            return nullptr;
        bool owned = false;
        notationitem* item = ref.getOrMakeItem(owned);
        notationitem* mine = item && !owned ? item->clone() : item;
        if (mine)
            end = after;
        return mine;
    }
    if (end - position < 3)
        return nullptr;
    int count = s[position + 2];
    int32_t p = position + 3;
    groupReader reader(ctx);
    // A count beyond the bytes ends the group at their end, keeping the steps read.
    for (int i = 0; i < count && p < end; ++i) {
        int kind = 0;
        bool implicit = false, byValue = false;
        int32_t offset = 0, length = 0;
        if (!NOTreadToken(s, p, end, kind, implicit, byValue, offset, length) ||
            !reader.step(kind, implicit, byValue, s + offset, length))
            return nullptr;
    }
    notationitem* chain = reader.take();
    if (chain)
        end = p;
    return chain;
}

namespace {

// The data of an indirect name: literal text, and per calculation byte 1, the name quote when one
// follows, the calculation's tokens and "]".
void colourIndirect(const RECREF& ctx, const uint8_t* s, int32_t p, int32_t end, CALCtextOut& out)
{
    const char* quote = NOTnameQuote();
    int32_t quoteLength = int32_t(std::strlen(quote));
    while (p < end) {
        if (s[p] != 1) {
            int32_t from = p;
            while (p < end && s[p] != 1)
                ++p;
            out.emit(p - from, NOTcolourText, nullptr, 0);
            continue;
        }
        int32_t from = p++;
        if (quoteLength && p + quoteLength <= end && std::memcmp(s + p, quote, size_t(quoteLength)) == 0)
            p += quoteLength;
        out.emit(p - from, NOTcolourIndirect, nullptr, 0);
        int32_t calculationEnd = p;
        while (calculationEnd < end) {
            int32_t n = TOKtokenSize(s, calculationEnd, end, true);
            if (n <= 0)
                break;
            calculationEnd += n;
        }
        if (calculationEnd > p) {
            int32_t stop = calculationEnd;
            TOKdetokenize(ctx, s, p, stop, out);
            p = calculationEnd;
        }
        if (p < end) {
            // The closing "]", or a byte the calculation did not take.
            out.emit(1, NOTcolourIndirect, nullptr, 0);
            ++p;
        }
    }
}

}  // namespace

bool NOTcolourTokens(const RECREF& ctx, const uint8_t* s, int32_t position, int32_t& end, CALCtextOut& out)
{
    if (!s || position < 0 || end - position < 3 || s[position] != NOTgroupHead)
        return false;
    out.emit(3, NOTcolourPath, nullptr, 0);
    int count = s[position + 2];
    int32_t p = position + 3;
    bool indirect = false;
    for (int i = 0; i < count && p < end; ++i) {
        int32_t from = p;
        int kind = 0;
        bool implicit = false, byValue = false;
        int32_t offset = 0, length = 0;
        if (!NOTreadToken(s, p, end, kind, implicit, byValue, offset, length))
            break;
        if (kind == NOTtokenComputedName) {
            indirect = true;
            out.emit(offset - from, NOTcolourIndirect, nullptr, 0);
            colourIndirect(ctx, s, offset, offset + length, out);
            continue;
        }
        out.emit(p - from, indirect ? NOTcolourIndirect : NOTcolourPath, nullptr, 0);
    }
    end = p;
    return true;
}
