// Command parameter lists, the showing side: parameters back to text, their token maps, and the
// references that column lists name. See paramlists.h.
//
// Every byte of a parameter is walked in order, so the same walk writes the text or, with a
// token-map output, one class code per run of bytes: 13 a list's count byte, 17 an item's kind
// byte, 10 a one-byte length, 11 and 5 a two-byte length, 5 headers, modifiers and a kind-63
// option byte, 15 the words of key and number lists, and the item data by its own kind.
#include <cstring>
#include <string>

#include "calc/calctexts.h"
#include "calc/constants.h"
#include "calc/detokenizer.h"
#include "calc/paramlists.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/vartable.h"
#include "core/byteorder.h"
#include "core/keys.h"
#include "core/strings.h"
#include "rows/recdef.h"

namespace {

thread_local char shownSeparator = 0;

char separatorChar()
{
    if (shownSeparator)
        return shownSeparator;
    CALClocaleChars loc;
    CALCgetLocaleChars(loc);
    return loc.parameter;
}

bool isListKind(int k) { return k == 3 || k == 7 || k == 9 || k == 10 || k == 11 || k == 60 || k == 61 || k == 64; }
bool isHeadKind(int k) { return k == 4 || k == 5 || k == 6 || k == 8 || k == 62 || k == 63 || k == 65; }

struct Shower {
    const RECREF& ctx;
    CALCtextOut& out;

