// The debugger's options and their "#DEBUG" table: see debugoptions.h.
#include "ide/debugger/debugoptions.h"

#include <algorithm>

#include "core/byteorder.h"
#include "core/config.h"
#include "core/errnums.h"
#include "core/command.h"
#include "core/keys.h"
#include "core/queue.h"
#include "ide/debugger/debugger.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/systables.h"
#include "server/tracelog.h"

namespace {

// The block in use, shared by every function below. DBGoptions hands it out by reference, so a
// caller's change takes effect at once; until loaded is true it does not yet hold the maximum from
// the settings.
DBGoptionBlock options;
// Lies outside the packed block, so storing, loading or resetting the other options leaves it as
// it is.
bool eventBreak = false;
bool loaded = false;

std::int32_t settingsMaximum()
{
    std::int32_t maximum = DBGdefaultTraceMaximum;
    CFGget(DBGcfgTraceGroup, DBGcfgTraceMaximum, maximum, DBGdefaultTraceMaximum);
    return maximum;
}

DBGoptionBlock defaults()
{
    DBGoptionBlock d;
    d.traceMaximum = settingsMaximum();
    return d;
}

bool* switchOf(DBGoptionBlock& o, int line)
{
    // Null marks a line that is an action or the event break, which the callers handle apart from
    // the six switches.
    switch (line) {
    case DBGoptTraceAlways: return &o.traceAlways;
    case DBGoptIgnoreErrors: return &o.ignoreErrors;
    case DBGoptIgnoreCommands: return &o.ignoreCommands;
    case DBGoptBreakKeyOff: return &o.breakKeyOff;
    case DBGoptEditorDefault1: return &o.editorDefault1;
    case DBGoptEditorDefault2: return &o.editorDefault2;
    default: return nullptr;
    }
}

void switchesFrom(const unsigned char* p, DBGoptionBlock& o)
{
    // This order is the stored format, one byte each from byte 0 to byte 5, and must match the
    // list in DBGpackOptions. Any nonzero byte reads as on.
    bool* s[] = {&o.traceAlways, &o.ignoreErrors, &o.ignoreCommands, &o.breakKeyOff, &o.editorDefault1,
                 &o.editorDefault2};
    for (int i = 0; i < 6; ++i)
        *s[i] = p[i] != 0;
}

void openTraceLog()
{
    if (qeventqueue* q = EVTmainQueue())
        q->pushHead(new qcmdevent(ACMDtraceLog));
}

tqappfile* libraryOr(tqappfile* library)
{
    return library ? library : dynamic_cast<tqappfile*>(APPgetCurrentLibrary());
}

}  // namespace

DBGoptionBlock& DBGoptions()
{
    // The defaults are fetched at first use because the maximum comes from the configuration.
    // After that a changed setting shows only through a reset or a load.
    if (!loaded) {
        loaded = true;
        options = defaults();
    }
    return options;
}

bool& DBGeventBreak() { return eventBreak; }

void DBGresetOptions()
{
    loaded = true;
    options = defaults();
}

std::string DBGpackOptions(const DBGoptionBlock& o)
{
    // Zero-filled, 34 bytes in all: the 24-byte header and the 10-byte block. The header carries
    // the block's offset at byte 6 and its length at byte 8, and DBGunpackOptions finds the block
    // through these two.
    std::string block(std::size_t(LIBtableHeader + DBGoptionBytes), '\0');
    auto* p = reinterpret_cast<unsigned char*>(block.data());
    p[0] = DBGtableFormat;
    BYTEputShortBE(std::uint16_t(LIBtableHeader), p + 6);
    BYTEputLongBE(std::uint32_t(DBGoptionBytes), p + 8);
    unsigned char* d = p + LIBtableHeader;
    const bool s[] = {o.traceAlways, o.ignoreErrors, o.ignoreCommands, o.breakKeyOff, o.editorDefault1,
                      o.editorDefault2};
    for (int i = 0; i < 6; ++i)
        d[i] = s[i] ? 1 : 0;
    // A maximum of 200 becomes the bytes 00 00 00 C8 at block bytes 6 to 9.
    BYTEputLongBE(std::uint32_t(o.traceMaximum), d + 6);
    return block;
}

