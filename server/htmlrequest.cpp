// HTML requests: see htmlrequest.h.
#include "server/htmlrequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byteorder.h"
#include "core/strings.h"
#include "core/textcatalog.h"
#include "core/texts.h"
#include "core/unicode.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "rows/variant.h"
#include "values/fldval.h"

namespace {

str255 shortText(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(std::min<std::size_t>(s.size(), 255)), STRtagNeutral);
    return t;
}

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

std::string textOf(int number)
{
    str255 t;
    RESloadString(number, t);
    return plain(t);
}

// A column of the type, named, at the end of the list; 0 when it could not be made.
int newColumn(qlist& list, const std::string& name, std::int32_t type, std::int32_t length)
{
    fftdesc desc{type, 0, length};
    str255 columnName = shortText(name);
    int column = 0;
    return list.defineColumn(column, nullptr, &desc, nullptr, &columnName, true) == 0 ? column : 0;
}

// Text from outside: read as UTF-8 when it is valid UTF-8, else in the operating system's set.
// A character the program cannot hold is answered (0 when it holds them all), and the value is
// then left empty rather than changed.
char32_t setOutsideText(fldval& v, const void* data, std::size_t length)
{
    auto n = static_cast<std::int32_t>(std::min<std::size_t>(length, RECDEFmaxLength));
    const bool utf8 = fldval::isUtf8(data, n);
    const std::string asUtf8 =
        utf8 ? std::string(static_cast<const char*>(data), std::size_t(n))
             : TXTosToUtf8(std::string_view(static_cast<const char*>(data), std::size_t(n)));
    if (char32_t c = CHRunicode::firstUnheld(reinterpret_cast<const unsigned char*>(asUtf8.data()),
                                             std::int32_t(asUtf8.size()))) {
        v.setEmptyChar(0);
        return c;
    }
    if (utf8)
        v.setCharFromUtf8(data, n);
    else
        v.setCharData(STRtagOs, data, n, 0);
    return 0;
}

// The detail of a refused text: its name and its character.
std::string refusal(const std::string& name, char32_t c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    return name + ", " + code;
}

// The reader of the upload block: big-endian lengths, each checked against what is left.
class blockreader {
public:
    blockreader(const std::uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}
    bool u32(std::uint32_t& v)
    {
        if (end_ - p_ < 4)
            return false;
        v = BYTEgetLongBE(p_);
        p_ += 4;
        return true;
    }
    bool u8(std::uint8_t& v)
    {
        if (p_ == end_)
            return false;
        v = *p_++;
        return true;
    }
    bool bytes(const std::uint8_t*& data, std::uint32_t& n)
    {
        if (!u32(n) || std::size_t(end_ - p_) < n)
            return false;
        data = p_;
        p_ += n;
        return true;
    }
    std::size_t left() const { return std::size_t(end_ - p_); }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Writes the data to a new private temporary file; its path, or empty when it failed (nothing
// left behind then).
std::string writeTempFile(const std::string& folder, const std::uint8_t* data, std::size_t n)
{
    std::string dir = folder;
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        dir = tmp && *tmp ? tmp : "/tmp";
    }
    if (dir.back() != '/')
        dir.push_back('/');
    std::string path = dir + "zvupXXXXXX";
    int fd = ::mkstemp(path.data());  // 0600, a new name
    if (fd < 0)
        return {};
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, data + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += std::size_t(w);
    }
    bool ok = done == n && ::close(fd) == 0;
    if (!ok) {
        if (done != n)
            ::close(fd);
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

std::unique_ptr<qlist> newUploadList()
{
    static const std::int32_t types[7] = {fftChar, fftChar, fftInteger, fftBool, fftChar, fftBinary, fftChar};
    static const std::int32_t lengths[7] = {RECDEFmaxLength, RECDEFmaxLength, 0, 0, RECDEFmaxLength,
                                            2147483632, RECDEFmaxLength};
    auto list = std::make_unique<qlist>();
    for (int i = 0; i < 7; ++i)
        if (!newColumn(*list, textOf(RTtextUploadColumns + i), types[i], lengths[i]))
            return nullptr;
    return list;
}

}  // namespace

static_assert(RTqueryMaxPairs == std::size_t(RECDEFmaxColumns), "a pair kept is a column made");

bool RTvalidConnectionId(const std::string& value)
{
    return value.size() == 32 &&
           std::all_of(value.begin(), value.end(), [](char c) { return HEXdigit(std::uint8_t(c)) >= 0; });
}

std::vector<RTquerypair> RTsplitQuery(const std::uint8_t* q, std::size_t n)
{
    std::vector<RTquerypair> pairs;
    bool keepPlus = false, inValue = false;
    RTquerypair current;
    // Pairs past a list's columns could never become columns; kept, a query of tiny pairs would
    // cost dozens of times its size. Past them only the keys that choose the task are kept, each
    // once: its last value, or the first malformed session token, which refuses the request.
    std::size_t overflowAt[3] = {0, 0, 0};
    auto finish = [&] {
        if (current.key == "RSname")
            keepPlus = true;
        if (pairs.size() >= RTqueryMaxPairs) {
            static const char* const chooser[3] = {"ZarvoLibrary", "ZarvoClass", "ConnectionID"};
            int which = 0;
            while (which < 3 && current.key != chooser[which])
                ++which;
            if (which == 3) {
                current = RTquerypair{};
                inValue = false;
                return;
            }
            std::size_t& at = overflowAt[which];
            if (at && (which < 2 || RTvalidConnectionId(pairs[at - 1].value)))
                pairs[at - 1] = std::move(current);
            else if (!at) {
                pairs.push_back(std::move(current));
                at = pairs.size();
            }
            current = RTquerypair{};
            inValue = false;
            return;
        }
        pairs.push_back(std::move(current));
        current = RTquerypair{};
        inValue = false;
    };
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t c = q[i];
        std::string& into = inValue ? current.value : current.key;
        if (c == '%' && i + 2 < n && HEXdigit(q[i + 1]) >= 0 && HEXdigit(q[i + 2]) >= 0) {
            into.push_back(char(HEXdigit(q[i + 1]) * 16 + HEXdigit(q[i + 2])));
            i += 2;
        } else if (c == '+') {
            into.push_back(keepPlus ? '+' : ' ');
        } else if (c == '=' && !inValue) {
            inValue = true;
        } else if (c == '&') {
            finish();
        } else {
            into.push_back(char(c));
        }
    }
    if (inValue || !current.key.empty())
        finish();
    return pairs;
}

