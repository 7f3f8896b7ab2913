// Keys as text and in stored form: see keys.h. Key names are numbered texts: 10501 to 10503 the
// modifiers (each ending in its separator "-"), 10509 the "-" key, 10510 the space bar, 10494 + n
// the name of virtual key n; menu lines use texts 30 to 39.
#include <string>

#include "core/charmap.h"
#include "core/keys.h"
#include "core/strings.h"
#include "core/textcatalog.h"
#include "core/texts.h"

namespace {

constexpr int textShift = 10501, textAlt = 10502, textCtrl = 10503, textMinus = 10509, textSpace = 10510;
constexpr int textVirtualBase = 10494;
constexpr int menuAlt = 30, menuCtrl = 31, menuShift = 32;
// Texts 33 to 39 name these virtual keys in menu lines.
constexpr uint8_t menuKeyNames[] = {36, VCHdelete, VCHinsert, VCHhome, VCHend, VCHpageUp, VCHpageDown};

void appendNumber(strxxx& out, int n)
{
    std::string digits = std::to_string(n);
    out.concat(digits.data(), int(digits.size()), STRtagNeutral);
}

void appendText(strxxx& out, int id)
{
    str255 t;
    RESloadString(id, t);
    out.concat(t);
}

bool sameText(const strxxx& a, int id)
{
    str255 t;
    RESloadString(id, t);
    return !t.isEmpty() && a.compare(t, true) == 0;
}

// UTF-8 of a key's character: a byte of the OS set, or a code point above 255.
std::string utf8OfChar(uint32_t ch)
{
    if (ch < 256)
        return TXTosToUtf8(std::string(1, char(ch)));
    std::string out;
    if (ch < 0x800) {
        out += char(0xC0 | ch >> 6);
    } else if (ch < 0x10000) {
        out += char(0xE0 | ch >> 12);
        out += char(0x80 | (ch >> 6 & 0x3F));
    } else {
        out += char(0xF0 | ch >> 18);
        out += char(0x80 | (ch >> 12 & 0x3F));
        out += char(0x80 | (ch >> 6 & 0x3F));
    }
    out += char(0x80 | (ch & 0x3F));
    return out;
}

// The character a converted stored key holds: its OS byte, or the code point beyond the set.
uint32_t charOfUtf8(const uint8_t* bytes, int n)
{
    std::string_view s(reinterpret_cast<const char*>(bytes), size_t(n));
    std::string os;
    if (TXTutf8ToOs(s, os) && os.size() == 1)
        return uint8_t(os[0]);
    uint32_t cp = 0;
    for (int i = 0; i < n; ++i)
        cp = i == 0 ? bytes[0] & (0xFF >> (n + 1)) : cp << 6 | (bytes[i] & 0x3F);
    return cp;
}

}  // namespace

void qkey::normalise()
{
    if (!isCharacter())
        return;
    code = CHRSETupperChar(code, STRtagOs);
    if (!isCtrl())
        flags &= ~shiftBit;
}

qkeyCode qkeyCode::fromQkey(const qkey& key, bool convert)
{
    qkeyCode k;
    if (key.isVirtual()) {
        k.code = key.getVChar();
        k.flags = virtualKey;
    } else if (convert) {
        std::string u = utf8OfChar(key.getChar());
        k.flags = converted;
        k.code = uint8_t(u.size());
        for (size_t i = 0; i < u.size() && i < sizeof k.utf8; ++i)
            k.utf8[i] = uint8_t(u[i]);
    } else {
        k.code = key.code;
    }
    if (key.isCtrl())
        k.flags |= ctrl;
    if (key.isShift())
        k.flags |= shift;
    if (key.isAlt())
        k.flags |= alt;
    return k;
}

qkey qkeyCode::toQkey() const
{
    bool s = flags & shift, a = flags & alt, c = flags & ctrl;
    if (flags & virtualKey)
        return qkey::qkeyVirtual(code, s, a, c);
    if (flags & converted)
        return qkey::qkeyChar(charOfUtf8(utf8, code > 4 ? 4 : code), s, a, c);
    return qkey::qkeyChar(CHRSETmapToOs().mapChar(code), s, a, c);
}

void qkeyCode::toText(strxxx& out, int tag) const
{
    out.set("", tag);
    if (flags & shift)
        appendText(out, textShift);
    if (flags & alt)
        appendText(out, textAlt);
    if (flags & ctrl)
        appendText(out, textCtrl);
    if (flags & virtualKey) {
        if (code >= 1 && code <= 16) {
            out.concat("F", 1, STRtagNeutral);
            appendNumber(out, code);
        } else {
            appendText(out, textVirtualBase + code);
        }
    } else {
        uint32_t ch = flags & converted ? charOfUtf8(utf8, code > 4 ? 4 : code) : code;
        int charTag = flags & converted ? STRtagOs : STRtagInternal;
        if (ch == ' ')
            appendText(out, textSpace);
        else if (ch == '-')
            appendText(out, textMinus);
        else if (ch < 256)
            out.concat(char(ch), charTag);
    }
    out.convertCharset(tag);
}

