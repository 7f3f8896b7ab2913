// print/destitem: print destinations in the notation ($cdest and the members of $dests).
//
// An item keeps only its destination number and the settings it serves: the thread's settings,
// which live as long as the thread. Every request reads the destination's information again, so
// an item never holds on to a destination object that the print system may have replaced.
#include "print/destitem.h"

#include <cstring>
#include <string>
#include <vector>

#include "notation/childlists.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "print/destination.h"
#include "print/chardest.h"
#include "print/destreg.h"
#include "print/job.h"
#include "print/printapi.h"
#include "values/fldval.h"

namespace {

// Operation numbers, which arrive as m2. Those from 40 up are answered by PRDdestsGroup for the
// whole group, the lower ones by a single item.
enum : int {
    opGet = 0, opType = 4, opSubtype = 5, opLength = 6, opAssign = 9, opCanAssign = 10, opAvailable = 11,
    opDescription = 2, opParamsLeast = 7, opParamsMost = 8,
    opByName = 40, opByNumber = 41, opFirst = 42, opNext = 47, opCount = 53,
};
// Member numbers, which arrive as m1. An m1 of 0 means the item itself.
enum : int {
    idName = 1, idAssign = 9, idParent = 24, idIdent = 25, idOpen = 128, idCharacters = 129,
    idPreparedOnChoice = 130, idSendText = 131, idSendData = 132, idFlush = 133, idIcon = 250, idClose = 323,
    idShortName = 400, idOffered = 446, idOpenDest = 820, idGetValue = 909, idSetValues = 910, idPaged = 923,
};
constexpr int openDescriptionText = 1989;
constexpr std::int32_t typeChar = 21;

std::uint16_t* destChildren()
{
    return NOTdefaultChildList(PRDidCurrentDest);
}

class printdestitem final : public notationitem {
public:
    // A null settings pointer is replaced by the thread's settings here, so settings_ is never
    // null in the methods below.
    printdestitem(int destination, notationitem* parent, int id, PRIsettings* settings,
                  std::uint32_t* serialOut = nullptr)
        : notationitem(PRDkindDestItem, parent, std::int16_t(id), destChildren(), serialOut),
          destination_(destination), settings_(settings ? settings : &PRIthreadSettings())
    {
    }
    // The copy has no parent but keeps the id and the settings, so a copy of an item with id 127
    // still switches the current destination when it is assigned to.
    notationitem* duplicate(std::uint32_t* serialOut) override
    {
        auto* copy = new printdestitem(destination_, nullptr, id(), settings_, serialOut);
        giveFlagsTo(*copy);
        return copy;
    }
    // Only the destination number counts, not the id, parent or settings: the current destination
    // and a member of the group are the same item when both stand for 3, for example.
    bool isSameItem(const RECREF&, notationitem* other) override
    {
        auto* o = dynamic_cast<printdestitem*>(other);
        return o && o->destination_ == destination_;
    }
    // A destination kept on its own (a copy heads its chain) still belongs to the root's group of
    // destinations: its full name says so and reads back as the destination.
    int headingGroup() override { return id() == 0 && !parent() ? PRDidDests : 0; }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    int destination() const { return destination_; }

private:
    int base(int m1, int m2, int m3, notationparams& params, fldval& result)
    {
        return notationitem::callMethod(m1, m2, m3, params, result);
    }
    // False when the print system returns an error for this number. Callers must test it before
    // they use the record.
    bool info(PRDinfo& out) const { return PRIOUTgetDestInfo(destination_, out) == 0; }
    bool assign(notationparams& params);
    int sendText(notationparams& params);
    int sendData(notationparams& params);
    int flagQuery(int m1, int m2, int m3, notationparams& params, fldval& result);
    int nameAndIcon(int m1, int m2, int m3, notationparams& params, fldval& result);
    void registeredValues(int m1, notationparams& params, fldval& result);

