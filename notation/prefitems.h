// Library preference items: the settings of one open library in the notation (item kind 10, id 74
// below a library item). The item reads and assigns the library's options (kept on the library
// object while it is open), its settings (slots of the library record) and, through its table
// groups, the entries of the library's font, colour, date-format, format and colour-map tables.
//
// The item keeps its library as a pointer and asks the chain of open libraries before every use:
// with the library closed every call goes to the base. Every assignment passes the library's
// change check first: a library opened without access refuses it with error 1551.
#pragma once

#include <cstdint>

#include "notation/errnums.h"
#include "notation/item.h"

class tqappfile;

inline constexpr int32_t NOTkindLibPrefs = 10;
inline constexpr int16_t NOTidLibPrefs = NOTidPrefs;

class libprefsitem : public notationitem {
public:
    libprefsitem(tqappfile* library, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    // The library while it is open, else null.
    tqappfile* library() const;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    int optionProperty(tqappfile* lib, int m1, int m2, notationparams& params, fldval& result);
    int settingProperty(tqappfile* lib, int m1, int m2, notationparams& params, fldval& result);
    int fieldStyleProperty(tqappfile* lib, int m2, notationparams& params, fldval& result);
    int tableGroup(tqappfile* lib, int groupId, int m2, int m3, notationparams& params, fldval& result);

    tqappfile* library_;
};

// A preferences item (id 74 by default); without a parent it hangs under a new library item.
notationitem* NOTnewLibPrefsItem(const RECREF& ctx, tqappfile* library, notationitem* parent, int16_t id = 74);

// The table groups of the preferences item: the entry item kind of a group id (686 and 687 give
// 33; 0 for other ids), and the number of entries a group enumerates.
int NOTtableGroupKind(int groupId);
int NOTtableGroupCount(int groupId);