    void show(int kind, const uint8_t* d, int32_t n);
    void item(int kind, const uint8_t* d, int32_t n);
    void columnRef(const uint8_t* d, int32_t n);
    void clause(const uint8_t* d, int32_t n);
    void notationName(const uint8_t* d, int32_t n);
    void keys(const uint8_t* d, int32_t n);
    void numbers(const uint8_t* d, int32_t n);
    void list(int syntaxKind, const uint8_t* d, int32_t n);
    void calculation(const uint8_t* d, int32_t n)
    {
        int32_t end = n;
        TOKdetokenize(ctx, d, 0, end, out);
        if (end < n)
            out.emit(n - end, 5, nullptr, 0);
    }
};

void Shower::columnRef(const uint8_t* d, int32_t n)
{
    int32_t p = 0;
    std::string mod;
    if (p < n && d[p] == TOKmodifierFlag && p + 1 < n) {
        uint8_t code = d[p + 1];
        int32_t size = code == TOKmodNumber ? 4 : 2;
        if (code == TOKmodNumber && p + 4 <= n)
            mod = "/" + std::to_string(BYTEgetShortBE(d + p + 2));
        else
            mod = code == TOKmodN ? "/N" : code == TOKmodNN ? "/NN" : code == TOKmodQ ? "/Q" : "";
        out.emit(size > n - p ? n - p : size, 5, nullptr, 0);
        p += size;
    }
    if (p >= n)
        return;
    uint8_t form = d[p++];
    char prefix = form == TOKformMinus ? '-' : form == TOKformCaret ? '^' : 0;
    out.emit(1, 5, &prefix, prefix ? 1 : 0);
    switch (form) {
    case TOKformRange:
    case TOKformPlain:
    case TOKformMinus:
    case TOKformCaret: {
        int32_t end = n;
        p = TOKdetokenizeName(ctx, d, p, end, out);
        if (form == TOKformRange) {
            out.text("..", 2);
            end = n;
            p = TOKdetokenizeName(ctx, d, p, end, out);
        }
        break;
    }
    case TOKformListColumn: {
        int32_t len = p < n ? d[p] : 0;
        if (p + 1 + len > n)
            len = n - p - 1 > 0 ? n - p - 1 : 0;
        out.emit(1, 5, nullptr, 0);
        out.emit(len, 3, d + p + 1, len);
        p += 1 + len;
        break;
    }
    case TOKformFixedName: {
        out.emit(1, 5, "'", 1);
        int32_t q = p + 1;
        while (q < n && d[q] != TOKquote)
            ++q;
        out.emit(q - p - 1, 1, d + p + 1, q - p - 1);
        if (q < n)
            out.emit(1, 5, "'", 1);
        p = q + 1;
        break;
    }
    default: break;
    }
    if (p < n)
        out.emit(n - p, 5, nullptr, 0);
    out.text(mod.data(), int32_t(mod.size()));
}

void Shower::clause(const uint8_t* d, int32_t n)
{
    if (n < 1)
        return;
    str255 word;
    const CALCresolver& sql = CALCresolverOps();
    if (!sql.sqlKeywordText || !sql.sqlKeywordText(d[0], word))
        word.set(std::to_string(d[0]).c_str(), STRtagInternal);
    word.convertCharset(STRtagInternal);
    out.emit(1, 5, word.chars(), word.length());
    if (n < 2)
        return;
    uint8_t form = d[1];
    const uint8_t* o = d + 2;
    int32_t on = n - 2;
    out.emit(1, 5, " ", 1);
    switch (form) {
    case TOKclauseCondition: {
        // The first separator shows as " and ".
        handle h;
        CALCtextOut text(h, 0);
        if (out.isMap()) {
            list(11, o, on);
            return;
        }
        Shower inner{ctx, text};
        char saved = shownSeparator;
        shownSeparator = '\x01';
        inner.list(11, o, on);
        shownSeparator = saved;
        std::string s(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
        size_t at = s.find('\x01');
        if (at != std::string::npos)
            s.replace(at, 1, " and ");
        for (char& c : s)
            if (c == '\x01')
                c = separatorChar();
        out.text(s.data(), int32_t(s.size()));
        return;
    }
    case TOKclauseList: list(4, o, on); return;
    case TOKclauseQuoted:
    case TOKclauseDoubleQuoted: {
        char q = form == TOKclauseQuoted ? '\'' : '"';
        out.text(&q, 1);
        out.emit(on, 1, o, on);
        out.text(&q, 1);
        return;
    }
    case TOKclauseGroup:
        out.emit(on > 0 ? 1 : 0, 5, nullptr, 0);
        if (on > 1)
            out.emit(on - 1, 1, o + 1, on - 1);
        return;
    case TOKclauseCalculation: calculation(o, on); return;
    default: TOKdetokenizeText(ctx, o, 0, on, out); return;
    }
}

void Shower::notationName(const uint8_t* d, int32_t n)
{
    if (n < 4) {
        out.emit(n, 5, nullptr, 0);
        return;
    }
    int prefix = BYTEgetShortBE(d), name = BYTEgetShortBE(d + 2);
    auto nameOf = [](int id, std::string& s) {
        str255 t;
        CALCloadText(26000 + id, t);
        int colon = t.pos(':', STRtagInternal);
        s.assign(reinterpret_cast<const char*>(t.chars()), size_t(colon ? colon - 1 : t.length()));
    };
    std::string text;
    if (prefix) {
        nameOf(prefix, text);
        CALClocaleChars loc;
        CALCgetLocaleChars(loc);
        text += loc.nameSeparator;
    }
    out.emit(2, 5, text.data(), int32_t(text.size()));
    if (name) {
        std::string s;
        nameOf(name, s);
        out.emit(2, 5, s.data(), int32_t(s.size()));
    } else {
        out.emit(2, 5, nullptr, 0);
        out.emit(n - 4, 1, d + 4, n - 4);
    }
}

void Shower::keys(const uint8_t* d, int32_t n)
{
    out.emit(n < 2 ? n : 2, 5, nullptr, 0);
    if (n < 2)
        return;
    if (d[1] == 1) {
        calculation(d + 2, n - 2);
        return;
    }
    for (int32_t p = 2; p + 1 < n; p += 2) {
        qkeyCode k;
        k.code = d[p];
        k.flags = d[p + 1];
        str255 name;
        k.toText(name, STRtagInternal);
        if (p > 2)
            out.text(" ", 1);
        out.emit(2, 15, name.chars(), name.length());
    }
}

void Shower::numbers(const uint8_t* d, int32_t n)
{
    char sep = separatorChar();
    for (int32_t p = 0; p < n;) {
        if (p > 0)
            out.text(&sep, 1);
        int32_t size, len;
        std::string text;
        if (d[p] == 0) {
            int32_t value = p + 3 <= n ? BYTEgetShortBE(d + p + 1) : 0;
            size = 3;
            int16_t id = 0;
            str255 name;
            if (CALCfindConstByValue(900, 1049, value, id) && CALCgetConstName(id, name))
                text.assign(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
            else
                text = std::to_string(value);
        } else {
            bool longForm = d[p] == 255;
            len = longForm ? (p + 3 <= n ? BYTEgetShortBE(d + p + 1) : 0) : d[p];
            int32_t head = longForm ? 3 : 1;
            if (p + head + len > n)
                len = n - p - head > 0 ? n - p - head : 0;
            size = head + len;
            text.assign(reinterpret_cast<const char*>(d + p + head), size_t(len));
        }
        if (p + size > n)
            size = n - p;
        out.emit(size, 15, text.data(), int32_t(text.size()));
        p += size;
    }
}

void Shower::item(int kind, const uint8_t* d, int32_t n)
{
    switch (kind) {
    case 12: columnRef(d, n); return;
    case 13: clause(d, n); return;
    case 44: notationName(d, n); return;
    case 16: out.emit(n, 1, d, n); return;
    default: show(kind, d, n); return;
    }
}

// The items of a list: separated by the separator; for the kinds with a head, the head and then
// the list in parentheses.
void Shower::list(int syntaxKind, const uint8_t* d, int32_t n)
{
    if (n <= 0)
        return;
    int count = d[0];
    out.emit(1, 13, nullptr, 0);
    bool headed = isHeadKind(syntaxKind) && syntaxKind != 62;
    bool parens = isHeadKind(syntaxKind) && syntaxKind != 62;
    char sep = separatorChar();
    int32_t p = 1;
    int shownEntries = 0;
    int32_t textBefore = out.textLength();
    for (int i = 0; i < count && p < n; ++i) {
        uint8_t h = d[p];
        int kind = h & 0x7f;
        bool wide = (h & 0x80) != 0;
        int32_t head = wide ? 3 : 2;
        if (p + head > n)
            break;
        int32_t len = wide ? BYTEgetShortBE(d + p + 1) : d[p + 1];
        out.emit(1, 17, nullptr, 0);
        if (wide) {
            out.emit(1, 11, nullptr, 0);
            out.emit(1, 5, nullptr, 0);
        } else
            out.emit(1, 10, nullptr, 0);
        p += head;
        bool isHead = headed && i == 0;
        if (isHead && syntaxKind == 63 && p < n) {
            uint8_t option = d[p];
            out.emit(1, 5, nullptr, 0);
            ++p;
            if (p + len > n)
                len = n - p;
            item(kind, d + p, len);
            static const int texts[] = {8211, 8210, 8212, 8217};
            if (option >= 39 && option <= 42) {
                str255 word;
                CALCloadText(texts[option - 39], word);
                out.text("/", 1);
                out.text(word);
            }
        } else {
            if (p + len > n)
                len = n - p;
            if (isHead && syntaxKind == 8) {
                out.emit(len, 5, nullptr, 0);
            } else if (isHead) {
                item(kind, d + p, len);
            } else {
                if (shownEntries == 0 && parens)
                    out.text(out.textLength() > textBefore ? " (" : "(", out.textLength() > textBefore ? 2 : 1);
                else if (shownEntries > 0)
                    out.text(&sep, 1);
                item(kind, d + p, len);
                ++shownEntries;
            }
        }
        p += len;
    }
    if (parens && shownEntries > 0)
        out.text(")", 1);
    if (p < n)
        out.emit(n - p, 5, nullptr, 0);
}

void Shower::show(int kind, const uint8_t* d, int32_t n)
{
    // Kind 129 shows the first item, 130 the second, and so on.
    if (kind >= 128 && kind <= 255) {
        int itemKind;
        int32_t offset, length;
        if (TOKgetItem(kind - 128, d, n, false, false, itemKind, offset, length))
            item(itemKind, d + offset, length);
        return;
    }
    switch (kind) {
    case 0: TOKdetokenizeText(ctx, d, 0, n, out); return;
    case 14: TOKdetokenizeFlaggedText(ctx, d, 0, n, out); return;
    case 1:
    case 2:
    case 28: calculation(d, n); return;
    case 16: out.emit(n, 1, d, n); return;
    case 21: keys(d, n); return;
    case 43: numbers(d, n); return;
    case 32: {
        const CALCresolver& sql = CALCresolverOps();
        if (sql.sqlShower)
            sql.sqlShower(ctx, d, n, out);
        else
            out.emit(n, 1, nullptr, 0);
        return;
    }
    default:
        if (isListKind(kind) || isHeadKind(kind))
            list(kind, d, n);
        else
            out.emit(n, 1, nullptr, 0);
    }
}

}  // namespace

void TOKsetShownSeparator(char separator) { shownSeparator = separator; }

void TOKdetokenizeParams(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t start, int32_t& end,
                         CALCtextOut& out)
{
    if (end <= start)
        return;
    Shower s{ctx, out};
    s.show(syntaxKind, tokens + start, end - start);
}

void TOKdetokenizeParameter(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t length, handle& out)
{
    CALCtextOut text(out, 0);
    int32_t end = length;
    TOKdetokenizeParams(ctx, syntaxKind, tokens, 0, end, text);
    int32_t n = out.length();
    if (out.size() < n + 4 && !out.setSize(n + 4))
        return;
    std::memset(out.data() + n, 0, 4);
    out.setLength(n);
}

void TOKparameterMap(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t length, handle& out)
{
    if (!out.setSize(length + 4))
        return;
    std::memset(out.data(), 0, size_t(length + 4));
    out.setLength(length + 4);
    CALCtextOut map(out.data(), length + 4);
    int32_t end = length;
    TOKdetokenizeParams(ctx, syntaxKind, tokens, 0, end, map);
}

void dmresolver::detokenize(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t length, handle& out)
{
    TOKdetokenizeParameter(ctx, syntaxKind, tokens, length, out);
}

void dmresolver::tokenMap(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t length, handle& out)
{
    TOKparameterMap(ctx, syntaxKind, tokens, length, out);
}

// ---- field references of column lists -----------------------------------------------------------

namespace {

void addRef(std::vector<TOKfieldRef>& out, const FVALREF& ref, int modifier, bool append)
{
    if (!append)
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i].ref.equals(ref, false)) {
                out.erase(out.begin() + long(i));
                break;
            }
    out.push_back({ref, modifier});
}

void removeRef(std::vector<TOKfieldRef>& out, const FVALREF& ref)
{
    for (size_t i = 0; i < out.size();)
        if (out[i].ref.equals(ref, false))
            out.erase(out.begin() + long(i));
        else
            ++i;
}

// Every column of a group (at most 400; unnamed ones only with all).
void addGroup(std::vector<TOKfieldRef>& out, const RECREF& ctx, int32_t kind, int modifier, bool all, bool append)
{
    bool owned = false;
    recdef* def = DMgetColumnDef(ctx, kind, -1, 0, owned);
    if (!def)
        return;
    int count = RECDEFcolumnCount(def);
    for (int c = 1; c <= count && c <= 400; ++c) {
        str255 name;
        RECDEFgetColumnName(*def, c, name);
        if (name.isEmpty() && !all)
            continue;
        FVALREF ref;
        ref.reset(ctx);
        ref.kind = kind;
        ref.number = int16_t(c);
        addRef(out, ref, modifier, append);
    }
    if (owned)
        RECDEFdelete(def);
}

}  // namespace

