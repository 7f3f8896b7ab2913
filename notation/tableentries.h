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

// What the five entry classes share: the library and the entry number (and, for font entries,
// which table), the four common properties, and the value property read and assigned through the
// class's own table.
class tableentryitem : public notationitem {
public:
    tqappfile* library() const;
    int entry() const { return entry_; }
    int32_t selector() const { return selector_; }
    // The group id under the preferences item, the value property id, and the last entry number.
    virtual int groupId() const = 0;
    virtual int valueId() const = 0;
    virtual int lastEntry() const = 0;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

protected:
    tableentryitem(int32_t kind, uint16_t* children, tqappfile* library, int entry, int32_t selector,
                   notationitem* parent, int16_t id, uint32_t* serialOut);

    // Whether the value is text (it then answers the character type constants).
    virtual bool textValued() const { return true; }
    virtual void readValue(tqappfile* lib, fldval& result) = 0;
    // Assigns parameter value v. 1: handled (result set); 0: not handled (the base answers).
    virtual int assignValue(tqappfile* lib, fldval& v, fldval& result) = 0;
    // The library's change check; false (result set to false) when it refuses.
    static bool mayChange(tqappfile* lib, fldval& result);

private:
    notationitem* newGroupItem(const RECREF& ctx, tqappfile* lib);

    tqappfile* library_;
    int32_t entry_;
    int32_t selector_;
};

// An entry of the window font table (selector 0) or the report font table: the font name (690).
// A name the font list of that table kind does not offer is not taken.
class fontentryitem final : public tableentryitem {
public:
    fontentryitem(tqappfile* library, int entry, int32_t selector, notationitem* parent, int16_t id,
                  uint32_t* serialOut = nullptr);
    int groupId() const override;
    int valueId() const override { return 690; }
    int lastEntry() const override;

protected:
    void readValue(tqappfile* lib, fldval& result) override;
    int assignValue(tqappfile* lib, fldval& v, fldval& result) override;
};

// An entry of the colour table: the colour (691). Entry n is colour n - 1; entry 1 is no usable
// colour.
class colourentryitem final : public tableentryitem {
public:
    colourentryitem(tqappfile* library, int entry, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    int groupId() const override { return 688; }
    int valueId() const override { return 691; }
    int lastEntry() const override;

protected:
    bool textValued() const override { return false; }
    void readValue(tqappfile* lib, fldval& result) override;
    int assignValue(tqappfile* lib, fldval& v, fldval& result) override;
};

// A date format: its text (444), at most 33 characters kept.
class dateformatentryitem final : public tableentryitem {
public:
    dateformatentryitem(tqappfile* library, int entry, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    int groupId() const override { return 689; }
    int valueId() const override { return 444; }
    int lastEntry() const override { return 30; }

protected:
    void readValue(tqappfile* lib, fldval& result) override;
    int assignValue(tqappfile* lib, fldval& v, fldval& result) override;
};

// An entry of format table 1 to 4 (number, boolean, text formats, input masks; item kinds 44 to
// 47): its text (444), which must pass the table's check.
class formatentryitem final : public tableentryitem {
public:
    formatentryitem(tqappfile* library, int entry, int32_t kind, notationitem* parent, int16_t id,
                    uint32_t* serialOut = nullptr);
    int groupId() const override;
    int valueId() const override { return 444; }
    int lastEntry() const override { return 30; }

protected:
    void readValue(tqappfile* lib, fldval& result) override;
    int assignValue(tqappfile* lib, fldval& v, fldval& result) override;
};

// An entry of the colour map: its 16-bit colour code (701); values of 2000 and more go through
// the palette.
class colourmapentryitem final : public tableentryitem {
public:
    colourmapentryitem(tqappfile* library, int entry, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    int groupId() const override { return 700; }
    int valueId() const override { return 701; }
    int lastEntry() const override { return 273; }

protected:
    bool textValued() const override { return false; }
    void readValue(tqappfile* lib, fldval& result) override;
    int assignValue(tqappfile* lib, fldval& v, fldval& result) override;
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