int RTreadUpload(const std::uint8_t*& payload, std::size_t& length, std::unique_ptr<qlist>& uploads,
                 const std::string& folder, std::string* refused)
{
    uploads.reset();
    // "&&" alone is a query (of two empty pairs), not a block.
    if (length <= 2 || payload[0] != '&' || payload[1] != '&')
        return 0;
    blockreader in(payload + 2, length - 2);
    const std::uint8_t* query = nullptr;
    std::uint32_t queryLength = 0, count = 0;
    if (!in.bytes(query, queryLength) || !in.u32(count))
        return RTtextShortUpload;
    // Every file takes at least 17 bytes of the block: a count it cannot hold is refused before
    // anything is made for it.
    if (count > in.left() / 17)
        return RTtextShortUpload;
    std::unique_ptr<qlist> list = newUploadList();
    if (!list)
        return RTtextShortUpload;
    for (std::uint32_t f = 0; f < count; ++f) {
        std::uint8_t isText = 0;
        const std::uint8_t *name = nullptr, *name2 = nullptr, *data = nullptr;
        std::uint32_t nameLength = 0, name2Length = 0, number = 0, dataLength = 0;
        if (!in.u8(isText) || !in.bytes(name, nameLength) || !in.bytes(name2, name2Length) || !in.u32(number) ||
            !in.bytes(data, dataLength)) {
            RTdeleteUploadFiles(list.get());
            return RTtextShortUpload;
        }
        std::int32_t row = 0;
        list->addRow(&row);
        fldvalbuf v;
        char32_t unheld = setOutsideText(v, name, nameLength);
        list->putColVal(row, RTupName, v);
        if (char32_t c = setOutsideText(v, name2, name2Length); c && !unheld)
            unheld = c;
        list->putColVal(row, RTupName2, v);
        if (!unheld && isText == 1 && dataLength <= RTuploadInMemory)
            unheld = CHRunicode::firstUnheld(data, std::int32_t(dataLength));
        if (unheld) {
            if (refused)
                *refused = refusal(std::string(reinterpret_cast<const char*>(name), nameLength), unheld);
            RTdeleteUploadFiles(list.get());
            return RTtextUnheldCharacter;
        }
        v.setLong(std::int32_t(number));
        list->putColVal(row, RTupNumber, v);
        v.setBool(isText == 1 ? fvbYes : fvbNo, 0);
        list->putColVal(row, RTupIsText, v);
        if (dataLength > RTuploadInMemory) {
            std::string path = writeTempFile(folder, data, dataLength);
            if (path.empty()) {
                RTdeleteUploadFiles(list.get());
                return RTtextShortUpload;
            }
            v.setCharData(STRtagOs, path.data(), std::int32_t(path.size()), 0);
            list->putColVal(row, RTupTempPath, v);
        } else if (isText == 1) {
            v.setCharFromUtf8(data, std::int32_t(dataLength));
            list->putColVal(row, RTupText, v);
        } else {
            v.setData(fftBinary, data, std::int32_t(dataLength), 0);
            list->putColVal(row, RTupBinary, v);
        }
    }
    payload = query;
    length = queryLength;
    uploads = std::move(list);
    return 0;
}

