// The text channels of data import and export and the reading of import sources: see
// transferchannels.h.
#include "ide/datatools/transferchannels.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/byteorder.h"
#include "core/locale.h"
#include "core/oemtext.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "core/unicode.h"
#include "exec/errnums.h"
#include "external/platformcommands.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "print/chardest.h"
#include "print/filecommands.h"
#include "values/fldval.h"

namespace {

constexpr int encodingOs = STRtagOs;
constexpr int32_t fileBlock = 10240;
constexpr int32_t portBlock = 512;
constexpr int32_t crStep = 128;

// The read state a source keeps in its file object's buffer, shared by every copy of the object:
// the read position, the end of the bytes held, and flags, then the bytes.
constexpr int32_t headerBytes = 12;
constexpr uint32_t afterCr = 1;  // the last line ended with CR: a leading LF belongs to it
constexpr uint32_t ctrlZ = 2;    // a Ctrl-Z ended the file's data
constexpr uint32_t startSeen = 4;  // the file's first bytes were looked at for the UTF-8 mark
constexpr uint32_t utf8Text = 8;   // the file began with the mark: its texts are UTF-8

struct sourceBuffer {
    handle& h;
    explicit sourceBuffer(qfile& file) : h(file.getBuffer())
    {
        if (h.length() < headerBytes) {
            if (h.size() < headerBytes + 256)
                h.setSizeZeroed(headerBytes + 256);
            std::memset(h.data(), 0, headerBytes);
            h.setLength(headerBytes);
        }
    }
    uint32_t word(int n) const { return BYTEgetLongBE(h.data() + 4 * n); }
    void setWord(int n, uint32_t v) { BYTEputLongBE(v, h.data() + 4 * n); }
    int32_t pos() const { return int32_t(word(0)); }
    int32_t end() const { return int32_t(word(1)); }
    uint32_t flags() const { return word(2); }
    void setPos(int32_t p) { setWord(0, uint32_t(p)); }
    void setEnd(int32_t e) { setWord(1, uint32_t(e)); }
    void setFlags(uint32_t f) { setWord(2, f); }
    unsigned char* bytes() const { return h.data() + headerBytes; }
    int32_t held() const { return end() - pos(); }