    // Not fixed for the item's life: assign() replaces it.
    int destination_;
    PRIsettings* settings_;
};

void answerOk(fldval& result, int error) { result.setLong(error == 0 ? 1 : 0); }

// A numbered value asked of the registered destination (909), or pairs of numbers and values
// handed to it (910), between the loading and the storing of the settings' parameters.
void printdestitem::registeredValues(int m1, notationparams& params, fldval& result)
{
    // The parameters are loaded before either branch, so the destination's procedure has them when
    // the value message arrives. Reading a value returns without storing them again.
    PRIOUTsendJobMessage(destination_, PRDmLoadParams, *settings_);
    if (m1 == idGetValue) {
        fldvalbuf n;
        params.get(1, n);
        PRIOUTsendValueMessage(destination_, PRDmGetValue, n.getLong(), result);
        return;
    }
    int e = 0;
    // Parameters are taken in pairs, number then value, up to the first error. A last number
    // without a value is ignored: with five parameters the loop handles 1 and 2, then 3 and 4, and
    // stops because 5 < 5 is false.
    for (int i = 1; i < params.count() && e == 0; i += 2) {
        fldvalbuf n, value;
        params.get(i, n);
        params.get(i + 1, value);
        e = PRIOUTsendValueMessage(destination_, PRDmSetValue, n.getLong(), value);
    }
    answerOk(result, e);
    // Sent even after a refused pair, so the pairs accepted before it still get their store
    // message.
    PRIOUTsendJobMessage(destination_, PRDmStoreParams, *settings_);
}

// Takes either a reference to another destination item or a value that converts to a destination
// number. Returns false, with nothing changed, when neither gives a destination.
bool printdestitem::assign(notationparams& params)
{
    fldvalbuf v;
    params.get(1, v);
    int chosen = 0;
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (auto* other = it && NOTisItem(it) ? dynamic_cast<printdestitem*>(it) : nullptr) {
        // A reference to some other kind of item matches neither branch, so chosen stays 0 and the
        // assignment is refused.
        chosen = other->destination_;
    } else if (it == nullptr) {
        bool ok = true;
        const std::int32_t n = v.getLongConv(ok);
        PRDinfo found;
        // A number is accepted only if the print system has information for it; the record itself
        // is not used further.
        if (ok && PRIOUTgetDestInfo(n, found) == 0)
            chosen = n;
    }
    if (chosen == 0)
        return false;
    destination_ = chosen;
    // Only the item with id 127 stands for the current destination. With another id, the
    // assignment changes just what this item refers to.
    if (id() == PRDidCurrentDest) {
        // The thread's own settings are switched through PRDselect, while separate settings only
        // have their number replaced.
        if (settings_ == &PRIthreadSettings())
            PRDselect(chosen);
        else
            settings_->destination = chosen;
    }
    return true;
}

// The bytes of a value as sent: a character value's characters, any other value's raw bytes.
std::string bytesOf(fldval& v, bool asText)
{
    const unsigned char* data = nullptr;
    std::int32_t length = 0;
    if (asText || v.type() == fftChar) {
        int encoding = 0;
        v.getCharPtr(data, length, encoding);
    } else {
        unsigned char* raw = nullptr;
        v.getRaw(raw, length);
        data = raw;
    }
    // The bytes are copied, so the result does not depend on the value's memory. A null pointer or
    // a length of 0 or less gives an empty string.
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), std::size_t(length)) : std::string();
}

// Parameter 1 is the text, 2 asks for a new line and 3 for a form feed. Flags that are left out
// count as false.
int printdestitem::sendText(notationparams& params)
{
    fldvalbuf text;
    params.get(1, text);
    const std::string bytes = bytesOf(text, true);
    const int count = params.count();
    bool newLine = false, formFeed = false;
    fldvalbuf flag;
    if (count >= 2 && params.get(2, flag))
        newLine = flag.getLong() != 0;
    if (count >= 3 && params.get(3, flag))
        formFeed = flag.getLong() != 0;
    return PRIOUTsendText(destination_, bytes.data(), std::int32_t(bytes.size()), newLine, formFeed);
}

