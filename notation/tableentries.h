// Library table entry items: one entry of a library's system table in the notation, reached as
// library, preferences (74), table group, entry number. The item kind tells the table:
//
//   33 font entry (selector 0 window fonts, else report fonts)   entries 1 to 16   value 690
//   34 colour entry (the colour table)                           entries 1 to 256  value 691
//   35 date format entry                                         entries 1 to 30   value 444
//   44 to 47 number, boolean, text format and input mask entry   entries 1 to 30   value 444
//   37 colour map entry                                          entries 1 to 273  value 701
//
// An entry item answers its number, its group, its type and its value; an assignment passes the
// library's change check (1551), changes the entry and writes the whole table back. Colour entry 1
// is not a usable colour: it reads -1 and refuses an assignment.
#pragma once

#include <cstdint>

#include "notation/item.h"

class tqappfile;

inline constexpr int32_t NOTkindFontEntry = 33;
inline constexpr int32_t NOTkindColourEntry = 34;
inline constexpr int32_t NOTkindDateFormatEntry = 35;
inline constexpr int32_t NOTkindColourMapEntry = 37;
inline constexpr int32_t NOTkindNumberFormatEntry = 44;
inline constexpr int32_t NOTkindMaskEntry = 47;

class tableentryitem : public notationitem {
public:
    tableentryitem(int32_t kind, tqappfile* library, int entry, int32_t selector, notationitem* parent, int16_t id,
                   uint32_t* serialOut = nullptr);

    tqappfile* library() const;
    int entry() const { return entry_; }
    int32_t selector() const { return selector_; }
    // The group id under the preferences item, the value property id, and the last entry number.
    int groupId() const;
    int valueId() const;
    int lastEntry() const;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    void readValue(tqappfile* lib, fldval& result);
    // 1: handled (result set); 0: not handled (the base answers).
    int assignValue(tqappfile* lib, notationparams& params, fldval& result);
    notationitem* newGroupItem(const RECREF& ctx, tqappfile* lib);

    tqappfile* library_;
    int32_t entry_;
    int32_t selector_;
};

// The makers: without a parent the chain library item, preferences item, group item is made first.
notationitem* NOTnewFontEntryItem(tqappfile* library, int entry, int32_t selector, notationitem* parent, int16_t id);
notationitem* NOTnewColourEntryItem(tqappfile* library, int entry, notationitem* parent, int16_t id);
notationitem* NOTnewDateFormatEntryItem(tqappfile* library, int entry, notationitem* parent, int16_t id);
notationitem* NOTnewFormatEntryItem(tqappfile* library, int entry, int32_t kind, notationitem* parent, int16_t id);
notationitem* NOTnewColourMapEntryItem(tqappfile* library, int entry, notationitem* parent, int16_t id);
// An entry item of any of the kinds (selector for font entries only).
notationitem* NOTnewTableEntryItem(int32_t kind, tqappfile* library, int entry, int32_t selector, notationitem* parent,
                                   int16_t id);