    // Moves the unread rest to the start and makes room for more: false without memory.
    bool makeRoom(int32_t more)
    {
        int32_t rest = held();
        if (pos() > 0 && rest > 0)
            std::memmove(bytes(), bytes() + pos(), size_t(rest));
        setPos(0);
        setEnd(rest);
        int32_t need = headerBytes + rest + more;
        if (h.size() < need && !h.setSize(std::max(need, h.size() * 2)))
            return false;
        h.setLength(headerBytes);
        return true;
    }
};

// Reads what the source has now into the buffer (count gets how much): 0, 1109 or 10104.
int fill(qfile& file, sourceBuffer& b, int32_t block, int32_t& count)
{
    count = 0;
    if (!b.makeRoom(block))
        return XFRerrNoMemory;
    if (file.readAvailable(b.bytes() + b.end(), -1, block, count) != 0)
        return XFRerrRead;
    b.setEnd(b.end() + count);
    // A file that begins with the UTF-8 byte order mark says that its texts are UTF-8.
    if (!(b.flags() & startSeen) && !file.isPort()) {
        b.setFlags(b.flags() | startSeen);
        if (b.held() >= 3 && std::memcmp(b.bytes() + b.pos(), "\xEF\xBB\xBF", 3) == 0) {
            b.setPos(b.pos() + 3);
            b.setFlags(b.flags() | utf8Text);
            count -= 3;
        }
    }
    // A read that ends in CR reads on, so that the LF of a CR LF pair comes with it.
    while (count > 0 && b.bytes()[b.end() - 1] == '\r') {
        if (!b.makeRoom(crStep))
            return XFRerrNoMemory;
        int32_t more = 0;
        if (file.readAvailable(b.bytes() + b.end(), -1, crStep, more) != 0 || more <= 0)
            break;
        b.setEnd(b.end() + more);
        count += more;
    }
    return 0;
}

// When nothing more came: 0 to read again, else the result for the caller.
int nothingCame(int kind, bool wait, qfile& file)
{
    if (kind != XFRsourcePort || !wait)
        return 1;
    if (TIMEdelay(true, 20, false))
        return 3;
    if (file.receiveTimedOut())
        return 4;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
}

// Copies a line or a run of bytes into out (without the line end).
bool give(handle& out, const unsigned char* bytes, int32_t length)
{
    if (out.size() < length + 1 && !out.setSize(length + 1))
        return false;
    if (length > 0)
        std::memcpy(out.data(), bytes, size_t(length));
    out.setLength(length);
    return true;
}

int readLine(int kind, bool wait, bool peek, handle& out, qfile& file, int format, sourceBuffer& b)
{
    const int32_t block = kind == XFRsourcePort ? portBlock : fileBlock;
    int32_t scanned = 0;
    for (;;) {
        if (b.flags() & ctrlZ)
            return 1;
        unsigned char* at = b.bytes() + b.pos();
        int32_t n = b.held();
        // A leading LF is the rest of a CR LF pair that was split between two reads.
        if (n > 0 && at[0] == '\n' && (b.flags() & afterCr)) {
            b.setPos(b.pos() + 1);
            b.setFlags(b.flags() & ~afterCr);
            continue;
        }
        // The line ends at the first CR, or LF (not in the transfer format), whichever comes first:
        // a file whose lines end in both ways keeps every line.
        int32_t eol = -1;
        for (int32_t i = scanned; i < n && eol < 0; ++i)
            if (at[i] == '\r' || (at[i] == '\n' && format != 4))
                eol = i;
        int32_t lineLength = eol >= 0 ? eol : n;
        if (kind == XFRsourceFile) {
            const void* z = lineLength > scanned ? std::memchr(at + scanned, 26, size_t(lineLength - scanned)) : nullptr;
            if (z) {
                lineLength = int32_t(static_cast<const unsigned char*>(z) - at);
                if (lineLength == 0) {
                    if (!peek)
                        b.setFlags(b.flags() | ctrlZ);
                    return 1;
                }
                if (!give(out, at, lineLength))
                    return XFRerrNoMemory;
                if (!peek)
                    b.setFlags(b.flags() | ctrlZ);
                return 0;
            }
        }
        if (eol >= 0) {
            if (!give(out, at, lineLength))
                return XFRerrNoMemory;
            if (!peek) {
                int32_t used = eol + 1;
                bool cr = at[eol] == '\r';
                if (cr && used < n && at[used] == '\n')
                    ++used;
                b.setPos(b.pos() + used);
                b.setFlags(cr && used == eol + 1 ? (b.flags() | afterCr) : (b.flags() & ~afterCr));
            }
            return 0;
        }
        // The bytes move to the buffer's start, but their offsets from the line's start stay: a long
        // line is scanned once, not again after every block.
        scanned = n;
        int32_t got = 0;
        if (int e = fill(file, b, block, got))
            return e;
        if (got > 0)
            continue;
        if (kind == XFRsourceFile && b.held() > 0) {
            // The last line of a file without a line end.
            if (!give(out, b.bytes() + b.pos(), b.held()))
                return XFRerrNoMemory;
            if (!peek)
                b.setPos(b.end());
            return 0;
        }
        if (int r = nothingCame(kind, wait, file))
            return r;
    }
}

int readCount(int kind, int32_t count, bool wait, bool peek, handle& out, qfile& file, sourceBuffer& b)
{
    const int32_t block = std::max(count, kind == XFRsourcePort ? portBlock : fileBlock);
    while (b.held() < count) {
        int32_t got = 0;
        if (int e = fill(file, b, std::min(block, std::max<int32_t>(count - b.held(), portBlock)), got))
            return e;
        if (got > 0)
            continue;
        if (kind == XFRsourceFile)
            break;
        if (int r = nothingCame(kind, wait, file))
            return r;
    }
    int32_t n = std::min(count, b.held());
    if (n == 0)
        return 1;
    if (!give(out, b.bytes() + b.pos(), n))
        return XFRerrNoMemory;
    if (!peek)
        b.setPos(b.pos() + n);
    return 0;
}

str255& nullText()
{
    static str255 text = [] {
        str255 t;
        RESloadStringConv(XFRtextNull, t, STRtagOs);
        return t;
    }();
    return text;
}

bool oemInput() { return EXToemOutput(); }

// The text form of a value in the system's character set.
std::string textOf(fldval& value)
{
    fldval copy;
    copy.assign(value);
    copy.makeOwnCopy();
    const unsigned char* data = nullptr;
    int32_t length = 0;
    copy.getCharData(encodingOs, data, length);
    return std::string(reinterpret_cast<const char*>(data), size_t(length > 0 ? length : 0));
}

bool numeric(int32_t type) { return type == fftSequence || type == fftNumber || type == fftInteger; }

// A text that opens with the UTF-8 mark would lose it as the file's first bytes (reading takes
// them for the file's own mark): such a text goes out quoted.
bool opensWithMark(const std::string& text) { return text.compare(0, 3, "\xEF\xBB\xBF") == 0; }

}  // namespace