int TOKreadModifier(const uint8_t* d, int32_t n, int32_t& p)
{
    if (p + 1 >= n || d[p] != TOKmodifierFlag)
        return 0;
    uint8_t code = d[p + 1];
    int modifier = code == TOKmodNumber && p + 4 <= n ? BYTEgetShortBE(d + p + 2)
                   : code == TOKmodN                  ? 1
                   : code == TOKmodNN                 ? 2
                   : code == TOKmodQ                  ? 3
                                                      : 0;
    p += code == TOKmodNumber ? 4 : 2;
    return modifier;
}

bool TOKitemReference(const RECREF& ctx, int itemKind, const uint8_t* d, int32_t length, FVALREF& out)
{
    int32_t p = 0;
    if (itemKind == 12) {
        if (length >= 2 && d[0] == TOKmodifierFlag)
            p = d[1] == TOKmodNumber ? 4 : 2;
        if (p >= length || d[p] != TOKformPlain)
            return false;
        ++p;
    }
    int32_t end = length - p;
    return out.readTokens(ctx, d + p, 0, end) && !out.isNull();
}

void TOKcollectFieldRefs(const RECREF& ctx, const void* caller, const uint8_t* list, int32_t length,
                         std::vector<TOKfieldRef>& out, bool allColumns, bool append, bool checkTypes,
                         bool countFromContext)
{
    (void)caller;
    (void)checkTypes;
    int count = countFromContext ? TOKlastItemCount() : TOKitemCount(list, length);
    for (int i = 1; i <= count; ++i) {
        int kind;
        int32_t offset, n;
        if (!TOKgetItem(i, list, length, false, countFromContext, kind, offset, n) || kind != 12)
            continue;
        const uint8_t* d = list + offset;
        int32_t p = 0;
        int modifier = TOKreadModifier(d, n, p);
        if (p >= n)
            continue;
        uint8_t form = d[p++];
        FVALREF first;
        int32_t end = n;
        if (form == TOKformListColumn || form == TOKformFixedName || !first.readTokens(ctx, d, p, end))
            continue;
        if (form == TOKformMinus) {
            removeRef(out, first);
            continue;
        }
        if (form == TOKformRange) {
            FVALREF second;
            int32_t e2 = n;
            if (!second.readTokens(ctx, d, end, e2) || first.getKind() != second.getKind())
                continue;
            int a = first.getNumber(), b = second.getNumber();
            for (int c = a; a <= b ? c <= b : c >= b; c += a <= b ? 1 : -1) {
                FVALREF r = first;
                r.setNumber(int16_t(c));
                addRef(out, r, modifier, append);
            }
            continue;
        }
        if (first.getNumber() == 0 && !first.getItem())
            addGroup(out, ctx, first.getKind(), modifier, allColumns, append);
        else
            addRef(out, first, modifier, append);
    }
}

// ---- the services the tokenizer and detokenizer call ------------------------------------------------

void TOKshowParamList(const RECREF& ctx, int syntaxKind, const uint8_t* list, int32_t length, CALCtextOut& out)
{
    int32_t end = length;
    TOKdetokenizeParams(ctx, syntaxKind, list, 0, end, out);
}