bool DBGunpackOptions(const std::string& stored, DBGoptionBlock& out)
{
    out = defaults();
    if (stored.size() < std::size_t(LIBtableHeader))
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(stored.data());
    const std::uint32_t offset = BYTEgetShortBE(p + 6), length = BYTEgetLongBE(p + 8);
    // The offset is compared with the size first, so the unsigned subtraction cannot wrap. With 34
    // bytes stored and offset 24, 10 bytes remain and a length of 11 is refused.
    if (offset < std::uint32_t(LIBtableHeader) || offset > stored.size() || length > stored.size() - offset)
        return false;
    const unsigned char* d = p + offset;
    // The length alone tells the older form. Only its six switches are read; out keeps the maximum
    // that defaults() put there.
    if (length == std::uint32_t(DBGoldOptionBytes)) {
        switchesFrom(d, out);
        return true;
    }
    if (length > std::uint32_t(DBGoptionBytes))
        return false;
    // A shorter block is read over the defaults' own image.
    std::string image = DBGpackOptions(out).substr(std::size_t(LIBtableHeader));
    // Only the first length bytes are replaced: a 6-byte block brings its switches and leaves the
    // default maximum in bytes 6 to 9.
    std::copy(d, d + length, reinterpret_cast<unsigned char*>(image.data()));
    const auto* b = reinterpret_cast<const unsigned char*>(image.data());
    switchesFrom(b, out);
    std::uint32_t maximum = BYTEgetLongBE(b + 6);
    // Limited to a full block: in a shorter one, some or all of the maximum's bytes come from the
    // default image, which has the most significant byte first.
    if ((p[0] & DBGotherByteOrder) && length == std::uint32_t(DBGoptionBytes))
        maximum = std::uint32_t(b[9]) << 24 | std::uint32_t(b[8]) << 16 | std::uint32_t(b[7]) << 8 | b[6];
    out.traceMaximum = std::int32_t(maximum);
    return true;
}

int DBGsaveOptions(tqappfile& library) { return LIBwriteTableBlock(library, DBGoptionsTable, DBGpackOptions(DBGoptions())); }

void DBGloadOptions(tqappfile& library)
{
    std::string stored;
    DBGoptionBlock read;
    // One fallback serves both a table that could not be read and a block that was refused.
    if (LIBreadTableBlock(library, DBGoptionsTable, stored) != 0 || !DBGunpackOptions(stored, read))
        read = defaults();
    // Set so that the next DBGoptions call does not put the defaults over what was just loaded.
    loaded = true;
    options = read;
    DBGsetTraceMaximum(options.traceMaximum);
}

int DBGoptionCommand(tqappfile* library, int line)
{
    DBGoptionBlock& o = DBGoptions();
    if (bool* s = switchOf(o, line)) {
        *s = !*s;
        // The second editor default needs the first; the first off takes the second with it.
        if (line == DBGoptEditorDefault1 && !o.editorDefault1)
            o.editorDefault2 = false;
        if (line == DBGoptEditorDefault2 && o.editorDefault2)
            o.editorDefault1 = true;
        // The tracing state in use is a separate flag, so it has to follow the switch here.
        if (line == DBGoptTraceAlways)
            DBGglobal().tracing = o.traceAlways;
        return 0;
    }
    switch (line) {
    case DBGoptEventBreak: eventBreak = !eventBreak; return 0;
    case DBGoptOpenTraceLog: openTraceLog(); return 0;
    case DBGoptSave:
        if (tqappfile* l = libraryOr(library))
            return DBGsaveOptions(*l);
        return 0;
    case DBGoptLoad:
        if (tqappfile* l = libraryOr(library))
            DBGloadOptions(*l);
        return 0;
    default: return 0;
    }
}

