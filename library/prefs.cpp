// Program preferences: see prefs.h.
#include "library/prefs.h"

#include "core/config.h"
#include "core/errors.h"
#include "library/classcache.h"

namespace {

constexpr const char* moduleTag = "PREFS";

constexpr int group = 0;

int32_t get(int id, int32_t def)
{
    int32_t out = 0;
    return CFGget(group, id, out, def);
}

void getText(int id, strxxx& out)
{
    str255 text;
    CFGgetText(group, id, text, str15("", STRtagInternal));
    // The setting is read into a longer string and cut here, because the callers pass str15
    // fields, which hold 15 characters.
    if (text.length() > 15)
        text.setLength(15);
    out.set(text.chars(), text.length(), text.tag());
}

}  // namespace

PREFSvalues& PREFS()
{
    // Allocated on first use and not deleted, so the reference stays valid even while other static
    // objects are being destroyed at exit.
    static PREFSvalues* values = new PREFSvalues;
    return *values;
}

void PREFSload()
{
    PREFSvalues& p = PREFS();
    // The default 19 is 1 + 2 + 16, which turns on A, B and D and agrees with the initial values
    // in PREFSvalues.
    int32_t bits = get(1007, 19);
    p.flagA = bits & 1;
    p.flagB = bits & 2;
    p.flagF = bits & 8;
    p.flagD = bits & 16;
    p.flagE = bits & 64;
    p.flagC = bits & 128;
    getText(1008, p.text1008);
    int32_t two = get(1009, 3);
    p.flags1009[0] = two & 1;
    p.flags1009[1] = two & 2;
    p.value1010 = get(1010, int32_t(0x80000026));
    p.value1011 = get(1011, 0x800000);
    p.value1012 = get(1012, 128);
    p.value1013 = get(1013, int32_t(0x80000029));
    p.value1014 = get(1014, int32_t(0x80000020));
    p.byte1015 = uint8_t(get(1015, 1));
    LIBcache& cache = LIBcache::get();
    // The current capacity serves as the default. The cast keeps the low 16 bits, so a stored
    // 65541 would become 5.
    cache.setCapacity(int(uint16_t(get(1020, cache.capacity()))));
    // Here, as for 1028, the default is the value already in memory, so loading again without the
    // setting keeps it instead of resetting it.
    p.value1021 = get(1021, p.value1021);
    p.value1022 = get(1022, 0xFF46FF);
    p.flag1024 = get(1024, 1) != 0;
    p.noProtectedSign = get(1025, 0) != 0;
    p.flag1026 = get(1026, 0) != 0;
    p.byte1027 = uint8_t(get(1027, 1));
    p.value1028 = int16_t(get(1028, p.value1028));
    p.byte1032 = uint8_t(get(1032, 0));
    p.value1033 = get(1033, 0x100000);
    p.value1034 = get(1034, 0x2000000);
    p.value1035 = get(1035, 0x100000);
    p.byte1036 = uint8_t(get(1036, 1));
    getText(1039, p.text1039);
    p.value1040 = get(1040, 0);
    p.value1041 = get(1041, 100);
    p.byte1042 = uint8_t(get(1042, 1));
}

int PREFSsave()
{
    // Ids 1015, 1024, 1025 and 1026 are loaded but not written here.
    const PREFSvalues& p = PREFS();
    CFGsetValue(group, 1009, (p.flags1009[0] ? 1 : 0) | (p.flags1009[1] ? 2 : 0));
    // The word is rebuilt from the six flags with the same masks as in PREFSload, so a new flag
    // must be added in both places. A, B and D alone give 1 + 2 + 16 = 19; bits without a flag are
    // written as 0.
    CFGsetValue(group, 1007,
                (p.flagA ? 1 : 0) | (p.flagB ? 2 : 0) | (p.flagF ? 8 : 0) | (p.flagD ? 16 : 0) | (p.flagE ? 64 : 0) |
                    (p.flagC ? 128 : 0));
    CFGsetText(group, 1008, p.text1008);
    CFGsetValue(group, 1010, p.value1010);
    CFGsetValue(group, 1011, p.value1011);
    CFGsetValue(group, 1012, p.value1012);
    CFGsetValue(group, 1013, p.value1013);
    CFGsetValue(group, 1014, p.value1014);
    CFGsetValue(group, 1022, p.value1022);
    CFGsetValue(group, 1016, 1);
    CFGsetValue(group, 1020, LIBcache::get().capacity());
    CFGsetValue(group, 1021, p.value1021);
    CFGsetValue(group, 1027, p.byte1027);
    CFGsetValue(group, 1028, p.value1028);
    CFGsetValue(group, 1032, p.byte1032);
    CFGsetValue(group, 1033, p.value1033);
    CFGsetValue(group, 1034, p.value1034);
    CFGsetValue(group, 1035, p.value1035);
    CFGsetText(group, 1039, p.text1039);
    CFGsetValue(group, 1036, p.byte1036);
    CFGsetValue(group, 1040, p.value1040);
    CFGsetValue(group, 1041, p.value1041);
    CFGsetValue(group, 1042, p.byte1042);
    int error = CFGsave();
    if (error)
        ERRreport(moduleTag, __LINE__, false, error);
    return error;
}