int printdestitem::sendData(notationparams& params)
{
    int error = 0;
    // Each parameter goes out as a separate call, in order, and the first error stops the rest.
    // What was sent before it is not taken back.
    for (int n = 1, count = params.count(); n <= count && error == 0; ++n) {
        fldvalbuf v;
        params.get(n, v);
        const std::string bytes = bytesOf(v, false);
        error = PRIOUTsendData(destination_, bytes.data(), std::int32_t(bytes.size()));
    }
    return error;
}

// The flags that only read (128 to 130, 923) and the availability of the methods (11).
int printdestitem::flagQuery(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    PRDinfo in;
    const bool found = info(in);
    if (m2 == opAvailable) {
        // Opening and closing share the preparable bit, because they fall through to the last
        // choice.
        std::uint8_t bit = m1 == idSendText ? PRDiTakesText : m1 == idSendData ? PRDiTakesData : PRDiPreparable;
        // Exchanging values depends on the destination being registered, not on a flag, so it is
        // answered before the flags are looked at.
        if (m1 == idGetValue || m1 == idSetValues) {
            result.setLong(PRDisRegistered(destination_) ? 1 : 0);
            return 1;
        }
        bool on = found && (in.flags & bit) != 0;
        // Closing also needs the destination to be prepared now: one that is preparable but not
        // yet prepared answers 1 for opening and 0 for closing.
        if (m1 == idClose)
            on = on && (in.flags & PRDiPrepared) != 0;
        result.setLong(on ? 1 : 0);
        return 1;
    }
    if (!found || m3 != 0)
        return base(m1, m2, m3, params, result);
    // These flags are read-only in the notation.
    if (m2 == opCanAssign) {
        result.setLong(0);
        return 1;
    }
    if (m2 != opGet)
        return base(m1, m2, m3, params, result);
    // The last choice needs no test of its own: the methods reach this function only for
    // availability, answered above, so 923 is the one member left.
    const std::uint8_t bit = m1 == idOpen           ? PRDiPrepared
                             : m1 == idCharacters   ? PRDiCharacters
                             : m1 == idPreparedOnChoice ? PRDiPreparedOnChoice
                                                    : PRDiPaged;
    result.setLong((in.flags & bit) != 0 ? 1 : 0);
    return 1;
}

// The short name (400), the icon (250) and whether it is offered in the dialog (446).
int printdestitem::nameAndIcon(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    PRDinfo in;
    const bool found = info(in);
    if (m3 != 0)
        return base(m1, m2, m3, params, result);
    if (m2 == opCanAssign) {
        result.setLong(1);
        return 1;
    }
    if (m1 == idShortName && m2 >= opType && m2 <= opLength) {
        NOTtypeConstant(m2, typeChar, 0, 255, result);
        return 1;
    }
    // For an unknown destination only reading the short name goes on, and it answers an empty
    // text. Everything else is left to the base class.
    if (!found && !(m1 == idShortName && m2 == opGet))
        return base(m1, m2, m3, params, result);
    if (m2 == opGet) {
        // Both sides are cast to the common string base because the conditional operator needs one
        // type for its two results.
        if (m1 == idShortName)
            result.setChar(found ? static_cast<const strxxx&>(in.name) : static_cast<const strxxx&>(str15()), 0);
        else if (m1 == idIcon)
            result.setLong(in.icon);
        else
            result.setLong((in.flags2 & PRDi2Offered) ? 1 : 0);
        return 1;
    }
    if (m2 != opAssign)
        return base(m1, m2, m3, params, result);
    fldvalbuf v;
    params.get(1, v);
    if (m1 == idShortName) {
        str255 text;
        v.getChar(text);
        if (text.length() == 0)
            return 1;  // an empty name answers nothing and keeps the old one
        // The stored name holds at most 31 characters, so a text of 40 is cut to its first 31.
        in.name.set(text.chars(), std::min(text.length(), 31), STRtagInternal);
    } else if (m1 == idIcon) {
        in.icon = v.getLong();
    } else {
        // Changes the offered bit alone and leaves the other bits of flags2 as they were read.
        in.flags2 = std::uint8_t(v.getLong() != 0 ? in.flags2 | PRDi2Offered : in.flags2 & ~PRDi2Offered);
    }
    // The whole record goes back, so it must be the one read at the start of this call, with one
    // member changed.
    answerOk(result, PRIOUTsetDestInfo(destination_, in));
    return 1;
}

