// Conversion of older libraries and class records: see conversion.h.
#include "library/conversion.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "library/classformat.h"
#include "library/colourmap.h"
#include "library/errnums.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/services.h"
#include "library/systables.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Library record slots that conversion writes.
constexpr int slotDefaultColour = 32;
constexpr int slotOldOrigin = 35;
constexpr int slotStartupTask = 36;
constexpr int slotLibraryFlags = 38;
constexpr int32_t currentLibraryFlags = 8193;

// Old colour codes: below this an entry of the colour map, from it on a system colour.
constexpr int32_t oldSystemColourBase = 2000;
constexpr uint32_t systemColourBase = 0x8000001Eu;

// Texts.
constexpr int textTraceConverting = 9188;  // the trace line after the file name
constexpr std::int32_t traceLinesShown = 10000;
constexpr int textWorkingVersion5 = 513;
constexpr int textWorkingOlder = 509;       // followed by the file name
constexpr int textWorkingClass = 514;       // with the class name
constexpr int textWorkingReferences = 515;  // with the class name
constexpr int textStartupTaskName = 19246;
constexpr int textTraceFailed = 19244;
constexpr int textTraceNotWritten = 19245;
constexpr int textTraceTooOld = 19248;
constexpr int textFirstObsoleteTable = 9180;
constexpr int textLastObsoleteTable = 9188;

// The ticks between two looks at the user's events while classes are converted.
constexpr int32_t pumpTicks = 20;

// Text n with the name in place of its "$" (after it, with a space, when it has none).
void textWithName(int n, const strxxx& name, str255& out)
{
    str255 text;
    RESloadString(n, text);
    int dollar = text.pos('$', STRtagNeutral);
    out.set("", text.tag());
    if (!dollar) {
        out = text;
        if (out.length())
            out.concat(' ', STRtagNeutral);
        out.concat(name);
        return;
    }
    out.set(text.chars(), dollar - 1, text.tag());
    out.concat(name);
    out.concat(text.chars() + dollar, text.length() - dollar, text.tag());
}

void trace(const strxxx& line)
{
    const LIBservices& s = LIBserviceTable();
    if (s.traceLine)
        s.traceLine(line);
}

void working(const strxxx& text)
{
    const LIBservices& s = LIBserviceTable();
    if (s.workingOpen)
        s.workingOpen(text);
}

int32_t librarySlot(tqappfile& library, int slot)
{
    fldvalbuf v;
    library.readLibraryColumn(slot, v);
    return v.type() == fftEmpty ? 0 : v.getLong();
}

int setLibrarySlot(tqappfile& library, int slot, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    return library.writeLibraryColumn(slot, v, true);
}

int setLibrarySlotText(tqappfile& library, int slot, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    return library.writeLibraryColumn(slot, v, true);
}

// The record definition a "#LIBVARS" table block holds after its header (the header's offset 6
// the data's offset, offset 8 its length, most significant byte first); null when the block holds
// none that reads whole.
recdef* variablesOfTable(const std::string& block)
{
    const auto* p = reinterpret_cast<const unsigned char*>(block.data());
    const size_t size = block.size();
    if (size < size_t(LIBtableHeader))
        return nullptr;
    const uint32_t offset = BYTEgetShortBE(p + 6);
    const uint32_t length = BYTEgetLongBE(p + 8);
    if (offset < uint32_t(LIBtableHeader) || offset > size || length == 0 || length > size - offset)
        return nullptr;
    int error = 0;
    recdef* def = RECDEFread(p + offset, int32_t(length), error);
    if (def && error) {
        RECDEFdelete(def);
        def = nullptr;
    }
    return def;
}

// Classes whose methods ran in the library's one task before tasks were classes: their task
// class becomes the start-up task.
bool runsInStartupTask(int kind)
{
    return kind == LIBkindWindow || kind == LIBkindReport || kind == LIBkindRemoteForm || kind == LIBkindMenu ||
           kind == LIBkindSearch;
}

// Stamps the class record as current and writes it back (1272 when it cannot be written).
int stampCurrent(tqappfile& library, int32_t number, crb& record)
{
    record.setLong(LIBslotVersion, LIBrecordVersion);
    library.setClassChanged(number, true);
    return library.writeBackClass(number, nullptr) ? CONVerrWriteBack : 0;
}

struct classEntry {
    int32_t number;
    int kind;
    str255 name;
};

// Every class in name order, hidden ones too (the library record is not a class).
std::vector<classEntry> classesByName(tqappfile& library)
{
    std::vector<classEntry> out;
    int32_t number = 0;
    str255 name;
    int kind = 0;
    while (library.nextClass(number, name, kind, true, true)) {
        if (number != LIBlibraryRecord && !tqappfile::isCacheOnlyNumber(number))
            out.push_back({number, kind, name});
        if (out.size() > 1000000)
            break;
    }
    return out;
}