// ---- the column set ----

xfrcolumns& xfrcolumns::operator=(const xfrcolumns& other)
{
    if (this == &other)
        return *this;
    format = other.format;
    mainFile = other.mainFile;
    flagA = other.flagA;
    flagB = other.flagB;
    count = other.count;
    keyColumn = other.keyColumn;
    for (int i = 0; i <= XFRmaxColumns; ++i)
        columns[i] = other.columns[i];
    return *this;
}

void xfrcolumns::clear()
{
    for (FVALREF& c : columns)
        c = FVALREF();
    count = 0;
    keyColumn = 0;
}

// ---- sources ----

int XFRreadSource(int kind, int32_t count, bool wait, bool peek, handle& out, qfile& file, int format)
{
    out.setLength(0);
    if (kind == XFRsourceDde)
        return 1;  // no DDE import buffer on this platform: nothing was delivered
    if (kind != XFRsourceFile && kind != XFRsourcePort)
        return XFRerrNoMemory;
    if (!file.isOpen())
        return XFRerrRead;
    sourceBuffer b(file);
    if (count > 0)
        return readCount(kind, count, wait, peek, out, file, b);
    return readLine(kind, wait, peek, out, file, format, b);
}

bool XFRsourceIsUtf8(qfile& file)
{
    sourceBuffer b(file);
    return (b.flags() & utf8Text) != 0;
}

void XFRdropSourceBuffer(qfile& file)
{
    sourceBuffer b(file);
    b.setPos(0);
    b.setEnd(0);
    b.setFlags(0);
}

// ---- the base ----

xfrchannel::~xfrchannel()
{
    if (closeOnDelete_) {
        if (mode_ != 0)
            file_.close();
        else
            PRIcloseDestination(destination_);
    }
}

int xfrchannel::setMode(int mode, const xfrcolumns* set, int32_t argument)
{
    mode_ = mode;
    argument_ = argument;
    if (set) {
        int format = columns.format;
        columns = *set;
        columns.format = format;
    }
    return 0;
}

int xfrchannel::setSource(int kind, const qfile& file, bool closeOnDelete)
{
    sourceKind_ = kind;
    // The buffer is made before the copy so that both read from the one buffer.
    const_cast<qfile&>(file).getBuffer();
    file_.copyFrom(file);
    closeOnDelete_ = closeOnDelete;
    return 0;
}

int xfrchannel::setDestination(int destination, const qfile& file, bool closeOnDelete, int32_t argument)
{
    destination_ = destination;
    argument_ = argument;
    mode_ = 0;
    file_.copyFrom(file);
    closeOnDelete_ = closeOnDelete;
    return 0;
}

int xfrchannel::finishExport()
{
    PRIOUTflushDest(destination_);
    return 0;
}

int xfrchannel::beginImport(const RECREF&) { return 0; }

void xfrchannel::closeSource() {}

int xfrchannel::read(int32_t count, bool wait, bool peek, handle& out)
{
    return XFRreadSource(sourceKind_, count, wait, peek, out, file_, format());
}

int xfrchannel::valueFromText(unsigned char* text, int32_t length, bool quoted, fldval& value)
{
    const int32_t targetType = value.type();
    if (length <= 0) {
        value.setEmpty(targetType == fftEmpty ? fftChar : targetType, value.subtype());
        return 0;
    }
    const bool utf8 = sourceKind_ == XFRsourceFile && XFRsourceIsUtf8(file_);
    if (utf8) {
        if (char32_t c = CHRunicode::firstUnheld(text, length)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            str255 message;
            RESloadString(XFRerrUnheldCharacter, message);
            message.insertstr(str255(code, STRtagOs));
            RTsetErrCode(XFRerrUnheldCharacter, &message);
            value.setEmpty(targetType == fftEmpty ? fftChar : targetType, value.subtype());
            return EXECerrAsRecorded;
        }
    } else if (sourceKind_ != XFRsourceDde && oemInput()) {
        CHRoemToAnsiLen(reinterpret_cast<char*>(text), length);
    }
    if (targetType == fftNumber && LOCchars.importDecimal != LOCchars.decimal)
        for (int32_t i = 0; i < length; ++i)
            if (text[i] == LOCchars.importDecimal)
                text[i] = LOCchars.decimal;
    const str255& null = nullText();
    if (!quoted && length == null.length() && std::memcmp(text, null.chars(), size_t(length)) == 0) {
        value.setNull(fftChar, FVALdefaultSubtype);
        return 0;
    }
    if (utf8) {
        CHRconvFromOs internal(true, text, length, STRtagInternal);
        value.setCharData(STRtagInternal, internal.dataPtr(), internal.len(), FVALdefaultSubtype);
    } else {
        value.setCharData(encodingOs, text, length, FVALdefaultSubtype);
    }
    return 0;
}

