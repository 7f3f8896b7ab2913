// SQL sessions and connections: see session.h.
#include "sql/session.h"

#include <cstring>
#include <string>

#include "calc/vartable.h"
#include "core/file.h"
#include "core/locale.h"
#include "core/texts.h"
#include "library/libfile.h"
#include "sql/callback.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/modules.h"
#include "sql/requests.h"
#include "sql/sessionlist.h"
#include "sql/statement.h"

// ---- the type map -------------------------------------------------------------------------------

namespace {

// Holds what differs from row to row; the constructor below adds the quote characters, which are
// the same for all of them.
struct typeMapRow {
    uint8_t hostType;
    int16_t keySubtype;
    uint8_t bufferType;
    int32_t sizeLimit;
    int32_t longDataSize;
};

// The rows a connection starts with: character, boolean, date and time, sequence, numbers,
// integers (plain and short), picture, binary, list, time, date and object.
constexpr typeMapRow defaultRows[] = {
    {fftChar, 0, DAMxferChars, 32767, 32767},
    {fftBool, 0, DAMxferUInt8, 0, 0},
    {fftDate, 4, DAMxferDateTime, 0, 0},
    {fftSequence, 0, DAMxferInt32, 0, 0},
    {fftNumber, 0, DAMxferNumber, 0, 0},
    {fftNumber, 32, DAMxferDouble, 0, 0},
    {fftInteger, 0, DAMxferInt32, 0, 0},
    {fftInteger, 32, DAMxferInt8, 0, 0},
    {fftPicture, 0, DAMxferBytes, -1, -1},
    {fftBinary, 0, DAMxferBytes, -1, -1},
    {fftList, 0, DAMxferBytes, -1, -1},
    {fftDate, 6, DAMxferTime, 0, 0},
    {fftDate, 1, DAMxferDate, 0, 0},
    {fftObject, 0, DAMxferBytes, -1, -1},
};

}  // namespace

sqltypemap::sqltypemap()
{
    for (const typeMapRow& r : defaultRows) {
        // Each default takes the next free entry, so a row added to the table above also needs
        // room in rows.
        DAMtypeMapEntry& e = rows[count++];
        e.hostType = r.hostType;
        e.keySubtype = r.keySubtype;
        e.bufferType = r.bufferType;
        e.prefix[0] = e.suffix[0] = '\'';
        e.sizeLimit = r.sizeLimit;
        e.longDataSize = r.longDataSize;
    }
}

// ---- connections ---------------------------------------------------------------------------------

SQLconnection::SQLconnection() : host(STRtagOs), user(STRtagOs), password(STRtagOs), typeMap(new sqltypemap)
{
}

// The catalog file is closed and the module unloaded while the connection still has all its
// fields; the password is wiped only after that. Clearing the active pointer keeps the globals
// from referring to a destroyed connection.
SQLconnection::~SQLconnection()
{
    SQLcloseCatalogFile(*this);
    SQLunloadDam(*this);
    SQLwipe(password);
    if (SQLglobals().SQLactiveConnection == this)
        SQLglobals().SQLactiveConnection = nullptr;
}

// Compares state and log-on data. The type map and the character kind are left out, so connections
// that differ only in those count as equal.
bool SQLconnection::equals(const SQLconnection& o) const
{
    return open == o.open && loggedOn == o.loggedOn && transactionMode == o.transactionMode &&
           moduleAttached == o.moduleAttached && host.compare(o.host) == 0 && user.compare(o.user) == 0 &&
           password.compare(o.password) == 0 && lastError == o.lastError && optionName.compare(o.optionName) == 0;
}

void SQLwipe(strxxx& text)
{
    // Through a volatile pointer, so that the stores are not left out as dead.
    volatile unsigned char* p = text.chars();
    // The loop covers the whole buffer and not just the current length, since the tail of an
    // earlier, longer text may remain behind a short one. Its bound is inclusive: a capacity of
    // 255 clears 256 bytes.
    for (int i = 0; i <= text.capacity(); ++i)
        p[i] = 0;
    text.setLength(0);
}

