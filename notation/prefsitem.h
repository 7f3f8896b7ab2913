// notation/prefsitem: the preferences item ($prefs, the root's child 74). It holds nothing of its
// own: each member reads or writes a setting that lives elsewhere (in memory for the process, in
// the configuration file, in the thread's print settings and the print job's page setup, in the
// web client server), and the item knows where, in which type, within which limits and what else
// must happen when it changes. The print and server members are answered by those layers
// (NOTservices::prefsPrint, prefsServer); the rest here.
#pragma once

#include <cstdint>
#include <string>

#include "notation/item.h"

class prefsitem : public notationitem {
public:
    prefsitem(notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
};

// A preferences item with the id under the parent; without one, under a new default parent
// (NOTprefsDefaultParent).
notationitem* NOTnewPrefsItem(notationitem* parent, int16_t id);
// Member 74 of a new top item.
notationitem* NOTprefsDefaultParent();

// The process-wide settings the item stores for the layers that read them.
struct NOTprefsState {
    int32_t interval = 30;        // at least 30
    int32_t waitSeconds = 0;      // 0 to 60
    bool flag1 = false, flag2 = false;
    int32_t values[6] = {};       // by id only (331 to 336)
    bool options[8] = {};         // 641, 642, 643, 644, 677, 1049, 1050, 1159
    bool states[3] = {};          // 650 to 652, read only
    int32_t level = 0;            // 0 to 2
    int32_t size = 0;             // 6 to 63; 0 until start-up notes it
    int32_t sizeAtStart = 0;      // configuration key 1028 as start-up found it
    bool sizeNoted = false;
    int32_t number = 0;
    std::string platformText;     // the platform layer's text settings
    std::string shortText;        // at most 15 characters
    bool memoryFlag1093 = false, memoryFlag1135 = false;
    std::string libraryListPath;
};
NOTprefsState& NOTprefs();