// Returns 1 when the request was answered here and otherwise what the base class returns. The
// first switch handles the members that need no check of the destination; the methods follow, and
// run only once info() has found it.
int printdestitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    switch (m1) {
    case 0:
        if (m2 != opGet)
            break;  // an assignment to a variable holding the item is the variable's
        // The new item has id 0 and no parent, so assigning to it later does not switch the
        // current destination, and headingGroup() places it in the group.
        result.setItemRef(new printdestitem(destination_, nullptr, 0, settings_), true);
        return 1;
    case idName:
        if (m2 == opGet && m3 == 0) {
            str255 name;
            PRIOUTgetDestName(destination_, name);
            result.setChar(name, 0);
            return 1;
        }
        // The name cannot be assigned; renaming goes through the short name.
        if (m2 == 10 && m3 == 0) {
            result.setLong(0);
            return 1;
        }
        break;
    case idAssign:
        if (m2 == 0) {
            result.setLong(assign(params) ? 1 : 0);
            return 1;
        }
        break;
    case idParent:
        if (m2 == opAvailable && m3 == 0) {
            result.setLong(1);
            return 1;
        }
        if (m2 == 0 && m3 == 0) {
            // Prefers a clone of the group this item hangs below. An item without such an
            // ancestor, such as a copy, gets a newly made group.
            notationitem* group = findAncestor(PRDidDests, PRDidDests);
            notationitem* copy = group ? group->clone() : nullptr;
            result.setItemRef(copy ? copy : NOTnewPrintDestParent(), true);
            return 1;
        }
        break;
    case idIdent:
        if ((m2 == 0 || m2 == opAvailable) && m3 == 0) {
            result.setLong(m2 == 0 ? destination_ : 1);
            return 1;
        }
        break;
    case idOpen:
    case idCharacters:
    case idPreparedOnChoice:
    case idPaged: return flagQuery(m1, m2, m3, params, result);
    case idShortName:
    case idIcon:
    case idOffered: return nameAndIcon(m1, m2, m3, params, result);
    default: break;
    }
    // Reached for m1 of 0 because the switch leaves that case for every operation but reading.
    if (m2 >= opType && m2 <= opLength && m1 == 0) {
        NOTtypeConstant(m2, fftItemRef, 0, 0, result);
        return 1;
    }
    const bool method = m1 == idSendText || m1 == idSendData || m1 == idFlush || m1 == idOpenDest ||
                        m1 == idClose || m1 == idGetValue || m1 == idSetValues;
    if (!method || m3 != 0)
        return base(m1, m2, m3, params, result);
    // Flushing is left out, so its availability ends in the base class through the test for opGet
    // below.
    if (m2 == opAvailable && (m1 != idFlush))
        return flagQuery(m1, m2, m3, params, result);
    if ((m1 == idOpenDest || m1 == idClose) && (m2 == opParamsLeast || m2 == opParamsMost)) {
        result.setLong(0);
        return 1;
    }
    if (m1 == idOpenDest && m2 == opDescription) {
        str255 text;
        NOTgetItemText(openDescriptionText, text);
        result.setChar(text, 0);
        return 1;
    }
    if (m2 != opGet)
        return base(m1, m2, m3, params, result);
    PRDinfo in;
    if (!info(in))
        return base(m1, m2, m3, params, result);
    switch (m1) {
    case idSendText:
        if (!params.hasParams())
            return base(m1, m2, m3, params, result);
        answerOk(result, sendText(params));
        return 1;
    case idSendData:
        if (!params.hasParams())
            return base(m1, m2, m3, params, result);
        answerOk(result, sendData(params));
        return 1;
    case idFlush:
        if (!params.hasParams())
            return base(m1, m2, m3, params, result);
        answerOk(result, PRIOUTflushDest(destination_));
        return 1;
    case idOpenDest: {
        // Opening works on a copy of the settings, so this destination can be opened without
        // becoming the current one.
        PRIsettings copy = *settings_;
        copy.destination = destination_;
        answerOk(result, PRIOUTopenDest(copy));
        return 1;
    }
    case idClose: answerOk(result, PRIOUTcloseDest(destination_)); return 1;
    default:
        // Numbered values go only to registered destinations.
        if ((m1 != idGetValue && m1 != idSetValues) || !PRDisRegistered(destination_))
            return base(m1, m2, m3, params, result);
        registeredValues(m1, params, result);
        return 1;
    }
}

}  // namespace