void SQLsetHost(SQLconnection& c, const strxxx& text) { c.host = text; }
void SQLsetUser(SQLconnection& c, const strxxx& text) { c.user = text; }
void SQLsetPassword(SQLconnection& c, const strxxx& text)
{
    // Wiping first removes the tail that a shorter new password would leave of the old one. The
    // text passed in must not be c.password itself, as it would be empty before it is copied.
    SQLwipe(c.password);
    c.password = text;
}

// ---- the text sink ---------------------------------------------------------------------------------

void SQLtextSink::appendChar(char ch, int& error, int kind) { appendText(&ch, 1, error, kind); }

void SQLtextSink::appendStr(const strxxx& text, int& error) { appendText(text.chars(), text.length(), error, text.tag()); }

void SQLtextSink::appendBytes(const void* chars, int32_t length, int& error, int kind)
{
    appendText(chars, length, error, kind);
}

// ---- sessions -----------------------------------------------------------------------------------------

SQLsession::SQLsession() : intoReferences(new SQLintoBlock), outputFile(new qfile)
{
    decimalChar = LOCchars.decimal;
    thousandsChar = LOCchars.thousands;
}

SQLsession::~SQLsession()
{
    // The notification comes first, while the session still has its references, texts and maps.
    SQLnotifyDeleted(*this);
    SQLresetIntoReferences(*this, nullptr);
    statementText.freeData();
    SQLfreeBindValues(*this);
    SQLfreeCharMaps(*this);
    SQLsessionGlobals& g = SQLglobals();
    if (g.SQLcurrentSession == this)
        g.SQLcurrentSession = nullptr;
    // The active connection was set together with the active session in SQLmakeCurrent, so the two
    // are cleared together.
    if (g.SQLactiveSession == this) {
        g.SQLactiveSession = nullptr;
        g.SQLactiveConnection = nullptr;
    }
}

// Appends the whole piece or nothing. With 10 bytes left below the limit, a piece of 10 is taken
// and one of 11 is refused without being cut. A length of zero or less counts as success.
void SQLsession::appendText(const void* chars, int32_t length, int& error, int kind)
{
    error = 0;
    if (length <= 0)
        return;
    // The sum is made in 64 bits so that a large length cannot wrap around and pass the test.
    if (int64_t(statementText.getDataSize()) + length > SQLmaxTextLength) {
        SQLmapStatus(SQLglobals().SQLactiveConnection, -SQLerrTextTooLong, error);
        return;
    }
    statementText.concat(chars, length, kind);
}

// The number returned is the entry's position counted from 1, and the other reference functions
// expect that number. Entries made by SQLaddValueReference are numbered in the same sequence.
int SQLsession::addReference(const FVALREF& ref)
{
    SQLbindReference entry;
    FVALREF::copyResolved(entry.ref, ref, true, false);
    bindReferences.push_back(std::move(entry));
    return int(bindReferences.size());
}

// Appends the part that identifies one bind variable, in the form the module asked for. Kind 1
// with number 3 appends "3"; kinds 2 to 4 append a name; any other kind, including 0, appends
// nothing.
void SQLsession::appendPlaceholder(strxxx& out, int number, const FVALREF& ref)
{
    str15 text;
    // This call has to stay ahead of the switch: on first use it asks the module and sets
    // placeholderKind. The text itself is not needed here.
    placeholderText(text);  // the kind is learnt with the text
    str255 part;
    switch (placeholderKind) {
    case 1: stri(number, part); break;
    case 2: DMcreate()->refName(ref, false, false, part); break;
    case 3: DMcreate()->refName(ref, true, false, part); break;
    case 4: {
        // The owner is cast only once the register knows it; otherwise the name goes out without a
        // library prefix.
        if (libfile::isRegistered(ref.context.owner)) {
            part = static_cast<libfile*>(ref.context.owner)->internalName;
            part.concat('.', STRtagNeutral);
        }
        str255 qualified;
        DMcreate()->refName(ref, true, false, qualified);
        part.concat(qualified);
        break;
    }
    default: return;
    }
    out.concat(part);
}

