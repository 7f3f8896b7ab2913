// Report entry items (kind 20): one of the nine sort entries of a report class, a member of the
// class's group 532. An entry names a variable or column and carries four flags (descending,
// ignore case, new page, subtotals) and four numbers: the criterion and start of a change for
// subtotals, and the same for a new page. What a criterion means follows the data type of the
// name: leading characters of text (0 to 70), a date or time part for dates (a kBreak constant),
// an interval for numbers.
//
// The item holds the library, the class number and the entry number only; every request reads
// the entries from the class's format again and every change writes them back whole (the
// reportEntries service of notation/services.h). An item is usable while its class exists and
// the entry number lies from 1 to 9; an unusable item answers only what the base answers.
#pragma once

#include <cstdint>

#include "notation/item.h"

class tqappfile;
struct NOTreportEntry;

inline constexpr int32_t NOTkindReportEntry = 20;
inline constexpr int NOTidReportEntries = 532;
inline constexpr int NOTreportEntryCount = 9;

// The ids of an entry's own properties.
inline constexpr int NOTidEntryDataName = 443;
inline constexpr int NOTidEntryDescending = 540;
inline constexpr int NOTidEntryIgnoreCase = 541;
inline constexpr int NOTidEntryNewPage = 542;
inline constexpr int NOTidEntrySubtotals = 543;
inline constexpr int NOTidEntrySubtotalsBy = 544;
inline constexpr int NOTidEntryNewPageBy = 545;
inline constexpr int NOTidEntrySubtotalsFrom = 546;
inline constexpr int NOTidEntryNewPageFrom = 547;

// The date and time parts a criterion of date data takes: constants 683 (any change) to 689 are
// parts of the day, 690 to 703 days and longer.
inline constexpr int NOTconstFirstBreak = 683;
inline constexpr int NOTconstLastTimeBreak = 689;
inline constexpr int NOTconstFirstDateBreak = 690;
inline constexpr int NOTconstLastBreak = 703;
// The most leading characters a criterion of text data compares.
inline constexpr int32_t NOTmaxBreakCharacters = 70;

class reportentryitem : public notationitem {
public:
    reportentryitem(tqappfile* library, int32_t classNumber, int16_t entry, notationitem* parent, int16_t id,
                    uint32_t* serialOut = nullptr);

    tqappfile* library() const { return library_; }
    int32_t classNumber() const { return classNumber_; }
    int16_t entryNumber() const { return entry_; }
    // The class exists and the entry number lies from 1 to 9.
    bool usable() const;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    int answer(int m1, int m2, notationparams& params, fldval& result);
    int change(int m1, int m2, notationparams& params, fldval& result);

    tqappfile* library_;
    int32_t classNumber_;
    int16_t entry_;
};

// A report entry item under parent, or, without one, under a new group 532 of a class item of
// the report class.
notationitem* NOTnewReportEntryItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t entry,
                                    notationitem* parent, int16_t id);
notationitem* NOTnewReportEntryParent(const RECREF& ctx, tqappfile* library, int32_t classNumber);
// An owned reference to entry n of the report class under parent (owned; no entry without one,
// or for n outside 1 to 9): an empty reference then.
void NOTanswerReportEntry(fldval& result, const RECREF& ctx, const CLASSREF& cls, int32_t n, notationitem* parent);
// The entry number of the report entry item of that class that parameter n refers to; 0 for none.
int32_t NOTreportEntryParam(notationparams& params, int n, const CLASSREF& cls);
// Number 544 to 547 of an entry as its data type reads it: an integer for text, dates, sequences
// and integers, a number for numbers, 0 for anything else. False when the entries cannot be read.
bool NOTreportEntryNumber(reportentryitem& item, int id, fldval& result);
// Assigns parameter 1 to number 544 to 547 by the data type of the entry's name (text: 0 to 70;
// dates: a kBreak constant the subtype allows; numbers of any kind as given); the answer is 1
// when the value was taken and stored, 0 when it was refused.
void NOTsetReportEntryNumber(reportentryitem& item, int id, notationparams& params, fldval& result);
// Whether a value is a date or time part a date of that subtype can be counted by.
bool NOTreportBreakAllowed(int subtype, int32_t constant);