notationitem* NOTnewPrintDestParent()
{
    return NOTnewPlainItem(PRDidDests, NOTnewItem());
}

notationitem* NOTnewPrintDestItem(int destination, notationitem* parent, int id, PRIsettings* settings)
{
    // Without a parent the item would head its own chain, so a group is made for it to hang below.
    if (!parent)
        parent = NOTnewPrintDestParent();
    return new printdestitem(destination, parent, id, settings);
}

int PRDdestOfItem(notationitem* item)
{
    auto* d = item && NOTisItem(item) ? dynamic_cast<printdestitem*>(item) : nullptr;
    return d ? d->destination() : 0;
}

notationitem* PRDcurrentDestItem(const RECREF&)
{
    // The id of 127 is what makes assigning to this item switch the destination; the null settings
    // select the thread's.
    return new printdestitem(PRIthreadSettings().destination, nullptr, PRDidCurrentDest, nullptr);
}

// False means the operation was not handled and result was not set. A search that finds nothing is
// still handled: it returns true with an empty reference.
bool PRDdestsGroup(notationitem*, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return false;
    auto member = [&](int number) {
        if (number <= 0) {
            NOTsetEmptyRef(result);
            return true;
        }
        // The new item hangs below a clone of the group step through which the request came. If
        // there is none, the null parent makes NOTnewPrintDestItem build one.
        notationitem* step = params.item ? params.item->findAncestor(m1, m1) : nullptr;
        notationitem* base = step ? step->clone() : nullptr;
        result.setItemRef(NOTnewPrintDestItem(number, base, 0), true);
        return true;
    };
    // Finds the next occupied number and skips gaps: with 10 empty and 11 registered, next(9)
    // gives 11. The 0 at the end of the table stops the loops below.
    auto next = [](int after) {
        for (int n = after + 1; n <= PRDtableSize; ++n)
            if (PRDget(n))
                return n;
        return 0;
    };
    switch (m2) {
    case opByName: {
        str255 name;
        NOTparamText(params, 1, name);
        for (int n = next(0); n; n = next(n)) {
            str255 own;
            PRIOUTgetDestName(n, own);
            own.convertCharset(STRtagInternal);
            // An empty name matches nothing, and of several destinations with the same name the
            // lowest number wins.
            if (name.length() && own.compare(name, true) == 0)
                return member(n);
        }
        return member(0);
    }
    case opByNumber: {
        fldvalbuf v;
        params.get(1, v);
        const std::int32_t n = v.getLong();
        // The range is tested before the table is asked, so a number outside it gives an empty
        // reference.
        return member(n >= 1 && n <= PRDtableSize && PRDget(n) ? n : 0);
    }
    case opFirst: return member(next(0));
    case opNext: {
        fldvalbuf v;
        params.get(1, v);
        notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
        auto* at = it && NOTisItem(it) ? dynamic_cast<printdestitem*>(it) : nullptr;
        // After the last destination, or for a value that is no destination item, the answer is an
        // empty reference, which ends a walk through the group.
        return member(at ? next(at->destination()) : 0);
    }
    case opCount: {
        int count = 0;
        for (int n = next(0); n; n = next(n))
            ++count;
        result.setLong(count);
        return true;
    }
    default: return false;
    }
}
