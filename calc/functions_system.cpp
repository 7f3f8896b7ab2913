// Built-in functions that ask the rest of the system: system information, lookup files, the SQL
// layer's texts, the mouse, the platform's flags and colours, pictures and component versions,
// the platform letter and path separator, and environment variables. See functions.h.
//
// Layers above calculations answer through the services (services.h); while one is missing its
// functions give the answers the services header states.
#include <cstdlib>
#include <cstring>
#include <string>

#include "calc/functions.h"
#include "calc/pictureformats.h"
#include "calc/services.h"
#include "core/strings.h"
#include "core/sysinfo.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

extern char** environ;

namespace {

constexpr int errNoLookupFile = 2889;

const CALCdata& dataOps = CALCdataOps();
const CALCresolver& sqlOps = CALCresolverOps();
const CALCexternal& extOps = CALCexternalOps();

int answer(CALCcall& c, int32_t v)
{
    c.result().setLong(v);
    return 0;
}

void argString(CALCcall& c, int k, strxxx& out)
{
    std::string& t = CALCscratch(1);
    t.clear();
    if (c.has(k))
        CALCtextOf(c.arg(k), t);
    out.set(t.data(), int(t.size()), STRtagInternal);
}

// 42: system information n.
int systemInfo(CALCcall& c)
{
    fldvalbuf& first = c.result();
    int32_t n = CALCintegerOf(first);
    if (n >= 11 && n <= 20) {
        str255 name;
        if (!dataOps.segmentName || !dataOps.segmentName(c.transaction(), n - 10, name))
            name.set("", 0, STRtagInternal);
        name.convertCharset(STRtagInternal);
        first.setChar(name, 0);
        return 0;
    }
    if (n >= 130 && n <= 139) {
        if (!sqlOps.sqlSystemInfo) {
            first.setEmptyChar(0);
            return 0;
        }
        int err = sqlOps.sqlSystemInfo(n, c.context(), first);
        return err == 1 ? 0 : err;
    }
    SYSinfoValue v;
    if (SYSgetInfo(n, v)) {
        switch (v.kind) {
        case SYSinfoValue::kindInteger: first.setLong(v.integer); break;
        case SYSinfoValue::kindNumber: first.setNum(v.number, FVALfloating); break;
        default: first.setCharData(v.tag, v.text.data(), int32_t(v.text.size()), 0); break;
        }
        return 0;
    }
    fldvalbuf out;
    if (dataOps.rootSystemValue && dataOps.rootSystemValue(c.context(), n, out)) {
        out.makeOwnCopy();
        first.take(out);
        return 0;
    }
    first.setEmptyChar(0);
    return 0;
}

// 80: a value from a lookup file: [file,] key [, column].
int lookup(CALCcall& c)
{
    int n = c.count();
    str255 file;
    if (n >= 2) {
        argString(c, 0, file);
        file.upper();
    }
    fldvalbuf key;
    if (n >= 1)
        key.assign(c.arg(n >= 2 ? 1 : 0));
    key.makeOwnCopy();
    int32_t column = n >= 3 ? CALCintegerOf(c.arg(2)) : 2;
    if (column < 1 || column > 400)
        column = 2;
    if (!dataOps.lookup)
        return errNoLookupFile;
    fldvalbuf out;
    int err = dataOps.lookup(c.context(), file, key, column, out);
    if (err)
        return err;
    out.makeOwnCopy();
    c.result().take(out);
    return 0;
}

// 81: the SQL module's text function on the text.
int sqlInfo(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (first.type() != fftChar)
        first.convToChar(FVALdefaultSubtype, false);
    if (sqlOps.sqlTextFunction)
        sqlOps.sqlTextFunction(c.context(), first);
    return 0;
}

// 87 to 91, 100: SQL texts from the packed column list the evaluator handed over.
int sqlColumns(CALCcall& c)
{
    if (!sqlOps.sqlColumnText) {
        c.result().setEmptyChar(0);
        return 0;
    }
    return sqlOps.sqlColumnText(c.id(), c.context(), c.result());
}

// 92: mouse information of a kind, relative to a window (none for 0).
int mouseInfo(CALCcall& c)
{
    fldvalbuf& first = c.result();
    int32_t kind = CALCintegerOf(first);
    if (!CALCserviceTable().notation.mouseInfo)
        return answer(c, 0);
    bool noWindow = false;
    notationitem* window = nullptr;
    if (c.has(1)) {
        fldvalbuf& w = c.arg(1);
        if (w.type() == fftItemRef)
            window = w.getItemRef(false, true);
        else
            noWindow = CALCintegerOf(w) == 0;
    }
    fldvalbuf out;
    CALCserviceTable().notation.mouseInfo(c.context(), kind, noWindow, window, out);
    out.makeOwnCopy();
    first.take(out);
    return 0;
}

// 96 to 99: the mouse buttons.
int mouseButton(CALCcall& c)
{
    bool down = c.id() <= 97 ? WNDmouseLeftButtonDown() : WNDmouseRightButtonDown();
    bool wantsDown = c.id() == 97 || c.id() == 99;
    return answer(c, down == wantsDown ? 1 : 0);
}

int onceFlag(CALCcall& c) { return answer(c, WNDonceFlag() ? 1 : 0); }

// 163: the colour with system colours resolved, 24 bits.
int realColour(CALCcall& c)
{
    uint32_t colour = uint32_t(CALCintegerOf(c.result()));
    return answer(c, int32_t(GDIgetRealColor(colour) & 0xffffff));
}

void pictureBytes(fldval& v, const uint8_t*& data, int32_t& n)
{
    unsigned char* p = nullptr;
    n = 0;
    v.getRaw(p, n);
    data = p;
}

// 164: a picture converted from one format to another; NULL character without a converter.
int convertPicture(CALCcall& c)
{
    str255 from, to;
    argString(c, 0, from);
    argString(c, 2, to);
    const uint8_t* data = nullptr;
    int32_t n = 0;
    fldvalbuf picture;
    if (c.has(1)) {
        picture.assign(c.arg(1));
        pictureBytes(picture, data, n);
    }
    handle out;
    if (!CALCconvertPicture(from, data, n, to, out)) {
        c.result().setNull(fftChar, 0);
        return 0;
    }
    c.result().setData(fftPicture, out.data(), out.length(), 0);
    return 0;
}

// 165: data of a format made a picture.
int pictureFromData(CALCcall& c)
{
    str255 format;
    argString(c, 0, format);
    const uint8_t* data = nullptr;
    int32_t n = 0;
    fldvalbuf value;
    if (c.has(1)) {
        value.assign(c.arg(1));
        pictureBytes(value, data, n);
    }
    handle out;
    if (!CALCpictureFromData(format, data, n, out)) {
        c.result().setData(fftPicture, nullptr, 0, 0);
        return 0;
    }
    c.result().setData(fftPicture, out.data(), out.length(), 0);
    return 0;
}

// 166: the name of a picture's format.
int pictureFormat(CALCcall& c)
{
    const uint8_t* data;
    int32_t n;
    pictureBytes(c.result(), data, n);
    str255 name;
    if (!CALCpictureFormatName(data, n, name))
        name.set("", 0, STRtagInternal);
    name.convertCharset(STRtagInternal);
    c.result().setChar(name, 0);
    return 0;
}

// 167: the list of picture formats; NULL when there are none.
int pictureFormats(CALCcall& c)
{
    qlist* list = CALCpictureFormatList();
    if (!list)
        c.result().setNull(fftChar, 0);
    else
        c.result().setList(list, true, false);
    return 0;
}

// 171: a picture's size into two variables; 1 when it could be read.
int pictureSize(CALCcall& c)
{
    const uint8_t* data;
    int32_t n;
    pictureBytes(c.result(), data, n);
    int32_t width = 0, height = 0;
    if (!CALCpictureSize(data, n, width, height))
        return answer(c, 0);
    fldvalbuf w, h;
    w.setLong(width);
    h.setLong(height);
    CALCassignVariable(c, 1, w);
    CALCassignVariable(c, 2, h);
    return answer(c, 1);
}

// 170: a component library's version: its string 31020 without the leading "VER" and anything
// from "%%KLPW_VER%%" on, trimmed, its first space made a point.
int componentVersion(CALCcall& c)
{
    str255 file, raw;
    argString(c, 0, file);
    std::string v;
    if (extOps.componentVersionText && extOps.componentVersionText(file, raw)) {
        raw.convertCharset(STRtagInternal);
        v.assign(reinterpret_cast<const char*>(raw.chars()), size_t(raw.length()));
    }
    if (v.compare(0, 3, "VER") == 0)
        v.erase(0, 3);
    size_t marker = v.find("%%KLPW_VER%%");
    if (marker != std::string::npos)
        v.resize(marker);
    size_t from = v.find_first_not_of(' '), to = v.find_last_not_of(' ');
    v = from == std::string::npos ? std::string() : v.substr(from, to - from + 1);
    size_t space = v.find(' ');
    if (space != std::string::npos)
        v[space] = '.';
    CALCsetText(c.result(), v);
    return 0;
}

// 178: the platform letter; 179: the path separator text.
int platformLetter(CALCcall& c)
{
    CALCsetText(c.result(), "N", 1, STRtagOs);
    return 0;
}

int pathSeparator(CALCcall& c)
{
    CALCsetText(c.result(), "\\", 1, STRtagOs);
    return 0;
}

// 199: an environment variable's value as OS text (empty when unset).
int getEnvironment(CALCcall& c)
{
    str255 name;
    argString(c, 0, name);
    const char* v = name.isEmpty() ? nullptr : std::getenv(name.cstring(STRtagOs));
    CALCsetText(c.result(), v ? v : "", v ? int32_t(std::strlen(v)) : 0, STRtagOs);
    return 0;
}

// The text of argument k in the OS character set.
std::string osTextOf(CALCcall& c, int k)
{
    if (!c.has(k))
        return std::string();
    fldvalbuf text;
    text.assign(c.arg(k));
    text.convToChar(FVALdefaultSubtype, false);
    text.convCharset(STRtagOs);
    const unsigned char* p;
    int32_t n;
    int enc;
    text.getCharPtr(p, n, enc);
    return std::string(reinterpret_cast<const char*>(p), size_t(n > 0 ? n : 0));
}

// 200: sets an environment variable; 1 on success (a name that is empty or holds "=", or text
// that holds a NUL, cannot be set).
int setEnvironment(CALCcall& c)
{
    std::string name = osTextOf(c, 0), value = osTextOf(c, 1);
    bool valid = !name.empty() && name.find('=') == std::string::npos && name.find('\0') == std::string::npos &&
                 value.find('\0') == std::string::npos;
    return answer(c, valid && setenv(name.c_str(), value.c_str(), 1) == 0 ? 1 : 0);
}

// 201: the environment as a list of names and values.
int environmentList(CALCcall& c)
{
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, 255, 25290}, {fftChar, 0, RECDEFmaxLength, 25291}, {fftEmpty, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    if (!list) {
        c.result().setNull(fftChar, 0);
        return 0;
    }
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq)
            continue;
        int32_t row = 0;
        if (list->addRow(&row))
            break;
        fldvalbuf name, value;
        name.setCharData(STRtagOs, *e, int32_t(eq - *e), 0);
        value.setCharData(STRtagOs, eq + 1, int32_t(std::strlen(eq + 1)), 0);
        list->putColVal(row, 1, name);
        list->putColVal(row, 2, value);
    }
    list->unloadRow();
    c.result().setList(list, true, false);
    return 0;
}

}  // namespace

void CALCaddSystemFunctions(CALCfunction* t)
{
    t[42] = systemInfo;
    t[80] = lookup;
    t[81] = sqlInfo;
    for (int id : {87, 88, 89, 90, 91, 100})
        t[id] = sqlColumns;
    t[92] = mouseInfo;
    for (int id : {96, 97, 98, 99})
        t[id] = mouseButton;
    t[151] = onceFlag;
    t[163] = realColour;
    t[164] = convertPicture;
    t[165] = pictureFromData;
    t[166] = pictureFormat;
    t[167] = pictureFormats;
    t[170] = componentVersion;
    t[171] = pictureSize;
    t[178] = platformLetter;
    t[179] = pathSeparator;
    t[199] = getEnvironment;
    t[200] = setEnvironment;
    t[201] = environmentList;
}
