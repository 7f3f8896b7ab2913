// Report entry items: see reportentryitem.h.
#include "notation/reportentryitem.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "calc/constants.h"
#include "calc/valueref.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"
#include "values/fldval.h"

namespace {

constexpr int subAssign = 9;
constexpr int subCanAssign = 10;
constexpr int subAvailable = 11;
// Sub-request 31 on the assign method copies an entry as 0 does, but also sets the flag at
// copiedFlag in the copy.
constexpr int subCopyMarked = 31;
constexpr int numberToken = 3;
// Slot in an entry's flags just after the four that ids 540 to 543 reach as slots 0 to 3. It has
// no property id here, and only a copy from another entry writes it.
constexpr int copiedFlag = 4;
// Entry n belongs to line 1055 + n of the report class.
constexpr int firstEntryLine = 1055;
constexpr int32_t dataNameLength = 255;

// One list serves all report entry items. It is static because the base constructor is handed a
// pointer to it.
uint16_t* entryChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {NOTidEntryDataName, NOTidEntryDescending, NOTidEntryIgnoreCase, NOTidEntryNewPage,
                                  NOTidEntrySubtotals, NOTidEntrySubtotalsBy, NOTidEntryNewPageBy,
                                  NOTidEntrySubtotalsFrom, NOTidEntryNewPageFrom});
}

// The four flag ids must stay consecutive and in this order: the same range is turned into a flags
// slot by subtracting 540, so 542 reaches slot 2.
bool isFlag(int id) { return id >= NOTidEntryDescending && id <= NOTidEntrySubtotals; }
bool isNumber(int id) { return id >= NOTidEntrySubtotalsBy && id <= NOTidEntryNewPageFrom; }

// Where a number id stands in the stored order: 544, 546, 545, 547.
int numberSlot(int id)
{
    // The stored order pairs criterion with start, so id minus 544 would swap two slots: 546 is
    // slot 1 and 545 is slot 2. Any id not named here lands in slot 3, so ids are to be tested
    // with isNumber first.
    switch (id) {
    case NOTidEntrySubtotalsBy: return 0;
    case NOTidEntrySubtotalsFrom: return 1;
    case NOTidEntryNewPageBy: return 2;
    default: return 3;
    }
}

// Succeeds only when the service is set, the class exists and exactly nine entries come back.
// Callers rely on that count when they index with the entry number less one, without a bounds
// test.
bool readEntries(const CLASSREF& cls, std::vector<NOTreportEntry>& entries)
{
    const auto& read = NOTserviceTable().reportEntries;
    entries.assign(NOTreportEntryCount, NOTreportEntry{});
    return read && CLASSREF::exists(cls) && read(cls, entries, false) && entries.size() == size_t(NOTreportEntryCount);
}

// The same service reads and writes; true as the last argument stores. It takes the whole list, so
// the entries must have been read before one of them is changed.
bool writeEntries(const CLASSREF& cls, std::vector<NOTreportEntry>& entries)
{
    const auto& write = NOTserviceTable().reportEntries;
    return write && write(cls, entries, true);
}

// A flag takes the truth of any value: kTrue or kFalse, YES or NO as text, a number not 0.
bool paramTrue(notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    // Only a clear yes sets a flag; any other outcome of the conversion clears it.
    return v.getBool() == fvbYes;
}

bool isDateType(int32_t type) { return type == fftDate; }
bool isIntegerLike(int32_t type)
{
    return type == fftChar || type == fftDate || type == fftSequence || type == fftInteger;
}

// The report entry item that parameter 1 refers to when it is usable; null otherwise.
reportentryitem* entryParameter(notationparams& params, fldvalbuf& holder)
{
    // The item is borrowed from holder, not taken out of it, so the caller must keep holder alive
    // as long as it uses the returned pointer.
    params.getItem(1, holder);
    notationitem* it = holder.type() == fftItemRef ? holder.getItemRef(false, true) : nullptr;
    auto* entry = it && NOTisItem(it) && it->kind() == NOTkindReportEntry ? static_cast<reportentryitem*>(it) : nullptr;
    return entry && entry->usable() ? entry : nullptr;
}

}  // namespace