// ---- globals ---------------------------------------------------------------------------------------------

SQLsessionGlobals& SQLglobals()
{
    // Created at first use and not deleted, so session and connection destructors that run while
    // the program exits can still reach it.
    static SQLsessionGlobals* g = new SQLsessionGlobals;
    return *g;
}

// Only puts the fields back to their defaults and closes nothing. SQLfreeAllSessions therefore
// logs off first; resetting earlier would lose the head of the session list.
void SQLinitSessions() { SQLglobals() = SQLsessionGlobals{}; }

void SQLfreeAllSessions()
{
    SQLsessionGlobals& g = SQLglobals();
    // Sessions still being created are not passed over at the end.
    for (SQLsession* s = g.SQLsessionList; s; s = s->next)
        s->inUse = 0;
    SQLlogoff(SQLscopeAll, true);
    SQLinitSessions();
}

void SQLmakeCurrent(SQLsession* session, bool activate)
{
    SQLsessionGlobals& g = SQLglobals();
    // A session becomes active only while some current session is set. Without one, both active
    // pointers are cleared even when activate is true. SQLcurrentSession itself is not changed
    // here.
    if (activate && g.SQLcurrentSession && session) {
        g.SQLactiveSession = session;
        g.SQLactiveConnection = session->connection;
    } else {
        g.SQLactiveSession = nullptr;
        g.SQLactiveConnection = nullptr;
    }
}

void SQLsetCurrentSession(SQLsession* session) { SQLglobals().SQLcurrentSession = session; }

// ---- character maps and conversions ------------------------------------------------------------------

namespace {

// A character value's bytes copied out, with its set.
std::string charBytes(fldval& value)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    value.getCharPtr(data, length, encoding);
    return std::string(reinterpret_cast<const char*>(data), size_t(length > 0 ? length : 0));
}

void setBytes(fldval& value, const std::string& bytes, int tag)
{
    // Replaces the bytes and their character set tag without converting anything; the subtype is
    // kept.
    value.setCharData(tag, bytes.data(), int32_t(bytes.size()), value.subtype());
}

bool loadMap(std::unique_ptr<CHRmap>& map, const strxxx& name, int ending)
{
    str255 file(name);
    str255 suffix;
    RESloadString(ending, suffix);
    file.concat(suffix);
    // The new map stays in place even when its file fails to load, so the caller has to drop it on
    // false, as SQLloadCharMaps does.
    map.reset(new CHRmap);
    return map->loadFile(file) == 0;
}

// Through the session's map when it has one, else from one character set to the other.
void convertInPlace(CHRmap* map, int from, int to, unsigned char* bytes, int32_t length)
{
    // A loaded map takes the place of the conversion altogether; from and to then play no part.
    if (map) {
        map->apply(bytes, length);
        return;
    }
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    unsigned char* out = nullptr;
    int32_t n = 0;
    CHRSETconvert(from, bytes, length, to, out, n, scratch, true);
    CHRSETscratchFree(scratch);
}

}  // namespace

// Without a connection this is the internal set, the same set that the conversions below use on
// their other side.
int SQLcharacterKind(const SQLsession& s) { return s.connection ? s.connection->characterKind : STRtagInternal; }

// The session ends up with both maps or with neither. Both loads are tried before the test, and
// since the old maps are dropped first, a failure does not bring them back.
int SQLloadCharMaps(SQLsession& s, const strxxx& name)
{
    SQLfreeCharMaps(s);
    bool out = loadMap(s.outboundMap, name, SQLtextOutboundMap);
    bool in = loadMap(s.inboundMap, name, SQLtextInboundMap);
    if (out && in)
        return 0;
    SQLfreeCharMaps(s);
    return 1;
}