void DBGoptionState(int line, bool& checked, bool& disabled, bool& unavailable)
{
    disabled = unavailable = false;
    DBGoptionBlock& o = DBGoptions();
    const bool* s = switchOf(o, line);
    // Reads as: the switch when the line has one, otherwise true only for the event break line
    // while that option is on.
    checked = s ? *s : line == DBGoptEventBreak && eventBreak;
}

bool DBGwindowIsOpen(int window)
{
    if (window != DBGoptTraceAlways && window != DBGoptEventBreak)
        return false;
    bool open = false, disabled = false, unavailable = false;
    DBGoptionState(window, open, disabled, unavailable);
    return open;
}

void DBGtoggleWindow(int window)
{
    // No library is needed, since only the store and load lines use it.
    if (window == DBGoptTraceAlways || window == DBGoptEventBreak)
        DBGoptionCommand(nullptr, window);
}

// ---- shortcut keys

const int DBGshortcutCommands[DBGshortcutCount] = {DBGgo,        DBGgoPointHere, DBGstepInto,
                                                   DBGstepOver,  DBGtrace,       DBGbreakpointHere,
                                                   DBGoneTimeHere, DBGclearAllBreakpoints, DBGclearWatchFlags};

DBGshortcutKeys DBGdefaultShortcuts()
{
    // Ctrl+Shift with a letter; the go point has none.
    const char letters[DBGshortcutCount + 1] = "G\0SVTBOCF";
    DBGshortcutKeys k;
    // Index 1 is the zero inside the literal. It is skipped so that its entry stays 0 as a whole,
    // without stray Shift and Ctrl bits.
    for (int i = 0; i < DBGshortcutCount; ++i)
        if (i != 1)
            k.keys[i] = uint16_t(uint8_t(letters[i]) | DBGkeyShift | DBGkeyCtrl);
    return k;
}

DBGshortcutKeys DBGloadShortcuts(bool useDefaults)
{
    int32_t stored[DBGshortcutCount] = {};
    if (useDefaults || !CFGgetShortList(DBGcfgEditorGroup, DBGcfgShortcuts, stored, DBGshortcutCount))
        return DBGdefaultShortcuts();
    DBGshortcutKeys k;
    for (int i = 0; i < DBGshortcutCount; ++i)
        k.keys[i] = uint16_t(stored[i]);
    return k;
}

void DBGsaveShortcuts(const DBGshortcutKeys& keys)
{
    int32_t stored[DBGshortcutCount];
    for (int i = 0; i < DBGshortcutCount; ++i)
        stored[i] = keys.keys[i];
    CFGsetShortList(DBGcfgEditorGroup, DBGcfgShortcuts, stored, DBGshortcutCount);
}

uint16_t DBGshortcutOf(const qkey& key)
{
    uint16_t v = key.code;
    if (key.flags & qkey::virtualBit)
        v |= DBGkeyVirtual;
    if (key.flags & qkey::shiftBit)
        v |= DBGkeyShift;
    if (key.flags & qkey::altBit)
        v |= DBGkeyAlt;
    if (key.flags & qkey::ctrlBit)
        v |= DBGkeyCtrl;
    return v;
}

int DBGshortcutCommand(const DBGshortcutKeys& keys, const qkey& key)
{
    const uint16_t v = DBGshortcutOf(key);
    // Letters match without regard to case.
    auto fold = [](uint16_t k) {
        // Virtual keys are left alone because their codes are not characters. With Ctrl and Shift,
        // 'g' is 0x0567 and folds to 0x0547, the value of 'G'.
        uint8_t c = uint8_t(k);
        return !(k & DBGkeyVirtual) && c >= 'a' && c <= 'z' ? uint16_t((k & 0xFF00) | (c - 32)) : k;
    };
    // The flag bits must match exactly, and an entry with a zero low byte matches nothing. When
    // two commands share a key, the first in the list wins.
    for (int i = 0; i < DBGshortcutCount; ++i)
        if (uint8_t(keys.keys[i]) != 0 && fold(keys.keys[i]) == fold(v))
            return DBGshortcutCommands[i];
    return 0;
}