// Version 4 libraries written by a build that already kept menus in the current layout need no
// conversion of their classes: their first menu class tells.
bool menusAlreadyCurrent(tqappfile& library)
{
    int32_t number = 0;
    str255 name;
    if (!library.nextClassOfKind(number, LIBkindMenu, name, true, true) || !number)
        return false;
    int error = 0;
    std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(&library, number, error));
    const bool current = format && !error && format->lineCount(false) > 0;
    format.reset();
    library.dropClass(number);
    return current;
}

// The class of that name and kind, or 0.
int32_t classNamed(tqappfile& library, const strxxx& name, int kind)
{
    int32_t number = 0;
    int found = 0;
    return library.findClassByName(name, number, found, true, true) && found == kind ? number : 0;
}

// One class's turn in a conversion pass: false when the conversion must end (1272).
bool convertInPass(tqappfile& library, const classEntry& c, bool alreadyConverted)
{
    TIMEdelay(false, pumpTicks, false);
    crb* record = nullptr;
    if (library.getClassRecord(c.number, record, false) || !record)
        return true;
    if (!alreadyConverted) {
        str255 text;
        textWithName(textWorkingClass, c.name, text);
        working(text);
    }
    bool goOn = true;
    if (record->getLong(LIBslotVersion) < LIBrecordVersion) {
        int error =
            alreadyConverted ? stampCurrent(library, c.number, *record) : CONVclass(library, c.number, *record, true);
        if (error) {
            const int text = error == CONVerrTooOld      ? textTraceTooOld
                             : error == CONVerrWriteBack ? textTraceNotWritten
                                                         : textTraceFailed;
            str255 line;
            textWithName(text, c.name, line);
            trace(line);
            goOn = error != CONVerrWriteBack;
        }
        if (error == CONVerrTooOld && library.classExists(c.number)) {
            // A class too old to read becomes an empty class of its kind, so the library opens.
            int e = 0;
            std::unique_ptr<APPFMT> fresh(APPFMTnewFormatForRecord(c.kind, nullptr, &library, e));
            if (fresh && !e && fresh->record()) {
                library.replaceClassRecord(c.number, *fresh->record());
                library.writeBackClass(c.number, nullptr);
            }
        }
    }
    library.releaseClassRecord(c.number);
    library.dropClass(c.number);
    return goOn;
}

}  // namespace

uint32_t CONVcolour(tqappfile& library, int32_t oldCode, uint32_t fallback)
{
    if (oldCode == 0)
        return fallback;
    if (oldCode >= oldSystemColourBase)
        return systemColourBase + uint32_t(oldCode - oldSystemColourBase);
    if (oldCode < 0)
        return uint32_t(-1);
    return COLmapColour(library, oldCode);
}

int CONVclass(tqappfile& library, int32_t number, crb& record, bool skipReferences)
{
    const int version = record.getLong(LIBslotVersion);
    if (version >= LIBrecordVersion)
        return 0;
    if (version <= 0)
        return CONVerrNoVersion;
    if (version <= 2)
        return CONVerrTooOld;
    int error = 0;
    std::unique_ptr<APPFMT> format(number == LIBlibraryRecord ? nullptr
                                                              : APPFMTnewFormatForClass(&library, number, error));
    if (format && !error) {
        if (version <= 4 && runsInStartupTask(format->getClassKind())) {
            str255 task;
            RESloadStringConv(textStartupTaskName, task, STRtagInternal);
            fldvalbuf v;
            v.setChar(task, 0);
            library.writeClassColumn(number, LIBcolTaskClass, v);
        }
        if (version <= 4) {
            format->upgradeData(version == 4);
            format->rebuildIndexes(false);
            if (!skipReferences)
                format->upgradeMethods(false);
        }
        // Every older class leaves with its name indexes built as the current format keeps them.
        if (version == 5)
            format->rebuildIndexes(false);
    }
    format.reset();
    return stampCurrent(library, number, record);
}