void RTdeleteUploadFiles(qlist* uploads)
{
    if (!uploads)
        return;
    for (std::int32_t r = 1; r <= uploads->rowCount(); ++r) {
        fldvalbuf v;
        uploads->getColVal(r, RTupTempPath, 127, 0, v);
        const unsigned char* data = nullptr;
        std::int32_t n = 0;
        v.getCharData(STRtagOs, data, n);
        if (n <= 0)
            continue;
        std::string path(reinterpret_cast<const char*>(data), std::size_t(n));
        // Only a file this reader made: a task may have changed the cell.
        if (path.find("/zvup") != std::string::npos)
            ::unlink(path.c_str());
        v.setEmptyChar(0);
        uploads->putColVal(r, RTupTempPath, v);
    }
}

int RTbuildParameters(const std::vector<RTquerypair>& pairs, qlist& list, RTqueryinfo& info)
{
    if (list.rowCount() == 0)
        list.addRow();
    // The values go to methods as a row: its one line is the current one, so that a column
    // named alone reads it.
    list.setCurRow(1);
    for (const RTquerypair& p : pairs) {
        if (p.key == "ZarvoLibrary")
            info.library = p.value;
        else if (p.key == "ZarvoClass")
            info.className = p.value;
        else if (p.key == "ConnectionID") {
            // The session token a task was given: 32 hexadecimal digits.
            if (!RTvalidConnectionId(p.value))
                return RTtextBadConnectionId;
            info.connectionId = p.value;
            info.hasConnectionId = true;
        }
        fldvalbuf v;
        std::int32_t type = fftChar, length = RECDEFmaxLength / 10;
        bool typed = p.key.rfind("RSparm", 0) == 0;
        if (typed) {
            // Plain data only: a variant holds no objects or references, and its text is bounded.
            qvariant parm;
            if (p.value.size() > RTparmMaxText || !parm.fromBase64(p.value.data(), std::int32_t(p.value.size())))
                return RTtextBadParameter;
            parm.toValue(v);
            type = v.type();
            length = 0;
        } else if (char32_t c = setOutsideText(v, p.value.data(), p.value.size())) {
            info.refused = refusal(p.key, c);
            return RTtextUnheldCharacter;
        }
        int column = newColumn(list, p.key, type, length);
        if (!column)
            continue;
        list.putColVal(1, column, v);
        if (typed)
            info.parmColumns.push_back(column);
        else if (p.key == "RSrval")
            info.returnColumn = column;
    }
    return 0;
}

std::string RTreturnValuesReply(qlist& list, const RTqueryinfo& info, const std::string& connectionId)
{
    auto encoded = [&](int column) {
        fldvalbuf v;
        list.getColVal(1, column, 127, 0, v);
        qvariant x;
        x.fromValue(v);
        std::int32_t n = 0;
        auto text = x.toBase64(n);
        return text ? std::string(text.get(), std::size_t(n)) : std::string();
    };
    std::string body = "@RSrval=" + encoded(info.returnColumn);
    for (std::size_t i = 0; i < info.parmColumns.size(); ++i)
        body += "@RSparm" + std::to_string(i + 1) + "=" + encoded(info.parmColumns[i]);
    std::string tail = "ConnectionID=" + connectionId + body + "@";
    return "Content-type: text/html\r\nContent-length: " + std::to_string(tail.size()) + "\r\n\r\n" + tail;
}