reportentryitem::reportentryitem(tqappfile* library, int32_t classNumber, int16_t entry, notationitem* parent,
                                 int16_t id, uint32_t* serialOut)
    : notationitem(NOTkindReportEntry, parent, id, entryChildren(), serialOut), library_(library),
      classNumber_(classNumber), entry_(entry)
{}

bool reportentryitem::usable() const
{
    // The class is looked up on each call, so an item stops being usable once its class is gone.
    // The range test is also what keeps entry_ - 1 within the nine entries.
    return library_ && entry_ >= 1 && entry_ <= NOTreportEntryCount &&
           CLASSREF::exists(CLASSREF{library_, classNumber_});
}

// The copy has no parent; whoever asked for it owns it and hangs it into a chain.
notationitem* reportentryitem::duplicate(uint32_t* serialOut)
{
    auto* d = new reportentryitem(library_, classNumber_, entry_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

// Only library, class number and entry count. Parent, id and flags are ignored, so one entry
// reached along two different paths compares as the same.
bool reportentryitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<reportentryitem*>(other);
    return o->library_ == library_ && o->classNumber_ == classNumber_ && o->entry_ == entry_;
}

bool reportentryitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // An item with an id is written as the base writes it. With id 0 it is a member named by
    // number, so entry 4 becomes a number token holding 4.
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, numberToken, uint16_t(entry_), implicit(), byValue());
}