void SQLfreeCharMaps(SQLsession& s)
{
    s.inboundMap.reset();
    s.outboundMap.reset();
}

void SQLcharsIn(SQLsession& s, fldval& value)
{
    if (value.type() != fftChar)
        return;
    if (s.inboundMap) {
        std::string bytes = charBytes(value);
        s.inboundMap->apply(bytes.data(), int32_t(bytes.size()));
        setBytes(value, bytes, STRtagInternal);
        return;
    }
    int kind = SQLcharacterKind(s);
    // The bytes are taken to be in the connection's set whatever their tag says. A differing tag
    // is corrected first with the bytes untouched, so that the conversion after it starts from the
    // right set.
    if (value.getEncoding() != kind)
        setBytes(value, charBytes(value), kind);
    value.convCharset(STRtagInternal);
}

void SQLbytesIn(SQLsession& s, unsigned char* bytes, int32_t length)
{
    convertInPlace(s.inboundMap.get(), SQLcharacterKind(s), STRtagInternal, bytes, length);
}

void SQLcharsOut(SQLsession& s, fldval& value)
{
    if (value.type() != fftChar)
        return;
    if (s.outboundMap) {
        // The outbound map works on internal characters, so a value in another set is converted
        // before the map is applied.
        if (value.getEncoding() != STRtagInternal)
            value.convCharset(STRtagInternal);
        std::string bytes = charBytes(value);
        s.outboundMap->apply(bytes.data(), int32_t(bytes.size()));
        setBytes(value, bytes, STRtagInternal);
        return;
    }
    value.convCharset(SQLcharacterKind(s));
}

void SQLbytesOut(SQLsession& s, unsigned char* bytes, int32_t length)
{
    convertInPlace(s.outboundMap.get(), STRtagInternal, SQLcharacterKind(s), bytes, length);
}

// ---- the module's texts --------------------------------------------------------------------------------

namespace {

// Asks the module for the text of a kind (message 25) with the session current, and caches it:
// the module's answer when it is a terminated, non-empty text, else the default text.
void serverText(SQLsession& s, int16_t kind, strxxx& cache)
{
    // A cached text is final for the session: the module is not asked again, and the placeholder
    // kind learnt with it stays as it is.
    if (!cache.isEmpty())
        return;
    char buffer[DAM_SERVER_INFO_SIZE] = {};
    DAMserverInfoRecord record{kind, buffer};
    // This start value stands when there is no connection and leads to the default text below.
    int16_t answer = -1;
    if (s.connection) {
        SQLsessionGlobals& g = SQLglobals();
        // The previous current session is put back after the call, so asking for a text in the
        // middle of another session's work does not switch sessions.
        SQLsession* saved = g.SQLcurrentSession;
        g.SQLcurrentSession = &s;
        answer = SQLsendDamMessage(s.connection, eDAMmsgGetServerInfo, &record);
        g.SQLcurrentSession = saved;
    }
    size_t length = answer < 0 ? 0 : strnlen(buffer, sizeof buffer);
    if (length == sizeof buffer)
        length = 0;  // not terminated within its buffer: no usable answer
    int placeholderKind = 0;
    // The placeholder text may end in a byte from 1 to 4 that gives the kind used by
    // appendPlaceholder. An answer of "?" followed by byte 1 has length 2 and becomes the text "?"
    // with kind 1. If that byte is all there is, the length drops to 0 and the default text is
    // used with that kind.
    if (kind == 3 && length > 0 && buffer[length - 1] >= 1 && buffer[length - 1] <= 4)
        placeholderKind = buffer[--length];
    if (length == 0) {
        str255 text;
        RESloadString(kind == 1 ? SQLtextNullable : kind == 2 ? SQLtextNotNullable : SQLtextPlaceholder, text);
        // The default is converted so that the cached text is in the same character set as one
        // supplied by the module.
        text.convertCharset(STRtagOs);
        cache = text;
    } else {
        cache.set(buffer, int(length), STRtagOs);
    }
    if (kind == 3)
        s.placeholderKind = placeholderKind;
}

}  // namespace