void xfrchannel::blankControls(std::string& text, bool keepTab) const
{
    if (keepControl)
        return;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 && !(keepTab && c == '\t'))
            c = ' ';
}

// ---- delimited ----

int xfrdelimited::beginExport()
{
    fieldCount_ = 0;
    return 0;
}

int xfrdelimited::writeField(int, fldval& value)
{
    ++fieldCount_;
    std::string text;
    const bool isNull = value.isNull();
    if (isNull)
        text.assign(reinterpret_cast<const char*>(nullText().chars()), size_t(nullText().length()));
    else
        text = textOf(value);
    blankControls(text, delimiter == '\t');
    // Without quoting asked for, a text is still quoted where it would not read back as itself:
    // one holding the delimiter (it would split), opening with a quote or the mark, or reading as
    // NULL.
    const bool isText = !isNull && !numeric(value.type());
    const str255& null = nullText();
    const bool readsAsNull =
        text.size() == size_t(null.length()) && std::memcmp(text.data(), null.chars(), text.size()) == 0;
    const bool needsQuotes =
        text.find(char(delimiter)) != std::string::npos || (!text.empty() && text[0] == '"') || opensWithMark(text) ||
        readsAsNull;
    if (isText && (quote || needsQuotes)) {
        std::string quoted = "\"";
        for (char c : text) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        text = quoted + '"';
    }
    const bool last = fieldCount_ >= columns.count;
    if (!last)
        text += char(delimiter);
    if (last)
        fieldCount_ = 0;
    int e = PRIwriteText(destination_, text.data(), int32_t(text.size()), last);
    return e;
}

int xfrdelimited::beginImport(const RECREF&)
{
    endOfRecord_ = false;
    fieldCount_ = 0;
    return 0;
}

// Cuts the next field of the record (reading its line for the first field).
int xfrdelimited::nextField(unsigned char*& text, int32_t& length, bool& quoted)
{
    quoted = false;
    if (fieldCount_ == 0) {
        handle lineData;
        int r = read(0, true, false, lineData);
        if (r == 1) {
            endOfData = true;
            return XFRendOfData;
        }
        if (r)
            return r;
        line_.assign(lineData.data(), lineData.data() + lineData.length());
        position_ = 0;
        noCloseFrom_ = INT32_MAX;
    }
    ++fieldCount_;
    const int32_t size = int32_t(line_.size());
    unsigned char* at = line_.data() + position_;
    const int32_t rest = size - position_;
    int32_t d = 0;
    while (d < rest && at[d] != delimiter)
        ++d;
    int32_t consumed = d < rest ? d + 1 : d;
    text = at;
    length = d;
    if (rest > 0 && at[0] == '"' && std::memchr(at + 1, '"', size_t(rest - 1))) {
        // The closing quote: the first lone one that the delimiter or the line's end follows; a
        // doubled quote stands for one quote of the text.
        // Runs of quotes after the field's own opening run read alike from every start, so once a
        // search found none that closes, later fields of the line stop where it began.
        int32_t ownEnd = 1;
        while (ownEnd < rest && at[ownEnd] == '"')
            ++ownEnd;
        int32_t close = -1;
        bool doubled = false;
        for (int32_t i = 1; i < rest && close < 0; ++i) {
            if (i >= ownEnd && position_ + i >= noCloseFrom_)
                break;
            if (at[i] != '"')
                continue;
            if (i + 1 < rest && at[i + 1] == '"') {
                doubled = true;
                ++i;
            } else if (i + 1 == rest || at[i + 1] == delimiter) {
                close = i;
            }
        }
        if (close < 0) {
            noCloseFrom_ = std::min(noCloseFrom_, position_ + ownEnd);
            // None qualifies: the first quote after the opening one closes the field.
            close = int32_t(static_cast<const unsigned char*>(std::memchr(at + 1, '"', size_t(rest - 1))) - at);
            doubled = false;
        }
        int32_t out = 0;
        for (int32_t i = 1; i < close; ++i) {
            at[out++] = at[i];
            if (doubled && at[i] == '"' && i + 1 < close && at[i + 1] == '"')
                ++i;
        }
        text = at;
        length = out;
        quoted = true;
        int32_t next = close + 1;
        while (next < rest && at[next] != delimiter)
            ++next;
        consumed = next < rest ? next + 1 : next;
    }
    position_ += consumed;
    return 0;
}