void CONVlibraryVariables(tqappfile& library)
{
    str255 taskName;
    RESloadStringConv(textStartupTaskName, taskName, STRtagInternal);
    // The variables of the old table, read before anything changes.
    recdef* variables = nullptr;
    const int32_t oldTable = classNamed(library, str255("#LIBVARS", STRtagInternal), LIBkindSystemTable);
    if (oldTable) {
        std::string block;
        if (LIBreadTableBlock(library, "#LIBVARS", block) == 0)
            variables = variablesOfTable(block);
    }

    setLibrarySlotText(library, slotStartupTask, taskName);
    int32_t task = classNamed(library, taskName, LIBkindTask);
    if (!task && library.createClass(taskName, LIBkindTask, task))
        task = 0;
    bool taken = false;
    if (task && variables) {
        // The variables are the task's class variables, which every kind with methods keeps the
        // same way.
        int error = 0;
        auto format = std::make_unique<INSTFMT>(&library, task, error);
        if (!error && format->hasRecord()) {
            format->setClassVars(variables, true, true);
            variables = nullptr;
            taken = format->saveClass(true) == 0;
        }
        format.reset();
        library.dropClass(task);
    }
    if (variables)
        RECDEFdelete(variables);
    // The old table goes only once its variables live in the task: nothing is lost when they
    // could not be read.
    if (oldTable && taken)
        library.deleteClass(oldTable);
}

bool CONVlibrary(tqappfile& library, int version, bool& converted)
{
    if (version >= LIBrecordVersion)
        return true;
    const LIBservices& s = LIBserviceTable();
    str255 fileName;
    library.getFileName(fileName);
    // A conversion that may ask shows what it does and what failed in the trace log.
    if (!libfile::noQuestions() && s.showTrace)
        s.showTrace(traceLinesShown);
    {
        str255 line = fileName;
        str255 text;
        RESloadString(textTraceConverting, text);
        line.concat(' ', STRtagNeutral);
        line.concat(text);
        trace(line);
        str255 message;
        if (version == 5)
            RESloadString(textWorkingVersion5, message);
        else
            textWithName(textWorkingOlder, fileName, message);
        working(message);
    }
    if (version <= 4)
        setLibrarySlot(library, slotOldOrigin, 1);
    setLibrarySlot(library, slotLibraryFlags, currentLibraryFlags);
    const bool alreadyConverted = version == 4 && menusAlreadyCurrent(library);
    if (version <= 4)
        CONVlibraryVariables(library);
    if (int32_t old = librarySlot(library, slotDefaultColour)) {
        uint32_t colour = CONVcolour(library, old, CONVdefaultColour);
        if (colour == uint32_t(-1))
            colour = CONVdefaultColour;
        setLibrarySlot(library, slotDefaultColour, int32_t(colour));
    }

    bool ended = false;
    const std::vector<classEntry> classes = classesByName(library);
    for (int pass = 0; pass < 2 && !ended; ++pass) {
        for (const classEntry& c : classes) {
            if ((c.kind == LIBkindFile) != (pass == 0))
                continue;
            if (!convertInPass(library, c, alreadyConverted)) {
                ended = true;
                break;
            }
        }
        if (pass == 0 && !alreadyConverted) {
            converted = true;
            library.notifyFileClasses();
        }
    }

    if (version <= 4 && !alreadyConverted && !ended) {
        std::vector<classEntry> byNumber = classes;
        std::sort(byNumber.begin(), byNumber.end(),
                  [](const classEntry& a, const classEntry& b) { return a.number < b.number; });
        for (const classEntry& c : byNumber) {
            if (!library.classExists(c.number))
                continue;
            TIMEdelay(false, pumpTicks, false);
            str255 text;
            textWithName(textWorkingReferences, c.name, text);
            working(text);
            int error = 0;
            std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(&library, c.number, error));
            if (format && !error)
                format->upgradeMethods(false);
            // The rewrite marks the class changed when it changed a line.
            if (format && !error && library.isClassChanged(c.number) && library.writeBackClass(c.number, nullptr)) {
                str255 line;
                textWithName(textTraceNotWritten, c.name, line);
                trace(line);
                ended = true;
            }
            format.reset();
            library.dropClass(c.number);
            if (ended)
                break;
        }
    }

    // System tables of older versions that have no use now.
    for (int n = textFirstObsoleteTable; n < textLastObsoleteTable; ++n) {
        str255 name;
        RESloadStringConv(n, name, STRtagInternal);
        if (!name.length())
            break;
        if (int32_t number = classNamed(library, name, LIBkindSystemTable))
            library.deleteClass(number);
    }
    for (int n = 1; n <= 8; ++n)
        library.setPasswordLevel(n, 0);

    // The library record last: while it is older, the next open converts again.
    if (!ended) {
        crb* record = nullptr;
        if (library.getClassRecord(LIBlibraryRecord, record, false) == 0 && record) {
            if (stampCurrent(library, LIBlibraryRecord, *record))
                ended = true;
            library.releaseClassRecord(LIBlibraryRecord);
        } else
            ended = true;
    }
    if (s.workingClose)
        s.workingClose();
    return !ended;
}
