// The print and file tables: units and the print job for a component, and the OS file object.
//
// Print positions a component gives are in 1/25400 inch; the conversions round halves away from
// zero at the device context's resolution or at the screen's. Print operations whose object model
// this program does not have (job output, destinations by number, stored settings records) answer
// a print error and change nothing. Destinations a component registers (62 to 64) are the print
// layer's registered destinations, their messages passed on to the component's procedure. File objects a component holds are the ones slot 0 made: a pointer
// that is none of them is refused.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/errnums.h"
#include "core/file.h"
#include "core/strings.h"
#include "external/callbacks.h"
#include "external/cbguard.h"
#include "os/dynlib.h"
#include "platform/appinit.h"
#include "platform/filedialog.h"
#include "print/destination.h"
#include "print/destreg.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/units.h"

namespace {

using cbslot::lax;
using cbslot::strict;

int32_t dcPixelsToUnits(os::Dc* dc, int32_t pixels, uint8_t vertical)
{
    return PRIdevicePixelsToMicrons(dc, pixels, vertical);
}
int32_t screenPixelsToUnits(int32_t pixels, uint8_t vertical) { return PRIscreenPixelsToMicrons(pixels, vertical); }

int32_t measureToUnits(const double* measure)
{
    int32_t out = 0;
    PRImeasureToMicrons(measure, out);
    return out;
}

int32_t dcUnitsToPixels(os::Dc* dc, int32_t units, uint8_t vertical)
{
    return PRIdeviceMicronsToPixels(dc, units, vertical);
}
int32_t screenUnitsToPixels(int32_t units, uint8_t vertical) { return PRIscreenMicronsToPixels(units, vertical); }

double unitsToMeasure(int32_t units)
{
    double out = 0;
    PRImicronsToMeasure(units, out);
    return out;
}

void dcRectToUnits(os::Dc* dc, const PRIrect& pixels, PRIrect& out) { PRIdeviceRectToMicrons(dc, pixels, out); }
void screenRectToUnits(const PRIrect& pixels, PRIrect& out) { PRIscreenRectToMicrons(pixels, out); }
void dcRectToPixels(os::Dc* dc, const PRIrect& units, PRIrect& out) { PRIdeviceRectToPixels(dc, units, out); }
void screenRectToPixels(const PRIrect& units, PRIrect& out) { PRIscreenRectToPixels(units, out); }

int32_t getJob() { return PRIgetJob(); }
int32_t releaseJob() { return PRIreleaseJob(); }

// The print operations without an object model here.
int32_t notEntered() { return PRIerrNotEntered; }
int32_t noDestinationType() { return 2; }
int32_t answerZero() { return 0; }
uint8_t answerTrue() { return 1; }
uint8_t answerFalse() { return 0; }
void* noObject() { return nullptr; }
int32_t noSettings() { return 8; }

uint8_t chooseFile(strxxx& out)
{
    DLGfileDialogSpec spec;
    if (!DLGfileDialog(spec)) {
        out.setLength(0);
        return 0;
    }
    out.set(spec.fileName.data(), int(spec.fileName.size()), STRtagOs);
    return 1;
}

int32_t defaultKind(void*, int32_t* kind)
{
    if (kind)
        *kind = 0;
    return 0;
}

// ---- destinations that components register ------------------------------------------------------------

// The print layer calls one host procedure for every registered destination; it passes the call
// on to the procedure the component registered for the destination's number. While a
// registration is being made the new procedure answers, so that the component sees its
// destination's creation (and, when the component refuses, its deletion).
std::array<ECOdestProc, PRDtableSize> destProcs{};
ECOdestProc registering = nullptr;

std::int32_t toComponent(PRIdocument* document, prioutobj* destination, std::int32_t instance, int message, void* p,
                         void* q, void* r)
{
    ECOdestProc proc = registering;
    if (!proc) {
        const int n = static_cast<prioutreg*>(destination)->number;
        proc = n >= 1 && n <= PRDtableSize ? destProcs[std::size_t(n - 1)] : nullptr;
    }
    return proc ? proc(document, destination, instance, message, p, q, r) : PRIerrNoDestination;
}

bool componentNumber(int n) { return n >= 1 && n <= PRDtableSize && PRDliveWrapper(PRDget(n)); }

int32_t unregisterDestination(int32_t number)
{
    if (!componentNumber(number))
        return PRIerrNoDestination;
    const int e = PRDunregister(number);  // the component hears of its destination's deletion
    destProcs[std::size_t(number - 1)] = nullptr;
    return e;
}

// A null record or procedure is refused with 2 (a neutral 0 would read as success).
int32_t registerDestination(ECOdestInfo* record, int32_t baseKind, ECOdestProc procedure)
{
    if (!record)
        return PRIerrNoDestination;
    ECOdestInfo& given = *record;
    given.number = given.number >= 1 && given.number <= PRDdde ? given.number : 0;
    if (!procedure)
        return PRIerrNoDestination;
    PRDinfo info;
    info.number = given.number;
    info.iconBitmap = given.iconBitmap;
    info.registration1 = given.registration1;
    info.registration2 = given.registration2;
    info.flags = given.flags;
    info.name.set(given.name, int(strnlen(given.name, sizeof given.name)), STRtagOs);
    info.icon = given.icon;
    info.flags2 = given.flags2;
    // A built-in number registered before goes back to its owner's procedure for its deletion.
    if (componentNumber(info.number))
        unregisterDestination(info.number);
    struct during {
        explicit during(ECOdestProc p) { registering = p; }
        ~during() { registering = nullptr; }
    } scope(procedure);
    const int e = PRDregister(info, baseKind, toComponent);
    if (e == 0)
        destProcs[std::size_t(info.number - 1)] = procedure;
    given.number = info.number;
    return e;
}

// The default behaviour, asked for a destination the component was given: any other pointer is
// refused.
int32_t destinationDefault(void* destination, int32_t message, void* p, void* q, void* r)
{
    prioutreg* wrapper = PRDliveWrapper(destination);
    return wrapper ? PRIdestinationMessage(wrapper, message, p, q, r) : PRIerrNoDestination;
}

// ---- destinations by number ---------------------------------------------------------------------------

constexpr int32_t noDestination = PRIerrNoDestination;

int32_t unprepareNumber(int32_t number) { return PRDget(number) ? PRDunprepare(number) : noDestination; }

int32_t writeTextNumber(int32_t number, const char* text, int32_t length, uint8_t newLine, uint8_t formFeed)
{
    if (!PRDget(number) || (!text && length != 0) || length < 0)
        return noDestination;
    return PRDsendText(number, nullptr, text ? text : "", length, newLine != 0, formFeed != 0);
}

int32_t writeDataNumber(int32_t number, const void* data, int32_t length)
{
    if (!PRDget(number) || (!data && length != 0) || length < 0)
        return noDestination;
    return PRDsendData(number, data ? data : "", length);
}

int32_t flushNumber(int32_t number) { return PRDget(number) ? PRDflush(number, nullptr) : noDestination; }

uint8_t isPreparedNumber(int32_t number)
{
    prioutobj* o = PRDget(number);
    return o && o->isPrepared() ? 1 : 0;
}

// A text of the host as a NUL-ended one of at most size - 1 bytes.
void putText(char* out, std::size_t size, const char* text, std::size_t length)
{
    const std::size_t n = std::min(length, size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

int32_t nameOfNumber(int32_t number, char* out)
{
    if (!out)
        return noDestination;
    str255 name;
    const int e = PRDgetName(number, name);
    putText(out, 32, name.cstring(STRtagOs), std::size_t(name.length()));
    return e;
}

int32_t infoOfNumber(int32_t number, ECOdestInfo* out)
{
    if (!out)
        return noDestination;
    PRDinfo info;
    const int e = PRDgetInfo(number, info);
    if (e)
        return e;
    std::memset(out, 0, sizeof *out);
    out->number = info.number;
    out->iconBitmap = info.iconBitmap;
    out->registration1 = info.registration1;
    out->registration2 = info.registration2;
    out->flags = info.flags;
    str255 name;
    name.set(info.name.chars(), info.name.length(), info.name.tag());
    const char* text = name.cstring(STRtagOs);
    std::memcpy(out->name, text, std::min(std::size_t(name.length()), sizeof out->name));
    out->icon = info.icon;
    out->flags2 = info.flags2;
    return 0;
}

int32_t setInfoOfNumber(int32_t number, const ECOdestInfo* given)
{
    if (!given)
        return noDestination;
    PRDinfo info;
    info.number = number;
    info.icon = given->icon;
    info.flags2 = given->flags2;
    info.name.set(given->name, int(strnlen(given->name, sizeof given->name)), STRtagOs);
    return PRDsetInfo(number, info);
}

int32_t lineEndOfNumber(int32_t number, char* out)
{
    if (!out)
        return noDestination;
    std::string end;
    const int e = PRDlineEnd(number, end);
    putText(out, 8, end.data(), end.size());
    return e;
}

}  // namespace

void CALLBACKdropDestinationsOf(os::Library* library)
{
    for (int n = 1; n <= PRDtableSize; ++n) {
        ECOdestProc proc = destProcs[std::size_t(n - 1)];
        if (proc && os::holdsAddress(library, reinterpret_cast<const void*>(proc)))
            unregisterDestination(n);
    }
}

namespace {

// The print data after a 64-byte header.
void* printData(unsigned char* header) { return header ? header + 64 : nullptr; }

// clang-format off
const cbslot::entry printEntries[] = {
    {0, strict<dcPixelsToUnits>()}, {1, strict<screenPixelsToUnits>()}, {2, strict<measureToUnits>()},
    {3, strict<dcUnitsToPixels>()}, {4, strict<screenUnitsToPixels>()}, {5, strict<unitsToMeasure>()},
    {6, strict<dcRectToUnits>()}, {7, strict<screenRectToUnits>()}, {8, strict<dcRectToPixels>()},
    {9, strict<screenRectToPixels>()}, {10, lax<notEntered>()}, {11, lax<notEntered>()},
    {12, strict<getJob>()}, {13, strict<releaseJob>()}, {14, lax<notEntered>()}, {15, lax<notEntered>()},
    {16, lax<notEntered>()}, {17, lax<notEntered>()}, {18, lax<notEntered>()}, {19, lax<notEntered>()},
    {20, lax<noObject>()}, {21, lax<noObject>()}, {22, lax<notEntered>()}, {23, lax<notEntered>()},
    {24, lax<notEntered>()}, {25, lax<notEntered>()}, {26, lax<notEntered>()}, {27, lax<notEntered>()},
    {28, lax<notEntered>()}, {29, lax<notEntered>()}, {30, lax<notEntered>()}, {31, lax<notEntered>()},
    {32, lax<notEntered>()}, {33, lax<notEntered>()}, {34, lax<answerZero>()}, {35, lax<notEntered>()},
    {36, lax<notEntered>()}, {37, lax<notEntered>()}, {38, lax<notEntered>()}, {39, lax<notEntered>()},
    {40, lax<noDestinationType>()}, {41, lax<noDestinationType>()}, {42, lax<unprepareNumber>()},
    {43, lax<writeTextNumber>()}, {44, lax<writeDataNumber>()}, {45, lax<flushNumber>()},
    {46, lax<isPreparedNumber>()}, {47, lax<nameOfNumber>()}, {48, lax<infoOfNumber>()},
    {49, lax<setInfoOfNumber>()}, {50, lax<lineEndOfNumber>()}, {51, lax<noSettings>()},
    {52, lax<noSettings>()}, {53, lax<noObject>()}, {54, lax<answerZero>()}, {55, lax<noSettings>()},
    {56, lax<noObject>()}, {57, lax<answerZero>()}, {58, lax<noSettings>()}, {59, lax<noSettings>()},
    {60, lax<noSettings>()}, {61, lax<noSettings>()}, {62, lax<registerDestination>()}, {63, lax<unregisterDestination>()},
    {64, lax<destinationDefault>()}, {66, lax<answerTrue>()}, {67, lax<notEntered>()}, {68, lax<notEntered>()},
    {69, lax<notEntered>()}, {70, lax<answerFalse>()}, {71, strict<chooseFile>()}, {72, lax<notEntered>()},
    {73, lax<noSettings>()}, {74, lax<notEntered>()}, {75, lax<defaultKind>()}, {76, lax<noSettings>()},
    {77, lax<noSettings>()}, {78, lax<noSettings>()}, {79, lax<answerZero>()}, {80, lax<answerZero>()},
    {81, lax<noSettings>()}, {82, lax<noSettings>()}, {83, lax<printData>()},
};
// clang-format on

// ---- files -------------------------------------------------------------------------------------------

std::unordered_set<const qfile*> givenFiles;

qfile* file(qfile* f) { return f && givenFiles.count(f) ? f : nullptr; }

qfile* newFile()
{
    auto* f = new qfile;
    givenFiles.insert(f);
    return f;
}

void deleteFile(qfile* f)
{
    if (!file(f))
        return;
    givenFiles.erase(f);
    f->close();
    delete f;
}

int16_t create(qfile* f, const strxxx& name, int32_t flags)
{
    return file(f) ? int16_t(f->create(name, FILEfolder(), flags & 1)) : int16_t(FILEerrNotOpen);
}

int16_t createTemp(qfile* f) { return file(f) ? int16_t(f->createTemp(true)) : int16_t(FILEerrNotOpen); }

int16_t open(qfile* f, const strxxx& name, int32_t access, int32_t share)
{
    return file(f) ? int16_t(f->open(name, access == 0, share == 0)) : int16_t(FILEerrNotOpen);
}

void close(qfile* f)
{
    if (file(f))
        f->close();
}

int16_t deleteNamed(const strxxx& name) { return int16_t(FILEdelete(name, FILEfolder())); }
void noOperation() {}

void prefixFolder(strxxx& name, const strxxx& folder)
{
    std::string text(reinterpret_cast<const char*>(folder.chars()), size_t(folder.length()));
    FILEprefixFolder(name, FILEfolder(text.c_str()));
}

uint8_t exists(const strxxx& name) { return FILEexists(name); }

bool usable(qfile* f) { return file(f) && f->isOpen(); }

int16_t read(qfile* f, int32_t position, void* buffer, int32_t count)
{
    if (!usable(f))
        return int16_t(FILEerrNotOpen);
    if (count < 0 || (!buffer && count > 0))
        return int16_t(FILEerrNotOpen);
    return int16_t(f->read(buffer, position, count));
}

int16_t readCount(qfile* f, void* buffer, int32_t position, int32_t count, int32_t* got)
{
    if (got)
        *got = 0;
    if (!usable(f) || count < 0 || (!buffer && count > 0))
        return int16_t(FILEerrNotOpen);
    int32_t n = 0;
    int e = f->readAvailable(buffer, position < 0 ? -1 : position, count, n);
    if (got)
        *got = n;
    return int16_t(e);
}

int16_t write(qfile* f, int32_t position, const void* buffer, int32_t count)
{
    if (!usable(f))
        return int16_t(FILEerrNotOpen);
    if (count < 0 || (!buffer && count > 0))
        return int16_t(FILEerrNotOpen);
    return int16_t(f->write(buffer, position, count));
}

int32_t position(qfile* f) { return usable(f) && !f->isPort() ? f->position() : 0; }
int16_t seek(qfile* f, int32_t at) { return usable(f) ? int16_t(f->seek(at)) : int16_t(FILEerrNotOpen); }
int32_t size(qfile* f) { return usable(f) ? f->size() : 0; }

int16_t setSize(qfile* f, int32_t n)
{
    if (!usable(f))
        return int16_t(FILEerrNotOpen);
    if (n < 0 || f->isPort())
        return 0;
    int e = f->setSize(n);
    if (e == 0)
        f->seek(n);
    return int16_t(e);
}

int16_t empty(qfile* f) { return usable(f) ? int16_t(f->clear()) : int16_t(FILEerrNotOpen); }

void getName(qfile* f, strxxx& out, uint8_t full)
{
    out.setLength(0);
    if (file(f))
        f->getName(out, full);
}

// Up to and including the last separator of the program's name ("/" here, and "\\" or ":" as
// the names of stored libraries have them); false with an empty text when it has none.
uint8_t programFolder(void*, strxxx& out)
{
    str255 path;
    APPprogramPath(path);
    int cut = 0;
    for (int i = path.length(); i >= 1 && !cut; --i) {
        unsigned char c = path.chars()[i - 1];
        if (c == '/' || c == '\\' || c == ':')
            cut = i;
    }
    out.set(path.chars(), cut, path.tag());
    return cut > 0;
}

// clang-format off
const cbslot::entry fileEntries[] = {
    {0, strict<newFile>()}, {1, lax<deleteFile>()}, {2, lax<create>()}, {3, lax<createTemp>()},
    {4, lax<open>()}, {5, lax<close>()}, {6, strict<deleteNamed>()}, {7, strict<noOperation>()},
    {8, strict<prefixFolder>()}, {9, strict<exists>()}, {10, lax<read>()}, {11, lax<readCount>()},
    {12, lax<write>()}, {13, lax<position>()}, {14, lax<seek>()}, {15, lax<size>()}, {16, lax<setSize>()},
    {17, lax<empty>()}, {18, lax<getName>()}, {21, lax<programFolder>()},
};
// clang-format on

}  // namespace

void CALLBACKfillPrint(ECOslot* table)
{
    CALLBACKfill(table, ECOtablePrintSlots, printEntries, int(std::size(printEntries)));
}

void CALLBACKfillFile(ECOslot* table)
{
    CALLBACKfill(table, ECOtableFileSlots, fileEntries, int(std::size(fileEntries)));
}
