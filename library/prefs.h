// Program preferences: program-wide settings kept in group 0 of the configuration file. Core
// start-up reads them (PREFSload); saving the preferences writes them back (PREFSsave). One of
// them, id 1020, is the capacity of the class cache. Missing settings take their defaults.
#pragma once

#include <cstdint>

#include "core/strings.h"

struct PREFSvalues {
    // id 1007: bit 0 A, bit 1 B, bit 3 F, bit 4 D, bit 6 E, bit 7 C.
    bool flagA = true, flagB = true, flagC = false, flagD = true, flagE = false, flagF = false;
    str15 text1008;
    bool flags1009[2] = {true, true};  // bits 0 and 1
    int32_t value1010 = int32_t(0x80000026);
    int32_t value1011 = 0x800000;
    int32_t value1012 = 128;
    int32_t value1013 = int32_t(0x80000029);
    int32_t value1014 = int32_t(0x80000020);
    uint8_t byte1015 = 1;
    int32_t value1021 = 0;
    int32_t value1022 = 0xFF46FF;
    bool flag1024 = true;
    bool noProtectedSign = false;  // 1025: class editors show no protected sign
    bool flag1026 = false;
    uint8_t byte1027 = 1;
    int16_t value1028 = 0;
    uint8_t byte1032 = 0;
    int32_t value1033 = 0x100000;
    int32_t value1034 = 0x2000000;
    int32_t value1035 = 0x100000;
    uint8_t byte1036 = 1;
    str15 text1039;
    int32_t value1040 = 0;
    int32_t value1041 = 100;
    uint8_t byte1042 = 1;
};

// The program's preferences.
PREFSvalues& PREFS();
// Reads every setting (missing ones take their defaults; the class cache capacity keeps its
// current value when id 1020 is missing).
void PREFSload();
// Writes the settings that are saved, in their fixed order (1016 always as 1), then saves the
// configuration file; a save error is reported (not fatal) and answered.
int PREFSsave();
