// What the class and field property functions of the window class format share: the constants of
// their properties and the shapes of a plain and a text property.
#pragma once

#include <cstdint>
#include <string>

#include "core/strings.h"
#include "values/fldval.h"

namespace wrpropsShared {

inline bool bit(uint32_t word, int n) { return (word >> n) & 1u; }

constexpr int styleFirstConst = 130, styleLastConst = 139;
constexpr int kindFirstConst = 87, kindLastConst = 129;
constexpr int32_t minResolution = 72, maxResolution = 9600;
constexpr int alignFirstConst = 1401, alignLastConst = 1420, alignOldFirstConst = 473, alignOldLastConst = 483;
constexpr int dragFirstConst = 331, dragLastConst = 336;
constexpr int edgesFirstConst = 180, edgesLastConst = 188;
constexpr int exportFirstConst = 273, exportLastConst = 289;
constexpr int32_t lowBits24 = 0xffffff;

// The common shape of a property without limits: code 0 reads, 9 assigns (answer 1), 10 answers 1.
template <class Read, class Write>
bool plainProperty(int code, fldval* value, fldval& result, Read read, Write write)
{
    if (code == 0)
        read();
    else if (code == 9 && value)
        write(*value), result.setLong(1);
    else if (code == 10)
        result.setLong(1);
    else
        return false;
    return true;
}

inline str255 textOfValue(fldval& value)
{
    str255 text;
    value.getChar(text);
    return text;
}

// A value's text in the internal character set, and a text set as a result (cut at 255).
inline std::string plainTextOf(fldval& value)
{
    str255 text = textOfValue(value);
    text.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
}

inline void setPlainText(fldval& result, const std::string& text)
{
    str255 s;
    s.set(text.data(), int(text.size() < 255 ? text.size() : 255), STRtagInternal);
    result.setChar(s, 0);
}

// A property held as a calculation or a name in stored form: code 0 reads the plain text, 9 stores
// the whole text of the value (a text the store refuses leaves the request unhandled, nothing
// stored), 10 answers whether it may be assigned, 30 answers the tokenizing mode or value class.
template <class Read, class Store>
bool textProperty(int code, fldval* value, fldval& result, bool assignable, int mode, Read read, Store store)
{
    if (code == 0) {
        str255 text;
        if (assignable)
            read(text);
        result.setChar(text, 0);
    } else if (code == 9 && value && assignable) {
        const unsigned char* text = nullptr;
        int32_t length = 0;
        value->getCharData(STRtagInternal, text, length);
        if (!store(text, length))
            return false;
        result.setLong(1);
    } else if (code == 10) {
        result.setLong(assignable);
    } else if (code == 30) {
        result.setLong(mode);
    } else {
        return false;
    }
    return true;
}

}  // namespace wrpropsShared