// A return of 0 from answer means not handled, and the request then goes on to the base, as do all
// requests with m3 set or on an unusable item.
int reportentryitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 == 0 && usable()) {
        if (m1 == NOTidLine) {
            // The line property that belongs to the entry, asked of the class's format.
            int error = 0;
            std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(library_, classNumber_, error));
            if (parent() && format && !error &&
                format->lineProperty(this, firstEntryLine + entry_, m2, m3, 0, &params, result))
                return 1;
        } else if (answer(m1, m2, params, result)) {
            return 1;
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// The order matters: type, availability and assignment requests are sorted out first, because any
// other non-zero m2 is left to the base. What the item's own fields can answer follows, and the
// stored entries are read last, only for the nine properties.
int reportentryitem::answer(int m1, int m2, notationparams& params, fldval& result)
{
    if (m2 == subAvailable && (m1 == NOTidName || m1 == NOTidGroup || m1 == NOTidIdent)) {
        result.setLong(1);
        return 1;
    }
    if (m2 == subCanAssign && (m1 == NOTidEntryDataName || isFlag(m1) || isNumber(m1))) {
        result.setLong(1);
        return 1;
    }
    if (m1 == NOTidEntryDataName && m2 >= NOTidType && m2 <= NOTidLength) {
        NOTtypeConstant(m2, fftChar, 0, dataNameLength, result);
        return 1;
    }
    // Two ways lead to a change: assigning to a property, or calling the assign method itself,
    // plainly or with the copy mark.
    if (m2 == subAssign || (m1 == NOTidAssign && (m2 == 0 || m2 == subCopyMarked)))
        return change(m1, m2, params, result);
    if (m2 != 0)
        return 0;
    switch (m1) {
    case NOTidValue:
        // Without a parent given, the new item gets its own class and group above it, and the
        // result owns it.
        result.setItemRef(NOTnewReportEntryItem(RECREF{}, library_, classNumber_, entry_, nullptr, 0), true);
        return 1;
    case NOTidName: {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%d", int(entry_));
        result.setChar(str15(digits, STRtagInternal), 0);
        return 1;
    }
    case NOTidType:
    case NOTidSubType:
    case NOTidLength: NOTtypeConstant(m1, fftItemRef, NOTkindReportEntry, 0, result); return 1;
    case NOTidGroup:
        // A group already in the chain is lent, since the chain goes on owning it; one made for
        // this answer is owned by the result.
        if (notationitem* above = parent() ? parent()->findAncestor(NOTidReportEntries, NOTidReportEntries) : nullptr)
            result.setItemRef(above, false);
        else if (notationitem* made = NOTnewReportEntryParent(RECREF{}, library_, classNumber_))
            result.setItemRef(made, true);
        else
            NOTsetEmptyRef(result);
        return 1;
    case NOTidIdent: result.setLong(entry_); return 1;
    default: break;
    }
    std::vector<NOTreportEntry> entries;
    if (!readEntries(CLASSREF{library_, classNumber_}, entries))
        return 0;
    const NOTreportEntry& e = entries[size_t(entry_ - 1)];
    if (m1 == NOTidEntryDataName) {
        result.setChar(str255(e.name.c_str(), STRtagInternal), 0);
        return 1;
    }
    if (isFlag(m1)) {
        result.setLong(e.flags[m1 - NOTidEntryDescending] ? 1 : 0);
        return 1;
    }
    return isNumber(m1) && NOTreportEntryNumber(*this, m1, result) ? 1 : 0;
}

// Works on a local copy of all nine entries, so leaving before writeEntries changes nothing in the
// class. Returning 1 with a result of 0 means handled but refused; returning 0 passes the request
// to the base.
int reportentryitem::change(int m1, int m2, notationparams& params, fldval& result)
{
    const CLASSREF cls{library_, classNumber_};
    std::vector<NOTreportEntry> entries;
    if (!readEntries(cls, entries))
        return 0;
    NOTreportEntry& e = entries[size_t(entry_ - 1)];
    if (m1 == NOTidAssign) {
        // A copy of another entry, its name bound again in this class; a name this class does
        // not know refuses the copy and leaves the entry as it was.
        fldvalbuf holder;
        reportentryitem* source = entryParameter(params, holder);
        std::vector<NOTreportEntry> from;
        if (!source || !readEntries(CLASSREF{source->library(), source->classNumber()}, from))
            return 0;
        // The whole entry is taken over, type and numbers included. The source list is separate,
        // so the source may be in this same class.
        e = from[size_t(source->entryNumber() - 1)];
        e.flags[copiedFlag] = m2 == subCopyMarked;
        e.renamed = true;
        result.setLong(writeEntries(cls, entries) ? 1 : 0);
        return 1;
    }
    if (m1 == NOTidEntryDataName) {
        str255 name;
        NOTparamText(params, 1, name);
        e.name.assign(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        e.renamed = true;
        // A refused name returns 0 and so goes on to the base, unlike a refused flag or copy,
        // which answers 0 as its result.
        if (!writeEntries(cls, entries))
            return 0;  // a name that names nothing: the entry stays as it was
        result.setLong(1);
        return 1;
    }
    if (isFlag(m1)) {
        e.flags[m1 - NOTidEntryDescending] = paramTrue(params, 1);
        result.setLong(writeEntries(cls, entries) ? 1 : 0);
        return 1;
    }
    if (isNumber(m1)) {
        NOTsetReportEntryNumber(*this, m1, params, result);
        return 1;
    }
    return 0;
}

notationitem* NOTnewReportEntryParent(const RECREF& ctx, tqappfile* library, int32_t classNumber)
{
    notationitem* cls = APPFMTnewClassItem(ctx, library, classNumber, LIBkindReport, nullptr, 0);
    return cls ? cls->createChild(ctx, NOTidReportEntries, false) : nullptr;
}

notationitem* NOTnewReportEntryItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t entry,
                                    notationitem* parent, int16_t id)
{
    // The parent made here may still be null; the item is then built without one.
    if (!parent)
        parent = NOTnewReportEntryParent(ctx, library, classNumber);
    return new reportentryitem(library, classNumber, entry, parent, id);
}

// Takes over parent in both cases: the new item receives it, or it is deleted. The range is tested
// before n is narrowed to 16 bits, where 65537 would turn into 1.
void NOTanswerReportEntry(fldval& result, const RECREF& ctx, const CLASSREF& cls, int32_t n, notationitem* parent)
{
    if (parent && n >= 1 && n <= NOTreportEntryCount)
        result.setItemRef(NOTnewReportEntryItem(ctx, cls.library, cls.number, int16_t(n), parent, 0), true);
    else {
        delete parent;
        NOTsetEmptyRef(result);
    }
}

int32_t NOTreportEntryParam(notationparams& params, int n, const CLASSREF& cls)
{
    fldvalbuf v;
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    auto* entry = it && NOTisItem(it) && it->kind() == NOTkindReportEntry ? static_cast<reportentryitem*>(it) : nullptr;
    // An entry of another report class gives 0, which is no valid entry number.
    return entry && entry->library() == cls.library && entry->classNumber() == cls.number ? entry->entryNumber() : 0;
}

bool NOTreportEntryNumber(reportentryitem& item, int id, fldval& result)
{
    std::vector<NOTreportEntry> entries;
    if (!item.usable() || !readEntries(CLASSREF{item.library(), item.classNumber()}, entries))
        return false;
    const NOTreportEntry& e = entries[size_t(item.entryNumber() - 1)];
    const double x = e.numbers[numberSlot(id)];
    // The entry's type decides how the stored double reads: 2.75 gives 2 for an integer type and
    // 2.75 for a number. On failure above, result is left untouched.
    if (isIntegerLike(e.type))
        result.setLong(int32_t(x));
    else if (e.type == fftNumber)
        result.setNum(x, FVALfloating);
    else
        result.setLong(0);
    return true;
}

// Any change (683) suits all subtypes. Beyond it, 687 is refused for subtype 1 and taken for
// subtype 6, while 695 is the other way round; the remaining subtypes take both.
bool NOTreportBreakAllowed(int subtype, int32_t constant)
{
    if (constant == NOTconstFirstBreak)
        return true;
    if (subtype >= 0 && subtype <= 2)
        return constant >= NOTconstFirstDateBreak && constant <= NOTconstLastBreak;
    if (subtype == 6)
        return constant > NOTconstFirstBreak && constant <= NOTconstLastTimeBreak;
    return constant > NOTconstFirstBreak && constant <= NOTconstLastBreak;
}

void NOTsetReportEntryNumber(reportentryitem& item, int id, notationparams& params, fldval& result)
{
    // Set first, so that each early return below answers refused.
    result.setLong(0);
    const CLASSREF cls{item.library(), item.classNumber()};
    std::vector<NOTreportEntry> entries;
    if (!item.usable() || !readEntries(cls, entries))
        return;
    NOTreportEntry& e = entries[size_t(item.entryNumber() - 1)];
    fldvalbuf v;
    params.get(1, v);
    // Stays false for a data type none of the branches knows, which refuses the value.
    bool ok = false;
    double taken = 0;
    if (e.type == fftChar) {
        // The value must convert and lie in range: 70 is taken, 71 is refused.
        int32_t n = v.getLongConv(ok);
        ok = ok && n >= 0 && n <= NOTmaxBreakCharacters;
        taken = n;
    } else if (isDateType(e.type)) {
        // The value given is one of the date and time part constants, written by name or value.
        int constant = v.getConst(NOTconstFirstBreak, NOTconstLastBreak, ok);
        ok = ok && NOTreportBreakAllowed(e.subtype, constant);
        // What is stored is the value CALCconstValue gives for the constant, not the constant's
        // own number.
        taken = ok ? CALCconstValue(constant) : 0;
    } else if (e.type == fftSequence || e.type == fftNumber || e.type == fftInteger) {
        int places = 0;
        taken = v.getNum(places, ok);
    }
    if (!ok)
        return;
    e.numbers[numberSlot(id)] = taken;
    result.setLong(writeEntries(cls, entries) ? 1 : 0);
}