int xfrdelimited::readField(int, fldval& value)
{
    if (endOfRecord_)
        return XFRendOfRecord;
    if (endOfData)
        return XFRendOfData;
    unsigned char* text = nullptr;
    int32_t length = 0;
    bool quoted = false;
    int r = nextField(text, length, quoted);
    if (r == XFRtimedOut)
        RTsetErrCode(XFRerrTimeOut, nullptr);
    if (r)
        return r;
    if (int e = valueFromText(text, length, quoted, value))
        return e;
    if ((columns.count > 0 && fieldCount_ >= columns.count) || position_ >= int32_t(line_.size())) {
        handle next;
        int look = read(0, true, true, next);
        if (look == 1 || look == XFRtimedOut)
            endOfData = true;
        else
            endOfRecord_ = true;
    }
    return 0;
}

int xfrdelimited::skipRecord()
{
    fldval scratch;
    while (!endOfData) {
        scratch.setEmpty(fftChar, FVALdefaultSubtype);
        if (readField(0, scratch) != 0)
            break;
    }
    endOfRecord_ = false;
    fieldCount_ = 0;
    return endOfData ? XFRendOfData : 0;
}

// ---- one field per line ----

int xfrlinefields::writeField(int, fldval& value)
{
    std::string text;
    if (value.isNull())
        text.assign(reinterpret_cast<const char*>(nullText().chars()), size_t(nullText().length()));
    else
        text = textOf(value);
    blankControls(text, false);
    // Reading takes a matching pair of outer quotes off a line and reads the NULL text as NULL, so
    // a text of that shape (or one opening with the mark) goes out inside one more pair of quotes
    // and reads back as itself.
    const str255& null = nullText();
    const bool readsAsNull =
        text.size() == size_t(null.length()) && std::memcmp(text.data(), null.chars(), text.size()) == 0;
    const bool losesQuotes =
        text.size() >= 2 && (text[0] == '\'' || text[0] == '"') && text.back() == text[0];
    if (!value.isNull() && !numeric(value.type()) && (readsAsNull || losesQuotes || opensWithMark(text)))
        text = '"' + text + '"';
    int e = PRIwriteText(destination_, text.data(), int32_t(text.size()), true);
    return e;
}

int xfrlinefields::readField(int, fldval& value)
{
    if (endOfData)
        return XFRendOfData;
    handle line;
    int r = read(0, true, false, line);
    if (r == 1) {
        endOfData = true;
        return XFRendOfData;
    }
    if (r == XFRtimedOut)
        RTsetErrCode(XFRerrTimeOut, nullptr);
    if (r)
        return r;
    unsigned char* text = line.data();
    int32_t length = line.length();
    bool quoted = false;
    if (length >= 2 && (text[0] == '\'' || text[0] == '"') && text[length - 1] == text[0]) {
        ++text;
        length -= 2;
        quoted = true;
    }
    return valueFromText(text, length, quoted, value);
}

int xfrlinefields::skipRecord() { return endOfData ? XFRendOfData : 0; }

// ---- the factory ----

int XFRcreateChannel(int format, tqappfile* library, std::unique_ptr<xfrchannel>& out)
{
    out.reset();
    switch (format) {
    case 1:
    case 2:
    case 5: {
        auto d = std::make_unique<xfrdelimited>();
        d->delimiter = format == 1 ? LOCchars.exportDelimiter : format == 2 ? '\t' : ';';
        if (library) {
            d->quote = library->settings.flag7;
            if (format == 5) {
                fldval separator;
                library->readLibraryColumn(XFRlibrarySeparatorSlot, separator);
                std::string s = textOf(separator);
                if (!s.empty())
                    d->delimiter = static_cast<unsigned char>(s[0]);
            }
        } else {
            d->quote = false;
        }
        out = std::move(d);
        break;
    }
    case 3: out = std::make_unique<xfrlinefields>(); break;
    case 4: out = std::make_unique<xfrbinary>(); break;
    default: return XFRerrBadFormat;
    }
    out->columns.format = format;
    out->keepControl = library && library->settings.flag35;
    return 0;
}

int XFRformatByName(const strxxx& name) { return PRIformatByName(name); }
