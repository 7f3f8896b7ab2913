// Text-line files, product texts and platform headers: see textlines.h.
#include "library/textlines.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/errnums.h"
#include "core/errors.h"
#include "core/texts.h"
#include "library/errnums.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "values/services.h"

namespace {

constexpr int errNotOpen = 1202;
// A tagged header record larger than this is no header: it is refused before it is read.
constexpr int32_t headerRecordLimit = 1 << 24;

bool startsWithDigit(const unsigned char* p, int32_t n) { return n > 0 && p[0] >= '0' && p[0] <= '9'; }

qlist* newLineList()
{
    static const LSTcolumnDesc columns[] = {{fftChar, 0, RECDEFmaxLength, 0}, {fftEmpty, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    if (!list)
        ERRoutOfMemory("TEXTLINE", __LINE__);
    return list;
}

// The position of the next occurrence of a separator at or after from, found again only once
// from passes the one found before: the search over the whole text stays linear.
struct nextSeparator {
    const unsigned char* text;
    int32_t length;
    bool pair;
    unsigned char ch;
    int32_t found = -2;  // -2: not searched yet, -1: none left

    int32_t at(int32_t from)
    {
        if (found == -1 || (found >= from))
            return found;
        found = -1;
        for (int32_t i = from; i < length; ++i) {
            if (text[i] == ch && (!pair || (i + 1 < length && text[i + 1] == '\n'))) {
                found = i;
                break;
            }
        }
        return found;
    }
};

}  // namespace

// ---- text-line files ----------------------------------------------------------------------------

textlinefile::textlinefile() : fileName(STRtagOs) {}

textlinefile::~textlinefile()
{
    delete lines_;
    close();
}

qlist* textlinefile::lines()
{
    if (!lines_)
        lines_ = newLineList();
    return lines_;
}

void textlinefile::setLines(qlist* list)
{
    if (list == lines_)
        return;
    delete lines_;
    lines_ = list;
}

bool textlinefile::acceptLine(int32_t, fldval&) { return true; }

int textlinefile::readAll()
{
    int error = openResolvingLink(fileName, FILEfolder(), true, false);
    if (error)
        error = open(fileName, true, false);
    if (error)
        return error;
    error = readOpen();
    close();
    return error;
}

int textlinefile::readOpen()
{
    if (!isOpen())
        return errNotOpen;
    setLines(newLineList());
    wasEmpty = false;
    seek(0);
    int32_t length = size();
    if (length <= 0) {
        wasEmpty = true;
        return 0;
    }
    std::vector<unsigned char> text;
    try {
        text.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("TEXTLINE", __LINE__);
    }
    if (int error = read(text.data(), 0, length))
        return error;
    nextSeparator pairs{text.data(), length, true, '\r'};
    nextSeparator returns{text.data(), length, false, '\r'};
    nextSeparator feeds{text.data(), length, false, '\n'};
    int32_t start = 0;
    while (start < length) {
        int32_t end = pairs.at(start), skip = 2;
        if (end < 0) {
            end = returns.at(start), skip = 1;
            if (end < 0)
                end = feeds.at(start);
        }
        if (end < 0)
            end = length, skip = 0;
        int32_t row = 0;
        if (lines_->addRow(&row))
            ERRoutOfMemory("TEXTLINE", __LINE__);
        fldvalbuf line;
        line.setCharData(STRtagOs, text.data() + start, end - start, 0);
        if (!acceptLine(row, line))
            break;
        lines_->putColVal(row, 1, line);
        start = end + skip;
    }
    lines_->unloadRow();
    return 0;
}

int textlinefile::writeAll(bool create)
{
    int error = openResolvingLink(fileName, FILEfolder(), false, false);
    if (error)
        error = open(fileName, false, false);
    if (error && create && !FILEexists(fileName))
        error = qfile::create(fileName, FILEfolder(), false);
    if (error)
        return error;
    error = writeOpen();
    close();
    return error;
}

int textlinefile::writeOpen()
{
    if (!isOpen())
        return errNotOpen;
    // The whole text is made first, so that a failure to build it leaves the file as it was.
    std::vector<unsigned char> text;
    qlist* list = lines();
    try {
        for (int32_t row = 1; row <= list->rowCount(); ++row) {
            fldvalbuf line;
            list->getColVal(row, 1, 127, 0, line);
            const unsigned char* data = nullptr;
            int32_t length = 0;
            line.getCharData(STRtagOs, data, length);
            if (data && length > 0)
                text.insert(text.end(), data, data + length);
            text.push_back('\r');
            text.push_back('\n');
        }
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("TEXTLINE", __LINE__);
    }
    list->unloadRow();
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return FILEerrNotCreated;
    if (int error = setSize(0))
        return error;
    return text.empty() ? 0 : write(text.data(), 0, static_cast<int32_t>(text.size()));
}

// ---- the version file ---------------------------------------------------------------------------

versionfile::versionfile() : versionLine(STRtagOs), nameLine(STRtagOs)
{
    RESloadString(58, fileName);
    FILEprogramRelative(fileName);
}

bool versionfile::acceptLine(int32_t row, fldval& line)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    line.getCharData(STRtagOs, data, length);
    if (row == 1) {
        if (startsWithDigit(data, length))
            versionLine.set(data, length, STRtagOs);
        return true;
    }
    nameLine.set(data, length, STRtagOs);
    return false;
}

// ---- product texts ------------------------------------------------------------------------------

namespace {

struct productTexts {
    bool loaded = false;
    str80 name;
    str15 version;
};

productTexts& product()
{
    static productTexts p;
    return p;
}

// A text from its first digit on, trimmed (empty when it has no digit).
void versionPart(const strxxx& text, strxxx& out)
{
    int first = 0;
    while (first < text.length() && !(text.chars()[first] >= '0' && text.chars()[first] <= '9'))
        ++first;
    out.set(text.chars() + first, text.length() - first, text.tag());
    out.trim(true, true);
}

void loadProduct()
{
    productTexts& p = product();
    if (p.loaded)
        return;
    p.loaded = true;
    str255 text;
    RESloadString(APPlibOptionFlag() || LIBoptionB() ? 22553 : 4, text);
    p.name = text;
    RESloadString(2, text);
    versionPart(text, p.version);
    versionfile file;
    if (!FILEexists(file.fileName) || file.readAll())
        return;
    if (!file.versionLine.isEmpty()) {
        file.versionLine.trim(true, true);
        p.version = file.versionLine;
    }
    if (!file.nameLine.isEmpty())
        p.name = file.nameLine;
}

}  // namespace

void PRODgetName(strxxx& out)
{
    loadProduct();
    out = product().name;
}

void PRODgetVersion(strxxx& out)
{
    loadProduct();
    out = product().version;
}

void PRODgetDisplayVersion(strxxx& out)
{
    if (APPlibOptionFlag() || LIBoptionB()) {
        str255 text;
        RESloadString(22552, text);
        versionPart(text, out);
        return;
    }
    PRODgetVersion(out);
}

void PRODreset() { product() = productTexts(); }

// ---- platform headers ---------------------------------------------------------------------------

namespace {

void headerError(int code)
{
    str255 message;
    char text[32];
    std::snprintf(text, sizeof text, "platheader %d", code);
    message.set(text, STRtagNeutral);
    RTreportRuntimeError("platheader", code, ERRruntime, &message);
}

// The block from a tagged record (the rest of the file from offset 5): 0, -15, or 1 reported.
int16_t readTaggedRecord(qfile& file, unsigned char block[28])
{
    int32_t length = file.size() - 5;
    if (length <= 0 || length > headerRecordLimit) {
        headerError(length <= 0 ? 4 : 3);
        return 1;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    if (int error = file.read(bytes.data(), 5, length))
        return static_cast<int16_t>(error);
    int error = 0;
    crb record(error);
    record.setRowBytes(bytes.data(), length);
    int code = 0;
    const unsigned char* data = nullptr;
    int32_t size = 0;
    if (!record.locateEntry(1, code, data, size) || !data) {
        headerError(4);
        return 1;
    }
    if (size != 5 || std::memcmp(data, "Win32", 5) != 0)
        return -15;
    if (!record.locateEntry(3, code, data, size) || !data || size < 28) {
        headerError(4);
        return 1;
    }
    std::memcpy(block, data, 28);
    return 0;
}

}  // namespace

int16_t PLATreadHeader(qfile& file, unsigned char block[28])
{
    unsigned char tag[5];
    if (int error = file.read(tag, 0, 5))
        return static_cast<int16_t>(error);
    if (std::memcmp(tag, "Win32", 5) == 0)
        return static_cast<int16_t>(file.read(block, 69, 28));
    if (std::memcmp(tag, "TNV40", 5) == 0)
        return readTaggedRecord(file, block);
    return -15;
}
