// The external host service that describes an open window's class or one of its fields: the
// window is found by its class name among the open top windows, front first, and its class format
// answers.
#include <cctype>
#include <cstring>
#include <string>

#include "external/extcodeservices.h"
#include "external/extcodetypes.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/qspec.h"
#include "platform/xwnd.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace {

// Offsets in the description record.
constexpr int atNumber = 256, atKind = 258, atCount = 260, atOperation = 262, atCoordinates = 264, atFont = 276,
              atWindow = 328, atFound = 332;
constexpr int selectField = 2, countFields = 4;
constexpr char librarySeparator = '.';

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The window instance whose frame is this top window, among those the running task may see.
fldwininst* windowOfFrame(xwnd* frame)
{
    for (wininst* w = WINSTnextListed(nullptr); w; w = WINSTnextListed(w))
        if (w->window && w->window->frame() == frame)
            return w->window;
    return nullptr;
}

// The first open window, front first, of the class (and library) the name gives; the first of all
// for an empty name.
fldwininst* findWindow(const std::string& given)
{
    std::string library, cls = given;
    if (size_t dot = given.find(librarySeparator); dot != std::string::npos && dot > 0 && dot + 1 < given.size()) {
        library = upper(given.substr(0, dot));
        cls = given.substr(dot + 1);
    }
    xwnd* object = nullptr;
    while (XWNDnextWindow(object) && object) {
        fldwininst* window = windowOfFrame(object);
        wininst* instance = window ? window->windowInstance() : nullptr;
        if (!instance)
            continue;
        if (given.empty())
            return window;
        str255 name;
        name.set("", STRtagInternal);
        if (CLASSREF::exists(instance->cls))
            instance->cls.library->getClassName(instance->cls.number, name);
        name.convertCharset(STRtagOs);
        if (textOf(name) != cls)
            continue;
        if (!library.empty()) {
            str255 libName;
            LIBlibraryName(instance->cls.library, libName);
            libName.convertCharset(STRtagOs);
            if (upper(textOf(libName)) != library)
                continue;
        }
        return window;
    }
    return nullptr;
}

void describeSelectedField(wrfmt& format, fldwininst* window, uint8_t* rec)
{
    str255 name;
    WRFMTcurrentFieldName(format, name);
    name.convertCharset(STRtagOs);
    rec[0] = uint8_t(name.length());
    std::memcpy(rec + 1, name.chars(), size_t(name.length()));
    rec[1 + name.length()] = 0;
    EXTCODEput16(rec + atNumber, int16_t(format.currentField()));
    EXTCODEput16(rec + atKind, int16_t(format.fieldKind()));
    const int columns[4] = {WRfldLeft, WRfldTop, WRfldWidth, WRfldHeight};
    for (int i = 0; i < 4; ++i)
        EXTCODEput16(rec + atCoordinates + 2 * i, int16_t(format.fieldLong(columns[i])));
    // The font word packs the font table entry, the point size and the style.
    qspec font;
    font.setPacked(QSPECfont, uint32_t(format.fieldLong(WRfldAppearance16)));
    EXTCODEput16(rec + atFont, int16_t(font.first));
    EXTCODEput16(rec + atFont + 2, int16_t(font.second));
    xwnd* frame = window->frame();
    EXTCODEput32(rec + atWindow, frame ? int32_t(frame->window) : 0);
    EXTCODEput16(rec + atFound, 1);
}

}  // namespace

void EXTCODEdescribeWindowField(uint8_t* rec)
{
    EXTCODEput16(rec + atKind, -1);
    EXTCODEput16(rec + atCount, -1);
    EXTCODEput16(rec + atFound, 0);
    fldwininst* window = findWindow(std::string(reinterpret_cast<const char*>(rec + 1), rec[0]));
    wininst* instance = window ? window->windowInstance() : nullptr;
    if (!instance || !CLASSREF::exists(instance->cls))
        return;
    int error = 0;
    wrfmt format(instance->cls.library, instance->cls.number, false, &error);
    if (error)
        return;
    switch (EXTCODEget16(rec + atOperation)) {
    case selectField:
        // Numbers above 1000 are field idents; one that is not there ends the service.
        if (WRFMTselectFieldByNumberOrIdent(format, EXTCODEget16(rec + atNumber)))
            describeSelectedField(format, window, rec);
        break;
    case countFields:
        EXTCODEput16(rec + atCount, int16_t(WRFMTfieldCount(format)));
        EXTCODEput16(rec + atFound, 1);
        break;
    default: break;
    }
}