void SQLgetText1(SQLsession& s, strxxx& out)
{
    serverText(s, 1, s.text1);
    out = s.text1;
}

void SQLgetText2(SQLsession& s, strxxx& out)
{
    serverText(s, 2, s.text2);
    out = s.text2;
}

void SQLsession::placeholderText(strxxx& out)
{
    serverText(*this, 3, placeholder);
    out = placeholder;
}

// ---- references -----------------------------------------------------------------------------------------

int SQLaddValueReference(SQLsession& s, const fldval& value)
{
    SQLbindReference entry;
    entry.value = std::make_shared<fldval>();
    entry.value->assign(value);
    // The entry detaches itself from the caller's data, so the caller may change or drop the value
    // while the number is still in use.
    entry.value->makeOwnCopy();
    s.bindReferences.push_back(std::move(entry));
    return int(s.bindReferences.size());
}

// Writes six bytes without a terminator, the number's low byte first: 300 (0x012C) gives 0x2C,
// then 0x01. Numbers below 256 contain a zero byte and 93 contains the byte of ']', so a reader
// must go by position and not search for an end. Only the low 16 bits are kept.
void SQLencodePlaceholder(int number, char out[SQLencodedPlaceholderSize])
{
    out[0] = '@';
    out[1] = '[';
    out[2] = char(0xFF);
    out[3] = char(number & 0xFF);
    out[4] = char((number >> 8) & 0xFF);
    out[5] = ']';
}

bool SQLgetReference(SQLsession& s, int number, FVALREF& out)
{
    // Outside the entries, out is left untouched. An entry made by SQLaddValueReference also gives
    // true, but its content is in value and its ref was not filled.
    if (number < 1 || number > int(s.bindReferences.size()))
        return false;
    out = s.bindReferences[size_t(number - 1)].ref;
    return true;
}

void SQLflagReferenceSent(SQLsession& s, int number)
{
    if (number >= 1 && number <= int(s.bindReferences.size()))
        s.bindReferences[size_t(number - 1)].sent = 1;
}

bool SQLreferenceSent(SQLsession& s, int number)
{
    // False can mean not yet sent or no such number; the range test comes first so that the index
    // is valid.
    return number >= 1 && number <= int(s.bindReferences.size()) && s.bindReferences[size_t(number - 1)].sent != 0;
}

int SQLcountUnsentReferences(SQLsession& s)
{
    int n = 0;
    for (const SQLbindReference& r : s.bindReferences)
        n += r.sent ? 0 : 1;
    return n;
}

// Numbering starts again at 1 afterwards, so numbers handed out earlier, including those encoded
// in a text, no longer refer to their entries.
void SQLfreeReferences(SQLsession& s) { s.bindReferences.clear(); }

// A null block stands for the session's own one, which is how the destructor calls it.
void SQLresetIntoReferences(SQLsession& s, SQLintoBlock* block)
{
    SQLintoBlock* b = block ? block : s.intoReferences.get();
    if (!b)
        return;
    for (int i = 0; i < b->count && i < SQLmaxIntoReferences; ++i) {
        SQLintoEntry& e = b->entries[i];
        // An entry that owns its item gives it up; for the others it is enough to zero the state
        // bytes. The count is reset only after the loop, which depends on it.
        if (e.ref.ownsItem)
            e.ref.releaseItem();
        else
            std::memset(e.state, 0, sizeof e.state);
    }
    b->count = 0;
}

void SQLfreeBindValues(SQLsession& s) { s.bindValues.clear(); }

void SQLsetOutputOption(SQLsession& s, uint8_t option) { s.outputOption = option; }

int32_t SQLsessionRowCount(const SQLsession& s) { return s.rowCount; }
