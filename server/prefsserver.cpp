// The preferences item's server members: the web client server's settings in the configuration
// file, and the web-service log.
#include "server/prefsserver.h"

#include <climits>
#include <cstdint>
#include <string>

#include "core/config.h"
#include "core/strings.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/params.h"
#include "server/errnums.h"
#include "server/pool.h"
#include "server/server.h"
#include "server/wslog.h"
#include "server/wsshook.h"
#include "values/fldval.h"

namespace {

constexpr int opGet = NOTidValue, opAssign = NOTidAssign, opCanAssign = NOTidCanAssign;
constexpr int group = SRVcfgGroup;
constexpr int keySlots = 1018, keyWorkers = 1019, keyTimeSlice = 1023;
constexpr int keyLimits = 1032, keyLimit1 = 1033, keyLimit2 = 1034, keyLimit3 = 1035, keyLimitText = 1039;
constexpr int keyOptionA = 1037, keyOptionB = 1038;
constexpr int defaultSlots = 20, defaultWorkers = 5, defaultTimeSlice = 20;
constexpr int firstKindConst = 1560, lastKindConst = 1565;

// These two settings live in the process alone: unlike the number and text members, nothing here
// writes them to the configuration file, so each run starts again from 0 and false.
struct serverMemory {
    std::int32_t kindValue = 0;  // the value of one of the constants
    bool logOption = false;
};
serverMemory& memory()
{
    static serverMemory m;
    return m;
}

std::int32_t paramLong(const notationparams& params)
{
    fldvalbuf v;
    params.get(1, v);
    return v.getLong();
}

void paramText(const notationparams& params, str255& out)
{
    fldvalbuf v;
    params.get(1, v);
    v.getChar(out);
}

std::int32_t number(int key, std::int32_t fallback)
{
    std::int32_t v = 0;
    return CFGget(group, key, v, fallback);
}

void storeNumber(int key, std::int32_t n)
{
    std::int32_t old = 0;
    // INT32_MIN stands for a missing key. If n is INT32_MIN itself, a match can't tell a stored
    // value from a missing one, so that value is written every time. Any other match skips both
    // the write and the save of the file.
    if (CFGget(group, key, old, INT32_MIN) == n && n != INT32_MIN)
        return;
    CFGsetValue(group, key, n);
    CFGsave();
}

void storeText(int key, const str255& text)
{
    str255 old, none;
    CFGgetText(group, key, old, none);
    if (old.compare(text) == 0)
        return;
    CFGsetText(group, key, text);
    CFGsave();
}

// "name,value" with at most one comma, not first, and in the rest at most one colon, not first.
bool validOptionB(const str255& text)
{
    const std::string t(reinterpret_cast<const char*>(text.chars()), std::size_t(text.length()));
    const std::size_t comma = t.find(',');
    // Without a comma no further check applies, so "a:b:c" passes. With one, "a,b:c" and "a,"
    // pass, while ",b" (nothing before the comma), "a,b,c" (second comma), "a,:c" (colon first in
    // the rest) and "a,b:c:d" (second colon) fail.
    if (comma == std::string::npos)
        return true;
    if (comma == 0 || t.find(',', comma + 1) != std::string::npos)
        return false;
    const std::string rest = t.substr(comma + 1);
    const std::size_t colon = rest.find(':');
    return colon == std::string::npos || (colon != 0 && rest.find(':', colon + 1) == std::string::npos);
}

// A number in the configuration file: its default, the range it is taken in and the smallest
// value an assignment is raised to (0: none).
struct numberRow {
    // A floor other than 0 also marks the row as a memory limit, which can be assigned only while
    // the limits are switched on.
    int id, key;
    std::int32_t fallback, low, high, floor;
};
constexpr numberRow numberRows[] = {
    {NOTidPrefServerSlots, keySlots, defaultSlots, 1, SRVmaxSlots, 0},
    {NOTidPrefServerWorkers, keyWorkers, defaultWorkers, 1, 99, 0},
    {NOTidPrefTimeSlice, keyTimeSlice, defaultTimeSlice, INT32_MIN, INT32_MAX, 0},
    {NOTidPrefMemoryLimit1, keyLimit1, 1048576, INT32_MIN, INT32_MAX, 1048576},
    {NOTidPrefMemoryLimit2, keyLimit2, 6291456, INT32_MIN, INT32_MAX, 6291456},
    {NOTidPrefMemoryLimit3, keyLimit3, 1048576, INT32_MIN, INT32_MAX, 1048576},
};

bool limitsOn() { return number(keyLimits, 0) != 0; }

// The return value says whether the operation is handled at all; whether an assignment was
// accepted goes into result. Range and floor are applied to assignments alone, so a get passes on
// whatever number the file holds.
bool numberMember(const numberRow& row, int m2, const notationparams& params, fldval& result)
{
    const bool limit = row.floor != 0;
    if (m2 == opGet) {
        result.setLong(number(row.key, row.fallback));
        return true;
    }
    if (m2 == opCanAssign) {
        NOTsetBool(result, !limit || limitsOn());
        return true;
    }
    if (m2 != opAssign)
        return false;
    std::int32_t n = paramLong(params);
    // A time slice below 1 is replaced, not refused: assigning 0 stores 20 and reports success.
    if (row.id == NOTidPrefTimeSlice && n < 1)
        n = defaultTimeSlice;
    // Raising comes before the range test. Assigning 1000 to the second limit gives 6291456, while
    // 8000000 stays as it is.
    if (limit && n < row.floor)
        n = row.floor;
    // Slots and workers are not clamped: 100 workers is outside 1 to 99, so the file keeps its old
    // number and result becomes false.
    const bool taken = n >= row.low && n <= row.high && (!limit || limitsOn());
    if (taken)
        storeNumber(row.key, n);
    NOTsetBool(result, taken);
    return true;
}

bool textMember(int m1, int m2, const notationparams& params, fldval& result)
{
    // The last branch takes any other id as option B, so the caller must pass one of the four text
    // members.
    const int key = m1 == NOTidPrefServerPort     ? SRVcfgPort
                    : m1 == NOTidPrefMemoryText   ? keyLimitText
                    : m1 == NOTidPrefWebServiceOptionA ? keyOptionA
                                                  : keyOptionB;
    if (m2 == opGet) {
        str255 text, none;
        CFGgetText(group, key, text, none);
        result.setChar(text, 0);
        return true;
    }
    if (m2 == opCanAssign) {
        NOTsetBool(result, m1 != NOTidPrefMemoryText || limitsOn());
        return true;
    }
    if (m2 != opAssign)
        return false;
    str255 text;
    paramText(params, text);
    bool taken = (m1 != NOTidPrefMemoryText || limitsOn()) && (m1 != NOTidPrefWebServiceOptionB || validOptionB(text));
    if (taken) {
        // Storing the text already on file writes nothing, but the start below is still tried, so
        // assigning the same port again can start the server.
        storeText(key, text);
        // A new port starts the server when nothing runs it yet.
        if (m1 == NOTidPrefServerPort && !POOLisRunning())
            SRVautoStart();
    }
    NOTsetBool(result, taken);
    return true;
}

bool logMember(int m1, int m2, const notationparams& params, fldval& result)
{
    if (m2 == opCanAssign) {
        NOTsetBool(result, m1 != NOTidPrefOpenServiceLog);
        return true;
    }
    // Reading this member is what performs the action, so it is handled before the plain gets; an
    // assignment to it is left unhandled.
    if (m1 == NOTidPrefOpenServiceLog) {
        if (m2 != opGet)
            return false;
        SRVopenWebServiceLog();
        // The hook task (a log viewer) hears of it with the number it was given.
        fldvalbuf n;
        params.get(1, n);
        WSSnotify(WSSkindOpenLog, nullptr, nullptr, n.getLong(), nullptr);
        result.setLong(1);
        return true;
    }
    if (m2 == opGet) {
        if (m1 == NOTidPrefServiceLogMax)
            result.setLong(SRVwebServiceLogMax());
        else if (m1 == NOTidPrefServiceLogOption)
            NOTsetBool(result, memory().logOption);
        else if (m1 == NOTidPrefMemoryLimits)
            NOTsetBool(result, limitsOn());
        else
            result.setConstOrLong(firstKindConst, lastKindConst, memory().kindValue);
        return true;
    }
    if (m2 != opAssign)
        return false;
    fldvalbuf v;
    params.get(1, v);
    bool taken = true;
    if (m1 == NOTidPrefServiceLogMax) {
        // Zero and negative sizes are refused. A number equal to the current one counts as taken
        // without being set again.
        const std::int32_t n = v.getLong();
        taken = n > 0;
        if (taken && n != SRVwebServiceLogMax())
            SRVsetWebServiceLogMax(n);
    } else if (m1 == NOTidPrefServiceLogOption) {
        memory().logOption = v.getBool() == fvbYes;
    } else if (m1 == NOTidPrefMemoryLimits) {
        // This switch does not depend on limitsOn, or it could never be turned on. Turning it off
        // leaves the stored limits in the file, where gets still read them; they just can't be
        // assigned.
        storeNumber(keyLimits, v.getBool() == fvbYes ? 1 : 0);
    } else {
        bool isConst = false;
        // A value that is not one of the constants leaves the remembered kind unchanged and gives
        // a false result.
        const std::int32_t value = v.getConstValue(firstKindConst, lastKindConst, isConst);
        taken = isConst;
        if (taken)
            memory().kindValue = value;
    }
    NOTsetBool(result, taken);
    return true;
}

}  // namespace

// Routes member m1 to one of three handlers, with m2 as the operation: the number table is
// searched first, then the switch picks the text or the log members. False means that the member,
// or this operation on it, is not answered here; a refused assignment still returns true. A new
// number setting needs just a table row, while a new text or log member needs a case here and a
// branch in its handler.
bool SRVprefsAttribute(int m1, int m2, notationparams& params, fldval& result)
{
    for (const numberRow& row : numberRows)
        if (row.id == m1)
            return numberMember(row, m2, params, result);
    switch (m1) {
    case NOTidPrefServerPort:
    case NOTidPrefMemoryText:
    case NOTidPrefWebServiceOptionA:
    case NOTidPrefWebServiceOptionB: return textMember(m1, m2, params, result);
    case NOTidPrefOpenServiceLog:
    case NOTidPrefServiceLogMax:
    case NOTidPrefServiceLogOption:
    case NOTidPrefMemoryLimits:
    case NOTidPrefServerKind: return logMember(m1, m2, params, result);
    default: return false;
    }
}
