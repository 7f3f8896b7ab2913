// The preferences item's print members: the calling thread's print settings (where output goes and
// how character output is laid out) and the print job's page setup.
#include "print/prefsprint.h"

#include <memory>
#include <string>

#include "calc/valueref.h"
#include "core/strings.h"
#include "core/texts.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/params.h"
#include "print/destitem.h"
#include "print/destination.h"
#include "print/job.h"
#include "print/prinums.h"
#include "print/printapi.h"
#include "print/printerbackend.h"
#include "print/units.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "values/fldval.h"

namespace {

// Serves the print members of the preferences item: reading, assigning, asking whether a member
// may be assigned, and listing its choices. PRIprefsAttribute sends page setup members to the
// table-driven setup handlers, which enter the global print job for one access. The destination,
// the variable and the window have handlers of their own, and the remaining members go through
// simpleRead and simpleAssign on the record that PRIthreadSettings gives. A handler's return value
// tells whether it took the member and operation; whether an assigned value was accepted goes into
// the result.
constexpr int opGet = NOTidValue, opAssign = NOTidAssign, opCanAssign = NOTidCanAssign, opChoices = 29;
// The settings keep the size of one character cell in microns while the members speak in counts
// per inch, so reads and assigns both divide this number.
constexpr std::int32_t micronsPerInch = 25400;
// 25400 / 2540 is 10 characters per inch, and 25400 / 4233 is 6 lines per inch.
constexpr std::int32_t defaultCharWidth = 2540, defaultLineHeight = 4233;
constexpr int textNoPrinter = 19504, textStack = 8210, textCentre = 8211;
// The ranges follow one another without gaps: parity 637 to 639, handshake 640 to 642, data bits
// 643 and 644, stop bits 645 and 646.
constexpr int firstParityConst = 637, firstHandshakeConst = 640, firstDataBitsConst = 643, firstStopBitsConst = 645;

// What the thread's settings record does not hold itself: the window position's text and the
// printer chosen by name, and the variable that receives page data (the record points at it).
struct threadExtras {
    // Just the first part of the window text; the numbers and the placement word are kept in the
    // settings record as windowRect and two flag bits.
    str255 windowText;
    str255 printerName;
    // Owns the reference that the record's target points at, so the record's pointer must be
    // cleared before this is reset.
    std::unique_ptr<FVALREF> target;
};
// One per thread. A PRIsettingsScope swaps the settings record but not these values.
thread_local threadExtras extras;

void paramValue(const notationparams& params, fldval& v) { params.get(1, v); }

// Answers "may assign" with yes for the members that are always assignable.
bool alwaysAssignable(int m2, fldval& result)
{
    // False here means "not answered", and the caller goes on to test the other operations.
    if (m2 != opCanAssign)
        return false;
    NOTsetBool(result, true);
    return true;
}

std::int32_t paramLong(const notationparams& params)
{
    fldvalbuf v;
    params.get(1, v);
    return v.getLong();
}

bool paramOn(const notationparams& params)
{
    // A value that does not read as a definite yes turns the member off.
    fldvalbuf v;
    params.get(1, v);
    return v.getBool() == fvbYes;
}

void paramText(const notationparams& params, str255& out)
{
    fldvalbuf v;
    params.get(1, v);
    v.getChar(out);
}

// A byte-by-byte search. An empty part is found in every text, so the caller has to rule that out
// first.
bool contains(const str255& text, const str255& part)
{
    const std::string t(reinterpret_cast<const char*>(text.chars()), std::size_t(text.length()));
    const std::string p(reinterpret_cast<const char*>(part.chars()), std::size_t(part.length()));
    return t.find(p) != std::string::npos;
}

// The one mapping from a text member to its field, shared by reading and assigning; null tells the
// caller that the member is not a text.
str255* textOf(PRIsettings& s, int id)
{
    switch (id) {
    case NOTidPrefPageFile: return &s.pageFile;
    case NOTidPrefTextFile: return &s.textFile;
    case NOTidPrefDeviceName: return &s.deviceName;
    case NOTidPrefPageText: return &s.pageText;
    default: return nullptr;
    }
}

// Ties an on/off member to its bit, so that simpleRead and simpleAssign need no case for each
// flag.
struct flagRow {
    int id;
    bool second;  // the second flag byte
    std::uint8_t bit;
};
constexpr flagRow flagRows[] = {
    {NOTidPrefScreenModal, true, PRIflagModal}, {NOTidPrefScreenStays, true, PRIflagStay},
    {NOTidPrefPaged, false, PRIflagPaged},      {NOTidPrefFormFeed, false, PRIflagFormFeed},
    {NOTidPrefCutLines, false, PRIflagCutLines}, {NOTidPrefAppendFile, false, PRIflagAppend},
    {NOTidPrefCharacterOutput, false, PRIflagCharacters},
};

// Besides reading, this is the test of membership: PRIprefsAttribute calls it before an assign or
// a may-assign query, so a member missing here cannot be assigned even if simpleAssign has a case
// for it.
bool simpleRead(int id, PRIsettings& s, fldval& result)
{
    if (str255* t = textOf(s, id)) {
        result.setChar(*t, 0);
        return true;
    }
    for (const flagRow& f : flagRows)
        if (f.id == id) {
            NOTsetBool(result, ((f.second ? s.flags2 : s.flags1) & f.bit) != 0);
            return true;
        }
    switch (id) {
    // Whole-number division on both ways can shift a value: 300 per inch is stored as a width of
    // 84 and reads back as 302. A width of 0 reads as 0 instead of dividing by it.
    case NOTidPrefCharsPerInch: result.setLong(s.charWidth > 0 ? micronsPerInch / s.charWidth : 0); return true;
    case NOTidPrefLinesPerInch: result.setLong(s.lineHeight > 0 ? micronsPerInch / s.lineHeight : 0); return true;
    case NOTidPrefPageLength: result.setLong(s.pageLength); return true;
    case NOTidPrefPageWidth: result.setLong(s.pageWidth); return true;
    case NOTidPrefDestParameter: result.setLong(s.port.value2); return true;
    case NOTidPrefPortParity: result.setConstOrLong(firstParityConst, firstParityConst + 2, s.port.field1); return true;
    case NOTidPrefPortHandshake:
        result.setConstOrLong(firstHandshakeConst, firstHandshakeConst + 2, s.port.field2);
        return true;
    case NOTidPrefPortDataBits:
        result.setConstOrLong(firstDataBitsConst, firstDataBitsConst + 1, s.port.field3);
        return true;
    case NOTidPrefPortStopBits:
        result.setConstOrLong(firstStopBitsConst, firstStopBitsConst + 1, s.port.field4);
        return true;
    // The printer's name comes from the thread's extras, not from the record passed in.
    case NOTidPrefPrinterName: result.setChar(extras.printerName, 0); return true;
    default: return false;
    }
}

// 25400 divided by a positive count up to 25400; 0 gives the default cell.
bool perInch(const notationparams& params, std::int32_t fallback, std::int32_t& out)
{
    const std::int32_t n = paramLong(params);
    // The upper limit keeps the quotient at 1 or more. A refused count leaves the stored size as
    // it was; 12 gives 2116.
    if (n < 0 || n > micronsPerInch)
        return false;
    out = n == 0 ? fallback : micronsPerInch / n;
    return true;
}

// The destination's options may be changed except while output goes to a file or a variable
// of its own; with a printer named, only the printer.
bool optionsAssignable(const PRIsettings& s, int id)
{
    if ((s.destination >= PRDpageFile && s.destination <= PRDport) || s.destination == 13)
        return false;
    // Once a printer is named, the port members stay closed until the name is cleared, which
    // simpleAssign does for an empty name or the "no printer" text.
    if (!extras.printerName.isEmpty())
        return id == NOTidPrefPrinterName;
    return true;
}

// Used for the may-assign answer and by simpleAssign itself, so both agree. Page length needs the
// paged flag and page width the cut-lines flag, so a script has to set the flag before the number.
bool canAssign(int id, const PRIsettings& s)
{
    switch (id) {
    case NOTidPrefPageLength: return (s.flags1 & PRIflagPaged) != 0;
    case NOTidPrefPageWidth: return (s.flags1 & PRIflagCutLines) != 0;
    case NOTidPrefDestParameter:
    case NOTidPrefPortParity:
    case NOTidPrefPortHandshake:
    case NOTidPrefPortDataBits:
    case NOTidPrefPortStopBits:
    case NOTidPrefPrinterName: return optionsAssignable(s, id);
    default: return true;
    }
}

// False means the value was refused; the caller has already made sure that the member exists.
bool simpleAssign(int id, PRIsettings& s, const notationparams& params)
{
    if (str255* t = textOf(s, id)) {
        paramText(params, *t);
        return true;
    }
    for (const flagRow& f : flagRows)
        if (f.id == id) {
            std::uint8_t& byte = f.second ? s.flags2 : s.flags1;
            // The operators work on int, so the outcome is cast back to the byte. The other bits
            // of the byte are kept.
            byte = std::uint8_t(paramOn(params) ? byte | f.bit : byte & ~f.bit);
            return true;
        }
    if (!canAssign(id, s))
        return false;
    const std::int32_t n = paramLong(params);
    switch (id) {
    case NOTidPrefCharsPerInch: return perInch(params, defaultCharWidth, s.charWidth);
    case NOTidPrefLinesPerInch: return perInch(params, defaultLineHeight, s.lineHeight);
    case NOTidPrefPageLength:
    case NOTidPrefPageWidth:
        // The fields are 16 bits wide without a sign; the range is tested before the cast so that
        // a large number is refused rather than cut.
        if (n < 1 || n > 32767)
            return false;
        (id == NOTidPrefPageLength ? s.pageLength : s.pageWidth) = std::uint16_t(n);
        return true;
    case NOTidPrefDestParameter: s.port.value2 = n; return true;
    // Port numbers are masked, not refused: a parity of 5 is stored as 1 and the assign still
    // succeeds.
    case NOTidPrefPortParity: s.port.field1 = std::uint32_t(n) & 3; return true;
    case NOTidPrefPortHandshake: s.port.field2 = std::uint32_t(n) & 3; return true;
    case NOTidPrefPortDataBits: s.port.field3 = std::uint32_t(n) & 1; return true;
    case NOTidPrefPortStopBits: s.port.field4 = std::uint32_t(n) & 1; return true;
    case NOTidPrefPrinterName: {
        str255 name, none;
        paramText(params, name);
        RESloadString(textNoPrinter, none);
        extras.printerName = str255();
        // The choices list offers the "no printer" text as its first row, so choosing that row
        // clears the name. The test for an empty text comes first because contains would find it
        // in every name and no printer could be chosen.
        if (none.isEmpty() || !contains(name, none))
            extras.printerName = name;
        return true;
    }
    default: return false;
    }
}

// ---- the destination -----------------------------------------------------------------------------

int destinationOfName(const str255& name)
{
    // The lowest number with a matching name wins. Destinations without a name are passed over, so
    // an empty text matches none and gives 0.
    for (int n = 1; n <= PRDtableSize; ++n) {
        str255 own;
        if (PRDgetName(n, own) == 0 && !own.isEmpty() && own.compare(name, true) == 0)
            return n;
    }
    return 0;
}

bool destinationMember(int m2, PRIsettings& s, notationparams& params, fldval& result)
{
    if (m2 == opGet) {
        str255 name;
        PRDgetName(s.destination, name);
        result.setChar(name, 0);
        return true;
    }
    if (m2 == opChoices) {
        auto* list = new qlist(LSTtext);
        result.setList(list, true, false);
        for (int n = 1; n <= PRDtableSize; ++n) {
            str255 name;
            // A choice needs both a destination object under its number and a name to show.
            if (PRDget(n) && PRDgetName(n, name) == 0 && !name.isEmpty())
                list->insertRow(0, &name, n);
        }
        return true;
    }
    if (alwaysAssignable(m2, result))
        return true;
    if (m2 != opAssign)
        return false;
    fldvalbuf v;
    paramValue(params, v);
    int number = 0;
    // Three forms are taken: a name, a destination item, or else a number. Each ends as a table
    // number, with 0 for no such destination.
    if (v.type() == fftChar) {
        str255 name;
        v.getChar(name);
        number = destinationOfName(name);
    } else if (v.type() == fftItemRef) {
        // A destination item ($dests.4) names its destination; any other item names none.
        number = PRDdestOfItem(v.getItemRef(false, true));
        if (!PRDget(number))
            number = 0;
    } else {
        number = v.getLong();
        if (!PRDget(number))
            number = 0;
    }
    // PRDselect also clears the window, its rectangle, the page text and several flag bits, so
    // those options must be assigned after the destination. An unknown destination leaves the
    // present choice and its options alone.
    if (number)
        PRDselect(number);
    NOTsetBool(result, number != 0);
    return true;
}

// ---- the variable and the window ------------------------------------------------------------------

bool targetMember(int m2, PRIsettings& s, notationparams& params, fldval& result)
{
    if (m2 == opGet) {
        str255 name;
        const auto& nameOf = ROWserviceTable().sources.name;
        // The name service may be absent; a variable that is set then reads as an empty text,
        // while one that is not set reads as null.
        if (s.target && nameOf)
            nameOf(*s.target, false, name);
        if (s.target)
            result.setChar(name, 0);
        else
            result.setNull(fftChar, 0);
        return true;
    }
    if (alwaysAssignable(m2, result))
        return true;
    if (m2 != opAssign)
        return false;
    auto ref = std::make_unique<FVALREF>();
    // A direct reference is tried first, then a variable given by name; getNameRef reports success
    // as 0.
    const bool taken = params.getRef(1, *ref) || params.getNameRef(1, *ref) == 0;
    // The record's pointer goes before the object it points at, so it never refers to a freed
    // reference.
    s.target = nullptr;
    extras.target.reset();
    // A task variable, or one named through a path, comes as a notation chain: its kind is the
    // chain's, not the plain field left at 0.
    if (taken && ref->getKind() != 0) {
        extras.target = std::move(ref);
        s.target = extras.target.get();
    }
    // A value that yields no usable reference still counts as success: it leaves the variable
    // unset.
    NOTsetBool(result, true);
    return true;
}

// "name/left/top/width/height" and "/STACK" or "/CENTRE" for the placement.
void windowText(const PRIsettings& s, str255& out)
{
    out = extras.windowText;
    const PRIrect& r = s.windowRect;
    // An empty rectangle is left out. With the name Report and the rectangle 10, 20, 410, 320 the
    // text becomes "Report/10/20/400/300".
    if (r.right > r.left && r.bottom > r.top) {
        std::string t = "/" + std::to_string(r.left) + "/" + std::to_string(r.top) + "/" +
                        std::to_string(r.right - r.left) + "/" + std::to_string(r.bottom - r.top);
        out.concat(t.c_str(), int(t.size()), STRtagInternal);
    }
    // The top-left flag wins if both are set. The words come from the text resources, the same
    // ones setWindowText compares with.
    const int word = (s.flags1 & PRIflagTopLeft) ? textStack : ((s.flags1 & PRIflagMaximised) ? textCentre : 0);
    if (word) {
        str255 w;
        RESloadString(word, w);
        out.concat('/', STRtagInternal);
        out.concat(w);
    }
}

// The inverse of windowText. "Report/10/20/400/300/CENTRE" gives six parts, the rectangle 10, 20,
// 410, 320 and the maximised flag; "Report/STACK" gives two parts, no rectangle and the top-left
// flag.
void setWindowText(PRIsettings& s, const str255& text)
{
    std::string t(reinterpret_cast<const char*>(text.chars()), std::size_t(text.length()));
    std::string parts[6];
    int count = 0;
    // Stops at the last slash or after six parts; text behind a sixth part is dropped.
    for (std::size_t from = 0; count < 6;) {
        std::size_t slash = t.find('/', from);
        parts[count++] = t.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    extras.windowText.set(parts[0].c_str(), STRtagInternal);
    // The rectangle and both placement flags are reset first, so a part missing from the new text
    // does not keep its old value.
    s.windowRect = PRIrect{};
    s.flags1 = std::uint8_t(s.flags1 & ~(PRIflagTopLeft | PRIflagMaximised));
    int next = 1;
    // The four numbers count only together. With fewer than five parts, the second part is tried
    // as the placement word instead.
    if (count >= 5) {
        try {
            const int left = std::stoi(parts[1]), top = std::stoi(parts[2]);
            const int width = std::stoi(parts[3]), height = std::stoi(parts[4]);
            if (width > 0 && height > 0)
                s.windowRect = PRIrect{left, top, left + width, top + height};
        } catch (...) {
            // std::stoi throws on text that is no number and on a number out of range; the window
            // then has no rectangle, but its name and placement still apply.
            s.windowRect = PRIrect{};
        }
        next = 5;
    }
    if (next < count) {
        str255 word, stack, centre;
        word.set(parts[next].c_str(), STRtagInternal);
        RESloadString(textStack, stack);
        RESloadString(textCentre, centre);
        if (word.compare(stack, true) == 0)
            s.flags1 |= PRIflagTopLeft;
        else if (word.compare(centre, true) == 0)
            s.flags1 |= PRIflagMaximised;
    }
}

bool windowMember(int m1, int m2, PRIsettings& s, notationparams& params, fldval& result)
{
    if (alwaysAssignable(m2, result))
        return true;
    if (m1 == NOTidPrefScreenWindow) {
        if (m2 == opGet) {
            str255 t;
            windowText(s, t);
            result.setChar(t, 0);
        } else if (m2 == opAssign) {
            str255 t;
            paramText(params, t);
            setWindowText(s, t);
            NOTsetBool(result, true);
        } else {
            return false;
        }
        return true;
    }
    // The field whose window screen output shows in: none without a display.
    if (m2 == opGet)
        result.setNull(fftChar, 0);
    else if (m2 == opAssign) {
        // The assigned value is not looked at: an assign of any value just drops the window.
        s.window = nullptr;
        NOTsetBool(result, true);
    } else
        return false;
    return true;
}

// ---- the page setup -------------------------------------------------------------------------------

struct setupRow {
    // The selector names the job value. A firstConst of 0 marks a plain number, measure marks a
    // length kept in microns, and text marks a string.
    int id, selector, firstConst, lastConst;
    bool measure, text;
};
constexpr setupRow setupRows[] = {
    {NOTidPrefOrientation, PRIsetOrientation, 495, 499, false, false},
    {NOTidPrefPaperSize, PRIsetPaper, 500, 599, false, false},
    {NOTidPrefPaperLength, PRIsetPaperLength, 0, 0, true, false},
    {NOTidPrefPaperWidth, PRIsetPaperWidth, 0, 0, true, false},
    {NOTidPrefScale, PRIsetScale1, 0, 0, false, false},
    {NOTidPrefCopies, PRIsetCopies, 0, 0, false, false},
    {NOTidPrefPrintMode, PRIsetDuplex, 1474, 1476, false, false},
    {NOTidPrefPrintModeText, PRIsetText1, 0, 0, false, true},
    {NOTidPrefPrintText, PRIsetText2, 0, 0, false, true},
};

// The global job for the length of one access.
struct heldJob {
    // The release must pair with a successful PRIgetJob, so the outcome is remembered for the
    // destructor.
    heldJob() { entered = PRIgetJob() == 0; }
    ~heldJob()
    {
        if (entered)
            PRIreleaseJob();
    }
    // Null when the job could not be entered. The pointer is meant for use only while this object
    // lives.
    PRIjob* job() const { return entered ? PRIcurrentJob() : nullptr; }
    bool entered = false;
};

bool readSetup(const setupRow& row, PRIjob* job, fldval& result)
{
    if (row.text) {
        const strxxx* t = PRIgetJobText(job, row.selector);
        if (t)
            result.setChar(*t, 0);
        else
            result.setEmptyChar(0);
        return true;
    }
    std::int32_t n = PRIgetJobValue(job, row.selector);
    // A duplex value outside 1 to 3 reads as 1, which keeps it within the member's three
    // constants.
    if (row.selector == PRIsetDuplex && (n < 1 || n > 3))
        n = 1;
    if (row.measure) {
        double m = 0;
        PRImicronsToMeasure(n, m);
        result.setNum(m, 4);
    } else if (row.firstConst) {
        result.setConstOrLong(row.firstConst, row.lastConst, n);
    } else {
        result.setLong(n);
    }
    return true;
}

bool setupMember(const setupRow& row, int m2, notationparams& params, fldval& result)
{
    heldJob held;
    PRIjob* job = held.job();
    // Without a job the member is reported as not handled, for reads as well as assigns.
    if (!job)
        return false;
    if (m2 == opGet)
        return readSetup(row, job, result);
    if (m2 == opCanAssign) {
        std::int32_t mode = PRIgetJobValue(job, PRIsetDuplex);
        // The first setup text applies only while the duplex value is 2 or 3, so the print mode
        // has to be assigned before it.
        NOTsetBool(result, row.selector != PRIsetText1 || (mode >= 2 && mode <= 3));
        return true;
    }
    if (m2 != opAssign)
        return false;
    fldvalbuf v;
    paramValue(params, v);
    bool ok = false;
    if (row.text) {
        std::int32_t mode = PRIgetJobValue(job, PRIsetDuplex);
        str255 t;
        v.getChar(t);
        // The duplex condition is tested again here because an assign may come without a
        // may-assign query; when it fails, the job is not touched.
        ok = (row.selector != PRIsetText1 || (mode >= 2 && mode <= 3)) && PRIsetJobValue(job, row.selector, 0, &t);
    } else {
        std::int32_t n = v.getLong();
        if (row.measure) {
            // A length is read as a fraction and turned into microns, replacing the whole number
            // read above.
            const double m = v.getNum();
            PRImeasureToMicrons(&m, n);
        }
        ok = PRIsetJobValue(job, row.selector, n);
    }
    NOTsetBool(result, ok);
    return true;
}

bool wholeSetup(int m2, notationparams& params, fldval& result)
{
    heldJob held;
    PRIjob* job = held.job();
    if (!job)
        return false;
    if (m2 == opGet) {
        auto* row = PRInewJobRow();
        if (PRIjobToRow(row, *job) != 0) {
            // The row has not been handed to the result on this path, so it is deleted here.
            delete row;
            result.setEmptyChar(0);
        } else {
            result.setList(row, true, true);
        }
        return true;
    }
    if (alwaysAssignable(m2, result))
        return true;
    if (m2 != opAssign)
        return false;
    fldvalbuf v;
    paramValue(params, v);
    std::unique_ptr<PRIjob> from;
    qlist* row = v.type() == fftList ? v.getList(false, true, false) : nullptr;
    // Each step runs only if the one before it succeeded, so a value that is no list, or a row
    // that does not convert, leaves the global job unchanged. The converted job still belongs to
    // from and is freed on return.
    bool ok = row && PRIjobFromRow(row, from) == 0 && from && PRIsetGlobalJob(from.get()) == 0;
    NOTsetBool(result, ok);
    return true;
}

}  // namespace

// Setup members are looked up before the thread's settings are fetched, since they live in the
// job. The order of the tests below matters: a member with its own handler never reaches the
// generic read and assign.
bool PRIprefsAttribute(int m1, int m2, notationparams& params, fldval& result)
{
    for (const setupRow& row : setupRows)
        if (row.id == m1)
            return setupMember(row, m2, params, result);
    if (m1 == NOTidPrefPrintSettings)
        return wholeSetup(m2, params, result);
    PRIsettings& s = PRIthreadSettings();
    switch (m1) {
    case NOTidPrefDestination: return destinationMember(m2, s, params, result);
    case NOTidPrefPrintVariable: return targetMember(m2, s, params, result);
    case NOTidPrefScreenWindow:
    case NOTidPrefOutputField: return windowMember(m1, m2, s, params, result);
    default: break;
    }
    if (m2 == opGet)
        return simpleRead(m1, s, result);
    if (m2 == opCanAssign) {
        // Called to learn whether the member exists; the value it puts into the result is replaced
        // by the yes or no below.
        if (!simpleRead(m1, s, result))
            return false;
        NOTsetBool(result, canAssign(m1, s));
        return true;
    }
    if (m2 == opChoices && m1 == NOTidPrefPrinterName) {
        auto* list = new qlist(LSTtext);
        result.setList(list, true, false);
        str255 none;
        RESloadString(textNoPrinter, none);
        list->insertRow(0, &none, 0);
        std::string current;
        // The list holds at most two rows: the "no printer" text and the name the printer backend
        // reports, if it has one.
        if (XPRIprinterName(current) && !current.empty()) {
            str255 name;
            name.set(current.c_str(), STRtagOs);
            list->insertRow(0, &name, 0);
        }
        return true;
    }
    if (m2 != opAssign)
        return false;
    // Reads into a scratch value so that the result stays untouched when the member is not one of
    // these.
    fldvalbuf probe;
    if (!simpleRead(m1, s, probe))
        return false;
    NOTsetBool(result, simpleAssign(m1, s, params));
    return true;
}