bool qkeyCode::parse(const strxxx& text)
{
    str255 rest(text);
    rest.convertCharset(STRtagInternal);
    bool s = false, a = false, c = false;
    for (int dash; (dash = rest.pos('-', STRtagNeutral)) > 0;) {
        str255 part;
        part.mid(rest, 1, dash);
        rest.deleet(1, dash);
        if (sameText(part, textShift))
            s = true;
        else if (sameText(part, textAlt))
            a = true;
        else if (sameText(part, textCtrl))
            c = true;
        else
            return false;
    }
    qkey key;
    if (rest.length() <= 1) {
        if (rest.isEmpty())
            return false;
        key = qkey::qkeyChar(rest.chars()[0], s, a, c);
    } else if (sameText(rest, textSpace)) {
        key = qkey::qkeyChar(' ', s, a, c);
    } else if (sameText(rest, textMinus)) {
        key = qkey::qkeyChar('-', s, a, c);
    } else {
        int fn = 0;
        bool digits = (rest.chars()[0] == 'F' || rest.chars()[0] == 'f') && rest.length() <= 3;
        for (int i = 1; digits && i < rest.length(); ++i) {
            unsigned char d = rest.chars()[i];
            digits = d >= '0' && d <= '9';
            fn = fn * 10 + (d - '0');
        }
        if (digits && fn >= 1 && fn <= 16) {
            key = qkey::qkeyVirtual(uint8_t(fn), s, a, c);
        } else {
            int k = 1;
            for (;; ++k) {
                str255 name;
                RESloadString(textVirtualBase + 16 + k, name);
                if (name.isEmpty() || 16 + k > 255)
                    return false;
                if (rest.compare(name, true) == 0)
                    break;
            }
            key = qkey::qkeyVirtual(uint8_t(16 + k), s, a, c);
        }
    }
    // The single-character key was read in the internal set; keep it so.
    *this = fromQkey(key, false);
    return true;
}

void qkeyCode::textOfQkey(const qkey& key, strxxx& out) { fromQkey(key, false).toText(out, STRtagOs); }

qkey MENUshortcutFromLine(strxxx& line)
{
    line.convertCharset(STRtagOs);
    int slash = 0;
    for (int i = line.length(); i >= 1 && !slash; --i)
        if (line.chars()[i - 1] == '\\')
            slash = i;
    if (!slash)
        return {};
    str255 after;
    after.mid(line, slash + 1, line.length() - slash);
    if (after.length() == 1) {
        unsigned char ch = CHRSETupperChar(after.chars()[0], STRtagOs);
        line.chars()[slash - 1] = '\t';
        str80 ctrlText;
        RESloadString(menuCtrl, ctrlText);
        line.insert(ctrlText, slash + 1);
        return qkey::qkeyChar(ch, false, false, true);
    }
    str255 display;
    display.mid(line, 1, slash - 1);
    display.concat('\t', STRtagNeutral);
    bool s = false, a = false, c = false;
    qkey key = qkey::qkeyVirtual(0, false, false, false);
    auto addModifier = [&](bool& flag, int textId) {
        if (!flag) {
            flag = true;
            appendText(display, textId);
        }
    };
    const unsigned char* p = after.chars();
    int n = after.length();
    for (int i = 0; i < n; ++i) {
        unsigned char ch = p[i];
        // The last character is always the key: "\cC" is Ctrl+C and "\@S" Ctrl+Shift+S, which
        // read as modifiers alone would give a line without any key.
        bool last = i + 1 == n;
        if (last && (ch == '@' || ch == 'A' || ch == 'a' || ch == 'C' || ch == 'c' || ch == 'S' || ch == 's')) {
            unsigned char up = CHRSETupperChar(ch, STRtagOs);
            key = qkey::qkeyChar(up, false, false, false);
            display.concat(char(up), STRtagOs);
        } else if (ch == '@') {
            addModifier(c, menuCtrl);
            addModifier(s, menuShift);
        } else if (ch == 'A' || ch == 'a') {
            addModifier(a, menuAlt);
        } else if (ch == 'C' || ch == 'c') {
            addModifier(c, menuCtrl);
        } else if (ch == 'S' || ch == 's') {
            addModifier(s, menuShift);
        } else if ((ch == 'F' || ch == 'f') && i + 1 < n && p[i + 1] >= '0' && p[i + 1] <= '9') {
            int fn = 0;
            for (++i; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
                fn = fn * 10 + (p[i] - '0');
            key = qkey::qkeyVirtual(uint8_t(fn), false, false, false);
            display.concat("F", 1, STRtagNeutral);
            appendNumber(display, fn);
            break;
        } else {
            str255 word;
            word.mid(after, i + 1, n - i);
            if (word.length() == 1) {
                unsigned char up = CHRSETupperChar(ch, STRtagOs);
                key = qkey::qkeyChar(up, false, false, false);
                display.concat(char(up), STRtagOs);
            } else {
                for (int t = 0; t < 7; ++t)
                    if (sameText(word, 33 + t)) {
                        key = qkey::qkeyVirtual(menuKeyNames[t], false, false, false);
                        break;
                    }
                display.concat(word);
            }
            break;
        }
    }
    key.flags |= (s ? qkey::shiftBit : 0) | (a ? qkey::altBit : 0) | (c ? qkey::ctrlBit : 0);
    line = display;
    return key;
}

uint8_t KEYshortcutCharOfText(int textId)
{
    str255 t;
    RESloadString(textId, t);
    int slash = t.pos('\\', STRtagNeutral);
    if (!slash || slash >= t.length())
        return 0;
    return CHRSETupperChar(t.chars()[slash], STRtagOs);
}
