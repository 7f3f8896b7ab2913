// Rewriting references inside stored calculations and stored notation: see remaprefs.h.
#include "notation/remaprefs.h"

#include <cstring>

#include "calc/paramlists.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/texts.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/linktable.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/pathparser.h"
#include "notation/stepitems.h"
#include "notation/vargroups.h"
#include "notation/variableitem.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

using bytes = std::string;

// The whole data of these kinds is one calculation from its first byte, so the walks hand it to
// calc or listsOfCalc without looking for a marker.
bool isCalcKind(int kind) { return kind == 1 || kind == 2 || kind == 28; }
// Kind 0 opens its embedded calculations with "[", kind 14 with the byte 0x1F. Mapper::text and
// listsOf must agree on this, since one maps what the other rewrites.
bool isTextKind(int kind) { return kind == 0 || kind == 14; }
// Item kind of a column reference with its modifiers (paramlists.h).
constexpr int columnItemKind = 12;
// Items of a packed item list hold at most this many bytes.
constexpr int32_t NOTmaxItemData = 65535;
// The class step of stored notation of older libraries.
constexpr int32_t NOTkindOldClassStep = 42;

// Tells whether the function token at i is followed directly by a packed item list. Both walks ask
// this before they step over the token, because the list starts at the first byte after it.
bool isItemListFunction(const uint8_t* s, int32_t i, int32_t n)
{
    uint8_t b = s[i];
    // The long function form keeps its id in the two bytes after the token, high byte first. A
    // stream that ends inside the id counts as no list function.
    if (b == TOKfunction16)
        return i + 2 < n && TOKtakesItemList(BYTEgetShortBE(s + i + 1));
    // Within the one-byte range the separator, negation, quote, external and embed-end tokens are
    // ruled out first, so TOKtakesItemList is asked about the remaining bytes alone.
    return b >= 0x0F && b <= 0x7A && b != TOKsep && b != TOKneg && b != TOKquote && b != TOKexternal &&
           b != TOKembedEnd && TOKtakesItemList(b);
}

// Builds token maps. With nested set the items of packed item lists are mapped too (their length
// fields and the ends of their runs); without it they stay plain, for the list step rewrites them.
struct Mapper {
    // The stream, and a map of the same length with one mark per stream byte. The caller allocates
    // the map and fills it with zeros; the walks write marks just where a later step has to act.
    const uint8_t* s;
    uint8_t* m;
    bool nested;

    // The exact size of the reference at p, 0 when it does not fit.
    int32_t referenceSize(int32_t p, int32_t end) const
    {
        // A byte from 0x80 up opens a two-byte reference, TOKlongRef heads seven bytes, and a path
        // is measured by TOKpathSize. The result 0 also covers a reference cut off by end, which
        // calc answers with failure.
        uint8_t b = s[p];
        int32_t size = b >= 0x80 ? 2 : b == TOKlongRef ? 7 : b == TOKpath ? TOKpathSize(s, p, end) : 0;
        return size > 0 && size <= end - p ? size : 0;
    }

    // One calculation from p; stop gets where it ended (a 0x00, a "]" when embedded, or end).
    bool calc(int32_t p, int32_t end, bool embedded, int32_t& stop)
    {
        while (p < end) {
            uint8_t b = s[p];
            // The terminator is not consumed: stop points at it, so text can look at the closing
            // bracket itself. Outside embedded calculations TOKembedEnd does not end the walk.
            if (b == TOKend || (embedded && b == TOKembedEnd))
                break;
            int32_t size = TOKtokenSize(s, p, end, embedded);
            if (size <= 0 || size > end - p)
                return false;
            // Just the first byte of a reference is marked. CLIPremapMapped reads the reference
            // from that offset and learns its end from the reading, so the bytes inside it stay
            // plain.
            if (b >= 0x80 || b == TOKlongRef || b == TOKpath) {
                size = referenceSize(p, end);
                if (!size)
                    return false;
                m[p] = b == TOKpath ? TMAPpath : TMAPreference;
            }
            bool list = isItemListFunction(s, p, end);
            p += size;
            if (list) {
                int32_t after = 0;
                // A list function as the last token has no count byte to read, so it fails here
                // rather than reading past end. Lists inside calculations have no option byte.
                if (p >= end || !itemList(p, end, false, after))
                    return false;
                p = after;
            }
        }
        stop = p;
        return true;
    }

    // Text with embedded calculations, opened by "[" (or 0x1F when flagged) and closed by "]".
    bool text(int32_t p, int32_t end, bool flagged)
    {
        uint8_t marker = flagged ? 0x1f : '[';
        while (p < end) {
            while (p < end && s[p] != marker)
                ++p;
            if (p >= end)
                return true;
            ++p;
            // A marker followed by "[" stands for a literal bracket and opens no calculation. In
            // "a[[b" the walk steps over both brackets and goes on with the "b".
            if (p < end && s[p] == '[') {
                ++p;
                continue;
            }
            int32_t stop = end;
            if (!calc(p, end, true, stop))
                return false;
            // The calculation may have stopped at its bracket, at a 0x00 or at the end. The
            // bracket and one 0x00 after it are stepped over, so that the search for the next
            // marker starts in text again.
            p = stop < end && s[stop] == ']' ? stop + 1 : stop;
            if (p < end && s[p] == TOKend)
                ++p;
        }
        return true;
    }

    // Sends an item's data to the walk that its kind needs. Kinds with no calculation inside
    // succeed with their map left plain, so nothing in them is rewritten.
    bool item(int kind, int32_t p, int32_t end)
    {
        int32_t stop = end;
        if (isCalcKind(kind))
            return calc(p, end, false, stop);
        if (isTextKind(kind))
            return text(p, end, kind == 14);
        if (kind == columnItemKind) {
            // A column reference may start with modifiers: the flag and one byte, or four bytes in
            // all when that byte is TOKmodNumber. One form byte follows, then the calculation.
            // With a TOKmodNumber modifier the calculation therefore starts at offset 5, without
            // modifiers at offset 1.
            if (p + 1 < end && s[p] == TOKmodifierFlag)
                p += s[p + 1] == TOKmodNumber ? 4 : 2;
            if (p >= end)
                return true;
            return calc(p + 1, end, false, stop);
        }
        return true;
    }

    // A packed item list at p: its count byte and items; after gets the end. The first item of a
    // kind-63 list carries an option byte after its header.
    bool itemList(int32_t p, int32_t end, bool headOption, int32_t& after)
    {
        int count = s[p];
        int32_t q = p + 1;
        for (int i = 0; i < count; ++i) {
            if (q >= end)
                return false;
            // The header's top bit tells that the length takes two bytes, high byte first; the low
            // seven bits are the item kind. The bytes 0x81 0x01 0x2C head a kind 1 item of 300
            // bytes whose data starts three bytes on.
            bool wide = (s[q] & 0x80) != 0;
            int32_t head = wide ? 3 : 2;
            if (q + head > end)
                return false;
            int32_t len = wide ? BYTEgetShortBE(s + q + 1) : s[q + 1];
            // The option byte sits between the header and the data and is not counted in the
            // length, so it moves the start of the data but not its size.
            int32_t data = q + head + (headOption && i == 0 ? 1 : 0);
            // The first test keeps end - data from going negative, so the second compares the
            // length with the room that is really left.
            if (data > end || len > end - data)
                return false;
            if (nested) {
                // The mark goes on the first byte of the length field, where CLIPremapMapped
                // corrects the number. An empty item has nothing in it that could change size, so
                // its length field is marked as the end of a run instead.
                m[q + 1] = len == 0 ? TMAPrunEnd : wide ? TMAPlength2 : TMAPlength1;
                if (!item(s[q] & 0x7f, data, data + len))
                    return false;
                // The rewrite goes from the end to the start, so it meets this mark before
                // anything else in the item. It drops the size change carried over from the item
                // behind, which would otherwise be added to this item's length. A mark already on
                // that byte is kept.
                if (len > 0 && m[data + len - 1] == TMAPplain)
                    m[data + len - 1] = TMAPrunEnd;
            }
            q = data + len;
        }
        after = q;
        return true;
    }

    // Maps a whole parameter by its kind. Empty data succeeds with nothing to map.
    bool param(int kind, int32_t n)
    {
        if (n <= 0)
            return true;
        if (CLIPisListKind(kind)) {
            int32_t after = 0;
            return itemList(0, n, kind == 63, after);
        }
        // Kind 21 holds a calculation when its second byte is 1, and it starts at the third byte.
        // With another second byte, or with fewer than two bytes, there is nothing to map.
        if (kind == 21)
            return n < 2 || s[1] != 1 || item(1, 2, n);
        return item(kind, 0, n);
    }
};

// ---- the rewrite of our own streams ----

int remapItem(const RECREF& ctx, int kind, const uint8_t* s, int32_t n, klinktab& table, bool& changed, bytes& out);

// Rewrites each item of a packed item list, with its length written again.
int listStep(const RECREF& ctx, const uint8_t* s, int32_t n, bool headOption, klinktab& table, bool& changed,
             bytes& out, int32_t& used)
{
    changed = false;
    out.clear();
    // Even an empty list has its count byte, so no bytes at all counts as damage. The count is
    // copied as it stands, for the rewrite neither adds nor removes items.
    if (n < 1)
        return CLIPerrDamaged;
    int count = s[0];
    out.push_back(char(count));
    int32_t q = 1;
    for (int i = 0; i < count; ++i) {
        if (q >= n)
            return CLIPerrDamaged;
        uint8_t h = s[q];
        bool wide = (h & 0x80) != 0;
        int32_t head = wide ? 3 : 2;
        if (q + head > n)
            return CLIPerrDamaged;
        int32_t len = wide ? BYTEgetShortBE(s + q + 1) : s[q + 1];
        int32_t option = headOption && i == 0 ? 1 : 0;
        int32_t data = q + head + option;
        if (data > n || len > n - data)
            return CLIPerrDamaged;
        bool itemChanged = false;
        bytes rewritten;
        // This closes a recursion: remapItem walks the item's own stream, finds the lists behind
        // its functions and comes back here for each, so an inner list has its final size before
        // the outer length is written.
        if (int e = remapItem(ctx, h & 0x7f, s + data, len, table, itemChanged, rewritten))
            return e;
        // An untouched item is copied from its header on, option byte included. Its length
        // therefore keeps the form it had, even a two-byte length for a short item.
        if (!itemChanged) {
            out.append(reinterpret_cast<const char*>(s + q), size_t(data + len - q));
        } else {
            // The two-byte length can express no more than this, so an item that outgrows it makes
            // the call fail instead of being stored with a shortened length.
            if (rewritten.size() > size_t(NOTmaxItemData))
                return CLIPerrDamaged;
            // An item in the long form stays in it, and one that grows past 255 bytes changes to
            // it. A kind 1 item that grows from 250 to 260 bytes changes its header from 01 FA to
            // 81 01 04.
            bool longForm = wide || rewritten.size() > 255;
            uint8_t hd[3] = {uint8_t((h & 0x7f) | (longForm ? 0x80 : 0)), 0, 0};
            if (longForm)
                BYTEputShortBE(uint16_t(rewritten.size()), hd + 1);
            else
                hd[1] = uint8_t(rewritten.size());
            out.append(reinterpret_cast<const char*>(hd), size_t(longForm ? 3 : 2));
            // The rewritten data starts behind the option byte, so that byte has to be put back
            // between the new header and the data.
            if (option)
                out.push_back(char(s[q + head]));
            out += rewritten;
            changed = true;
        }
        q = data + len;
    }
    // Tells the caller where the list ended in the source, which differs from the size of out once
    // an item has changed size. It is set on success alone.
    used = q;
    return 0;
}

// The item lists that follow item-list functions in a calculation (from p, embedded or not).
int listsOfCalc(const RECREF& ctx, const uint8_t* s, int32_t p, int32_t end, bool embedded, klinktab& table,
                bool& changed, bytes& out, int32_t& stop)
{
    // Copies the calculation token by token and replaces just the item lists in it. The references
    // outside the lists are copied as they are, because remapStream has already dealt with them.
    while (p < end) {
        uint8_t b = s[p];
        if (b == TOKend || (embedded && b == TOKembedEnd))
            break;
        int32_t size = TOKtokenSize(s, p, end, embedded);
        if (size <= 0 || size > end - p)
            return CLIPerrDamaged;
        // A path is measured again with TOKpathSize, as the Mapper does, so that both walks step
        // over a path by the same number of bytes.
        if (b == TOKpath) {
            size = TOKpathSize(s, p, end);
            if (size <= 0 || size > end - p)
                return CLIPerrDamaged;
        }
        bool list = isItemListFunction(s, p, end);
        out.append(reinterpret_cast<const char*>(s + p), size_t(size));
        p += size;
        if (list) {
            if (p >= end)
                return CLIPerrDamaged;
            bool ch = false;
            bytes rewritten;
            int32_t used = 0;
            if (int e = listStep(ctx, s + p, end - p, false, table, ch, rewritten, used))
                return e;
            // An unchanged list is copied from the source by the length that listStep reported. In
            // either case the walk goes on behind the list as it lies in the source.
            if (ch) {
                out += rewritten;
                changed = true;
            } else {
                out.append(reinterpret_cast<const char*>(s + p), size_t(used));
            }
            p += used;
        }
    }
    // The terminator and whatever follows it are copied too, so a plain calculation comes out
    // complete. For an embedded one listsOf cuts this tail off again, using stop.
    out.append(reinterpret_cast<const char*>(s + p), size_t(end - p));
    stop = p;
    return 0;
}

// The list step over every calculation of a calculation or text stream.
int listsOf(const RECREF& ctx, int kind, const uint8_t* s, int32_t n, klinktab& table, bool& changed, bytes& out)
{
    // Text is copied up to each marker, and the calculation behind the marker goes through
    // listsOfCalc. Out is a full copy even when no list changed, so the caller has to go by
    // changed.
    out.clear();
    int32_t stop = 0;
    if (isCalcKind(kind))
        return listsOfCalc(ctx, s, 0, n, false, table, changed, out, stop);
    uint8_t marker = kind == 14 ? 0x1f : '[';
    int32_t p = 0;
    while (p < n) {
        int32_t q = p;
        while (q < n && s[q] != marker)
            ++q;
        out.append(reinterpret_cast<const char*>(s + p), size_t(q - p));
        if (q >= n)
            break;
        out.push_back(char(marker));
        p = q + 1;
        // A doubled bracket is copied as the literal it stands for. Without this the text after it
        // would be read as tokens.
        if (p < n && s[p] == '[') {
            out.push_back('[');
            ++p;
            continue;
        }
        bytes part;
        if (int e = listsOfCalc(ctx, s, p, n, true, table, changed, part, stop))
            return e;
        // listsOfCalc copied everything from the stop on: keep only the calculation itself.
        part.resize(part.size() - size_t(n - stop));
        out += part;
        // The closing bracket is left for the next round, which copies it with the text up to the
        // next marker.
        p = stop;
    }
    return 0;
}

// One stream of a kind that holds at most calculations (no list kind).
int remapStream(const RECREF& ctx, int kind, const uint8_t* s, int32_t n, klinktab& table, bool& changed, bytes& out)
{
    // The work takes two passes: the references of the stream itself through a map that leaves
    // item lists plain, then the lists. Separate passes let listStep write new item lengths,
    // changing from one byte to two where needed, which the in-place correction of a map cannot
    // do.
    std::string map(size_t(n), '\0');
    Mapper mapper{s, reinterpret_cast<uint8_t*>(map.data()), false};
    if (!mapper.item(kind, 0, n))
        return CLIPerrDamaged;
    bool refsChanged = false;
    bytes first;
    if (int e =
            CLIPremapMapped(ctx, s, n, reinterpret_cast<const uint8_t*>(map.data()), false, table, refsChanged, first))
        return e;
    // The second pass has to read the result of the first, or the rewritten references would be
    // lost. When LINKfindTaskVars had a hit in the first pass, first is empty and the lists are
    // not walked, as the answer is already known.
    const uint8_t* base = refsChanged ? reinterpret_cast<const uint8_t*>(first.data()) : s;
    int32_t length = refsChanged ? int32_t(first.size()) : n;
    // Column reference items: modifiers and form stay ahead of the calculation.
    int32_t skip = 0;
    // Finds the start of the calculation as Mapper::item does. A modifier flag with a byte other
    // than TOKmodNumber gives 2 and the form byte 1 more, so 3 bytes are kept. The result is held
    // to the length, so a truncated item leaves an empty calculation.
    if (kind == columnItemKind && length > 0) {
        if (length > 1 && base[0] == TOKmodifierFlag)
            skip = base[1] == TOKmodNumber ? 4 : 2;
        skip = skip + 1 > length ? length : skip + 1;
    }
    bool listsChanged = false;
    bytes second;
    if (isCalcKind(kind) || isTextKind(kind) || kind == columnItemKind) {
        // Once the prefix is skipped, the rest of a column reference is a plain calculation, so it
        // is walked as kind 1.
        int streamKind = kind == columnItemKind ? 1 : kind;
        if (int e = listsOf(ctx, streamKind, base + skip, length - skip, table, listsChanged, second))
            return e;
    }
    changed = refsChanged || listsChanged;
    // The second pass started from base, so its output already contains the new references; just
    // the skipped prefix has to be put in front. When neither pass changed anything, out stays as
    // the caller cleared it.
    if (listsChanged)
        out.assign(reinterpret_cast<const char*>(base), size_t(skip)) += second;
    else if (refsChanged)
        out = std::move(first);
    return 0;
}

// Empty data and kinds without calculations answer success with changed false and out empty, which
// listStep takes as the sign to copy the original item.
int remapItem(const RECREF& ctx, int kind, const uint8_t* s, int32_t n, klinktab& table, bool& changed, bytes& out)
{
    changed = false;
    out.clear();
    if (n <= 0 || !(isCalcKind(kind) || isTextKind(kind) || kind == columnItemKind))
        return 0;
    return remapStream(ctx, kind, s, n, table, changed, out);
}

// Answers -1 when the corrected number would leave the range 0 to max. With max 255, 10 changed by
// -2 gives 8, while 254 changed by 3 gives -1.
int32_t adjusted(int32_t value, int32_t by, int32_t max)
{
    return value + by < 0 || value + by > max ? -1 : value + by;
}

}  // namespace

// The data of these kinds is a count byte followed by packed items. The other kinds go to the
// single-item walk, apart from 21, which has a prefix of its own.
bool CLIPisListKind(int kind) { return (kind >= 3 && kind <= 11) || (kind >= 60 && kind <= 65); }

// Builds the map for a whole parameter, with the items of its lists mapped as well. Empty data
// gives an empty map and success; missing tokens with a positive length fail. After a failure the
// map may be partly filled and must not be used.
bool TOKbuildTokenMap(const RECREF&, int kind, const uint8_t* tokens, int32_t length, std::string& map)
{
    map.assign(size_t(length > 0 ? length : 0), '\0');
    if (length <= 0)
        return true;
    if (!tokens)
        return false;
    Mapper mapper{tokens, reinterpret_cast<uint8_t*>(map.data()), true};
    return mapper.param(kind, length);
}

// Rewrites the marked references and corrects the jumps and lengths that span them. It goes from
// the last byte to the first: a replacement shifts just the bytes behind it, so the offsets still
// to be visited are the same in tokens, map and work.
int CLIPremapMapped(const RECREF& ctx, const uint8_t* tokens, int32_t length, const uint8_t* map, bool inList,
                    klinktab& table, bool& changed, std::string& out)
{
    changed = false;
    out.clear();
    if (length <= 0 || !tokens || !map)
        return 0;
    bytes work(reinterpret_cast<const char*>(tokens), size_t(length));
    int32_t sum = 0, delta = 0;
    // Drops what has been rewritten so far, so that a failing call hands out no half-corrected
    // stream.
    auto fail = [&] {
        changed = false;
        out.clear();
        return CLIPerrDamaged;
    };
    for (int32_t i = length - 1; i >= 0; --i) {
        switch (map[i]) {
        case TMAPreference:
        case TMAPpath: {
            delta = 0;
            FVALREF ref;
            // The variable goes in as the limit for reading and comes back as the end of the
            // reference, from which its old length follows.
            int32_t end = length;
            if (!ref.readTokens(ctx, tokens, i, end))
                break;  // a reference the layers cannot read is left as it is
            int32_t oldLength = end - i;
            bool refChanged = false;
            CLIPremapTokenRef(ctx, ref, table, refChanged);
            // The two collecting modes want just what CLIPremapTokenRef notes in the table, so the
            // bytes stay even when it reports a change.
            if (!refChanged || table.mode() == LINKcollectNumbers || table.mode() == LINKcollectFileClasses)
                break;
            uint8_t buffer[CLIPmaxReference];
            int32_t n = 0;
            if (!ref.writeTokens(CLIPmaxReference, buffer, n) || n <= 0)
                break;
            // A reference that comes out with the same bytes is no change. LINKfindTaskVars is the
            // exception: there the report itself is the answer, and the bytes are expected to be
            // the same.
            if (n == oldLength && std::memcmp(buffer, tokens + i, size_t(n)) == 0 && table.mode() != LINKfindTaskVars)
                break;
            work.replace(size_t(i), size_t(oldLength), reinterpret_cast<const char*>(buffer), size_t(n));
            sum += n - oldLength;
            delta = n - oldLength;
            changed = true;
            break;
        }
        case TMAPjump: {
            if (i + 2 > length)
                return fail();
            // The two bytes hold a distance, high byte first, which grows by all the size changes
            // met since the last corrected jump. If one reference behind it grew by 3 bytes and
            // another shrank by 1, a distance of 40 becomes 42.
            if (sum != 0) {
                auto* p = reinterpret_cast<uint8_t*>(work.data()) + i;
                int32_t v = adjusted(BYTEgetShortBE(p), sum, 0xFFFF);
                if (v < 0)
                    return fail();
                BYTEputShortBE(uint16_t(v), p);
                sum = 0;
            }
            delta = 0;
            break;
        }
        // With inList set the length fields keep their numbers. Otherwise a one-byte length has to
        // stay within 255, since this step cannot widen the field: a change that would take it
        // further fails the call.
        case TMAPlength1:
            if (!inList && delta != 0) {
                int32_t v = adjusted(uint8_t(work[size_t(i)]), delta, 0xFF);
                if (v < 0)
                    return fail();
                work[size_t(i)] = char(v);
            }
            delta = 0;
            break;
        case TMAPlength2:
            if (i + 2 > length)
                return fail();
            if (!inList && delta != 0) {
                auto* p = reinterpret_cast<uint8_t*>(work.data()) + i;
                int32_t v = adjusted(BYTEgetShortBE(p), delta, 0xFFFF);
                if (v < 0)
                    return fail();
                BYTEputShortBE(uint16_t(v), p);
            }
            delta = 0;
            break;
        case TMAPrunEnd: delta = 0; break;
        default: break;
        }
    }
    if (table.mode() == LINKfindTaskVars && changed)
        return 0;  // found: the bytes themselves stay
    if (changed)
        out = std::move(work);
    return 0;
}

// The entry for a whole parameter of a given kind. On return out holds bytes exactly when changed
// is true; after an error, or with nothing to rewrite, it is empty and the caller keeps what it
// had.
int CLIPremapReferences(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, klinktab& table,
                        bool& changed, std::string& out)
{
    changed = false;
    out.clear();
    if (length <= 0 || !tokens)
        return 0;
    int error = 0;
    if (CLIPisListKind(kind)) {
        int32_t used = 0;
        error = listStep(ctx, tokens, length, kind == 63, table, changed, out, used);
        // Bytes behind the last item belong to no item and were not walked. They are put back so
        // that the rewritten parameter does not lose them.
        if (!error && changed && used < length)
            out.append(reinterpret_cast<const char*>(tokens + used), size_t(length - used));
    } else if (kind == 21) {
        // The calculation starts behind two prefix bytes, which are put in front again once it has
        // changed. Any other form of kind 21 is left as it is.
        if (length >= 2 && tokens[1] == 1) {
            error = remapItem(ctx, 1, tokens + 2, length - 2, table, changed, out);
            if (!error && changed)
                out.insert(0, reinterpret_cast<const char*>(tokens), 2);
        }
    } else {
        error = remapItem(ctx, kind, tokens, length, table, changed, out);
    }
    if (error)
        changed = false;
    // A list's items are copied as they are walked: nothing changed leaves nothing. A task variable
    // found changes nothing either, so a caller that stores the answer stores the bytes as they were.
    if (!changed)
        out.clear();
    else if (table.mode() == LINKfindTaskVars)
        out.assign(reinterpret_cast<const char*>(tokens), size_t(length));
    return error;
}

// Remaps one reference read from tokens. A reference with an item goes through its chain of
// notation steps, any other through its kind and number.
void CLIPremapTokenRef(const RECREF& ctx, FVALREF& ref, klinktab& table, bool& changed)
{
    changed = false;
    if (ref.itemValid()) {
        // The work is done on a clone, so the reference keeps its own chain until a change is
        // certain. The clone then either goes into the reference or is deleted here.
        notationitem* chain = ref.getItem()->clone();
        if (!chain)
            ERRoutOfMemory("REMAP", 1);
        bool chainChanged = false;
        NOTremapChain(chain, ctx, table, chainChanged);
        // In LINKreencode mode the chain is set even when no step changed, so that the caller
        // writes the reference out again in the present form.
        if (chainChanged || table.mode() == LINKreencode) {
            ref.setItem(ref.context, chain, true, false);
            changed = true;
        } else {
            delete chain;
        }
        return;
    }
    // Kind and number are remapped in wider copies, because the new number may not fit the 16-bit
    // field of the reference.
    int32_t kind = ref.kind, number = ref.number;
    bool partsChanged = false;
    CLIPremapRefParts(ref.context, kind, number, table, partsChanged);
    if (!partsChanged)
        return;
    // A number such as 40000 cannot be stored, so kind and number stay as they were. The unbinding
    // and the searching mode still report the change, for in them the report matters even without
    // a new number.
    if (number < 0 || number > 32767) {
        if (table.mode() == LINKunbind || table.mode() == LINKfindTaskVars)
            changed = true;
        return;
    }
    ref.kind = kind;
    ref.number = int16_t(number);
    changed = true;
}

// Does the same for a reference held in memory. One with an item is written to tokens, remapped as
// a kind 1 calculation and read back; if any of these steps fails, the reference stays as it was.
void CLIPremapStoredRef(const RECREF& ctx, FVALREF& ref, klinktab& table, bool& changed)
{
    changed = false;
    if (ref.itemValid()) {
        uint8_t buffer[256];
        int32_t n = 0;
        if (!ref.writeTokens(sizeof buffer, buffer, n) || n <= 0)
            return;
        bytes out;
        bool ch = false;
        if (CLIPremapReferences(ctx, 1, buffer, n, table, ch, out) || !ch)
            return;
        FVALREF fresh;
        int32_t end = int32_t(out.size());
        if (!fresh.readTokens(ref.context, reinterpret_cast<const uint8_t*>(out.data()), 0, end))
            return;
        ref = fresh;
        changed = true;
        return;
    }
    int32_t kind = ref.kind, number = ref.number;
    if (kind < 1 || number < 1)
        return;
    // While numbers are collected, class, task and instance variables count just when they belong
    // to the class of ctx, and instance variables also need the same instance. The numbers of
    // another class would otherwise be mixed with those of this one.
    if (table.mode() == LINKcollectNumbers &&
        (kind == REFkindClassVar || kind == REFkindTaskVar || kind == REFkindInstanceVar)) {
        void *libA = nullptr, *libB = nullptr;
        int32_t clsA = 0, clsB = 0;
        ref.context.getClass(libA, clsA);
        ctx.getClass(libB, clsB);
        if (libA != libB || clsA != clsB || (kind == REFkindInstanceVar && ref.context.instance != ctx.instance))
            return;
    }
    // The context is remapped in a copy and stored together with the new kind and number, so a
    // refused result leaves no reference with parts from both.
    RECREF context = ref.context;
    bool partsChanged = false;
    CLIPremapRefParts(context, kind, number, table, partsChanged);
    if (!partsChanged || number > 32767)
        return;
    ref.releaseItem();
    ref.context = context;
    ref.kind = kind;
    ref.number = int16_t(number);
    changed = true;
}

// Remaps the stored data of each column, by the kind kept with it. Columns are counted from 1.
// Columns that are empty, damaged or unchanged are passed over, so one bad column does not stop
// the rest. Changed is set to true but not reset here, so the caller has to start it at false.
void CLIPremapVariableDefs(const RECREF& ctx, recdef& def, klinktab& table, bool& changed)
{
    int count = RECDEFcolumnCount(&def);
    for (int c = 1; c <= count && c <= RECDEFmaxColumns; ++c) {
        handle data;
        int kind = 0;
        if (!RECDEFgetColumnData(def, c, data, kind) || data.length() <= 0)
            continue;
        bytes out;
        bool ch = false;
        if (CLIPremapReferences(ctx, kind, data.data(), data.length(), table, ch, out) || !ch)
            continue;
        RECDEFsetColumnData(def, c, reinterpret_cast<const unsigned char*>(out.data()), int32_t(out.size()), kind);
        changed = true;
    }
}

// ---- stored notation ----

namespace {

// A class number means something within its library alone, so both have to agree.
bool sameClass(const RECREF& a, const RECREF& b)
{
    void *la = nullptr, *lb = nullptr;
    int32_t ca = 0, cb = 0;
    a.getClass(la, ca);
    b.getClass(lb, cb);
    return la == lb && ca == cb;
}

tqappfile* contextLibrary(const RECREF& ctx)
{
    void* library = nullptr;
    int32_t cls = 0;
    ctx.getClass(library, cls);
    // A context without a class library falls back to its owner. Either address is untyped, so it
    // is looked up among the registered libraries before it is cast; an address not found there
    // gives null.
    if (!library)
        library = ctx.owner;
    return library && libfile::isRegistered(library) ? static_cast<tqappfile*>(static_cast<libfile*>(library))
                                                     : nullptr;
}

// Whether a class item names a class of the context's library.
APPFMTclassItem* ownLibraryClass(const RECREF& ctx, notationitem* item)
{
    if (!item || item->kind() != NOTkindClass)
        return nullptr;
    auto* cls = static_cast<APPFMTclassItem*>(item);
    tqappfile* library = contextLibrary(ctx);
    return library && cls->ref().library == library ? cls : nullptr;
}

// A group step's kind counts only when the steps above it lead to the root, or to the context's
// own object, before any other class or object.
bool groupLeadsHome(const RECREF& ctx, notationitem* group, int32_t kind)
{
    // Looks upward from the group step. Plain, root and library steps decide nothing; the first
    // class or other object does.
    for (notationitem* p = group->parent(); p; p = p->parent()) {
        switch (p->kind()) {
        case NOTkindPlain:
        case NOTkindRoot:
        case NOTkindLibrary: continue;
        case NOTkindClass: {
            // Below a class step just class and local variables can be meant, and the class has to
            // be that of the context. A task variable group below a class step is therefore
            // refused.
            if (kind != REFkindClassVar && kind != REFkindLocal)
                return false;
            void* library = nullptr;
            int32_t cls = 0;
            ctx.getClass(library, cls);
            const CLASSREF& r = static_cast<APPFMTclassItem*>(p)->ref();
            return r.library == library && r.number == cls;
        }
        default: return false;
        }
    }
    return true;
}

// The kind that the step above an index, class or definition item gives; fileClass when the
// number below it is a file class number.
bool kindFromAbove(const RECREF& ctx, notationitem* above, int32_t& kind, bool& fileClass)
{
    fileClass = false;
    if (!above || above->kind() != NOTkindPlain)
        return false;
    int32_t groupKind = 0;
    // The first groups settle the kind by themselves. The four variable groups merely propose one,
    // which groupLeadsHome has to confirm below.
    switch (above->id()) {
    case NOTidHashVars: kind = REFkindConstant; return true;
    case NOTidHashGroup: kind = REFkindHash; return true;
    case NOTidParams: kind = REFkindParameter; return true;
    case NOTidFileClasses:
    // The number below these groups is itself a file class, so no kind is set and the caller has
    // to look at fileClass first.
    case NOTidClasses: fileClass = true; return true;
    case NOTidFileCols:
        // For a file class column the kind is the number of the file class, taken from the nearest
        // class step above that belongs to the context's library. If that number is no file class,
        // the reference is not read.
        for (notationitem* p = above->parent(); p; p = p->parent())
            if (APPFMTclassItem* cls = ownLibraryClass(ctx, p)) {
                kind = cls->ref().number;
                return LINKisFileClass(kind);
            }
        return false;
    case NOTidTaskVars:
    case NOTidTaskVarDefs: groupKind = REFkindTaskVar; break;
    case NOTidInstVars:
    case NOTidInstVarDefs: groupKind = REFkindInstanceVar; break;
    case NOTidClassVars:
    case NOTidClassVarDefs: groupKind = REFkindClassVar; break;
    case NOTidLocalVars:
    case NOTidLocalVarDefs: groupKind = REFkindLocal; break;
    default: return false;
    }
    if (!groupLeadsHome(ctx, above, groupKind))
        return false;
    kind = groupKind;
    return true;
}

bool libraryItemAbove(notationitem* item)
{
    for (notationitem* p = item->parent(); p; p = p->parent())
        if (p->kind() == NOTkindLibrary && p->id() == 0)
            return true;
    return false;
}

// Puts fresh in the place of old in a chain: fresh takes old's parent and flags, the item below
// (or the chain's end) points at fresh, and old alone is deleted.
void replaceItem(notationitem*& chainEnd, notationitem* below, notationitem*& old, notationitem* fresh)
{
    notationitem* parent = old->parent();
    old->setParent(nullptr, false);
    fresh->setParent(parent, false);
    fresh->setImplicit(old->implicit());
    fresh->setByValue(old->byValue());
    fresh->setOsText(old->osText());
    if (below)
        below->setParent(fresh, false);
    else
        chainEnd = fresh;
    delete old;
    old = fresh;
}

// Gives the group step that fits the new kind. When a task variable becomes a class variable, step
// 107 turns into 157 if a number or definition follows it, and 79 into 156 if a variable follows.
// Step 77 is kept while the kind remains instance variable, and kinds without a group leave the id
// alone.
int groupIdFor(int32_t kind, int oldId, bool indexed)
{
    switch (kind) {
    case REFkindClassVar: return indexed ? 157 : 156;
    case REFkindTaskVar: return indexed ? 107 : 79;
    case REFkindInstanceVar: return indexed ? 147 : (oldId == 77 ? 77 : 146);
    case REFkindLocal: return indexed ? 492 : 491;
    default: return oldId;
    }
}

bool isGroupStep(int id, bool indexed)
{
    // Step 106 is accepted here although groupIdFor does not hand it out: once rewritten for a
    // task variable it becomes 79.
    static const int plain[] = {77, 79, 106, 146, 156, 491};
    static const int withIndex[] = {107, 147, 157, 492};
    if (indexed) {
        for (int g : withIndex)
            if (g == id)
                return true;
        return false;
    }
    for (int g : plain)
        if (g == id)
            return true;
    return false;
}

// Mode 4: a chain with a name step is parsed again from its text.
notationitem* reparsed(notationitem* chain, const RECREF& ctx)
{
    // Parsing from text is meant for chains with a name step. Null also stands for a text that
    // could not be had or parsed, and NOTremapChain then goes on with a clone.
    if (!chain->findByKind(NOTkindName))
        return nullptr;
    fldvalbuf text;
    chain->fullPath(ctx, text, false, false, true);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    if (text.type() == fftChar)
        text.getCharPtr(data, length, encoding);
    if (!data || length <= 0)
        return nullptr;
    bytes copy(reinterpret_cast<const char*>(data), size_t(length));
    notationitem* result = nullptr;
    int32_t stop = length, es = 0, ee = 0;
    int e = NOTevaluateText(nullptr, result, ctx, STRtagInternal, reinterpret_cast<const uint8_t*>(copy.data()), 0,
                            stop, nullptr, es, ee, false);
    // The text has to be used up to its last byte. A chain that covers just the front of it would
    // name something else, so it is deleted.
    if (e || stop < length) {
        delete result;
        return nullptr;
    }
    return result;
}

bool rewritesNothing(int mode)
{
    // The first three modes gather or search. LINKconvertOld is here because NOTconvertOldIds has
    // done its work on the chain before the steps are visited.
    return mode == LINKcollectFileClasses || mode == LINKcollectNumbers || mode == LINKfindTaskVars ||
           mode == LINKconvertOld;
}

// One item of the work chain; answers whether the chain changed.
bool remapItemOfChain(const RECREF& ctx, notationitem*& chainEnd, notationitem* below, notationitem*& it,
                      klinktab& table)
{
    int k = it->kind();
    // These two steps hold tokens of their own, which are rewritten in place. That is possible
    // because the chain at hand is a working copy.
    if (k == NOTkindCall || k == NOTkindComputedName) {
        bool ch = false;
        if (k == NOTkindCall)
            static_cast<callitem*>(it)->remapTokens(ctx, table, ch);
        else
            static_cast<computednameitem*>(it)->remapTokens(ctx, table, ch);
        return ch;
    }
    notationitem* above = it->parent();
    // The meaning of a number depends on the step above it, so the top item is passed over, as are
    // the kinds that carry no number.
    if (!above || (k != NOTkindVariable && k != 29 && k != NOTkindClass && k != NOTkindIndex))
        return false;
    int32_t kind = 0, number = 0;
    bool fileClass = false;
    if (!NOTreadChainRef(ctx, it, above, kind, number, fileClass))
        return false;
    int mode = table.mode();
    bool ch = false;
    // In this mode a file class, or a column of one, is left alone when a library step with id 0
    // stands above it.
    if (fileClass || (k == NOTkindVariable && LINKisFileClass(kind))) {
        if (mode == LINKmapFileClasses && libraryItemAbove(it))
            return false;
    }
    RECREF context = ctx;
    if (fileClass) {
        CLIPremapFileClass(number, table, ch);
    } else if (kind >= 1 && number >= 1) {
        if (mode == LINKcollectNumbers && k == NOTkindVariable &&
            (kind == REFkindClassVar || kind == REFkindTaskVar || kind == REFkindInstanceVar) &&
            !sameClass(static_cast<variableitem*>(it)->context(), ctx))
            return false;
        // A variable step brings its own context, which may differ from ctx, so its number is
        // remapped in that one.
        if (k == NOTkindVariable)
            context = static_cast<variableitem*>(it)->context();
        CLIPremapRefParts(context, kind, number, table, ch);
    }
    if (!ch)
        return false;
    // This has to come before the next test, which counts the searching mode among those that
    // rewrite nothing and would turn a hit into false.
    if (mode == LINKfindTaskVars)
        return true;
    if (rewritesNothing(mode) || number < 0 || number > 32767)
        return false;
    if (fileClass && k == NOTkindClass) {
        auto* cls = static_cast<APPFMTclassItem*>(it);
        CLASSREF linked;
        // The new number may stand for a class linked from another library. If it resolves, the
        // step names that library and the number there; otherwise it stays in its library with the
        // new number.
        CLASSREF::resolveLinked(cls->ref().library, number, linked);
        tqappfile* library = linked.library ? linked.library : cls->ref().library;
        int32_t to = linked.library ? linked.number : number;
        replaceItem(chainEnd, below, it, new APPFMTclassItem(library, to, cls->classKind(), nullptr, it->id()));
        return true;
    }
    if (fileClass) {
        replaceItem(chainEnd, below, it, new numberitem(number));
        return true;
    }
    notationitem* item = it;
    // Unbinding hands over the context that CLIPremapRefParts has worked on and asks for parts of
    // it to be kept; the other modes pass the chain's context.
    NOTwriteChainRef(mode == LINKunbind ? context : ctx, item, kind, number, mode == LINKunbind);
    // NOTwriteChainRef links the new item to the one above but does not know the one below, so
    // that link is set here. The old item is already deleted if they differ, and its pointer is
    // merely compared. The new one was allocated before that deletion, so the two addresses cannot
    // be equal.
    if (item != it) {
        if (below)
            below->setParent(item, false);
        else
            chainEnd = item;
        it = item;
    }
    return true;
}

}  // namespace

// Reads the kind and number that a step refers to, the counterpart of NOTwriteChainRef. False
// means that the step names nothing that can be remapped in this context; when fileClass is set,
// number is a file class and kind is 0.
bool NOTreadChainRef(const RECREF& ctx, notationitem* item, notationitem* above, int32_t& kind, int32_t& number,
                     bool& fileClass)
{
    kind = number = 0;
    fileClass = false;
    if (!item)
        return false;
    switch (item->kind()) {
    case NOTkindVariable: {
        auto* v = static_cast<variableitem*>(item);
        kind = v->variableKind();
        number = v->number();
        return true;
    }
    case 29: {
        auto* d = static_cast<variabledefitem*>(item);
        number = d->number();
        // Below a group that takes numbers the group decides the kind; anywhere else the
        // definition item's own kind counts.
        if (above && above->kind() == NOTkindPlain && isGroupStep(above->id(), true))
            return kindFromAbove(ctx, above, kind, fileClass);
        kind = d->variableKind();
        return true;
    }
    case NOTkindIndex:
        number = static_cast<numberitem*>(item)->number();
        return kindFromAbove(ctx, above, kind, fileClass);
    case NOTkindClass: {
        APPFMTclassItem* cls = ownLibraryClass(ctx, item);
        if (!cls)
            return false;
        number = cls->ref().number;
        return kindFromAbove(ctx, above, kind, fileClass);
    }
    default: return false;
    }
}

// Writes a kind and number into a step. Index and variable steps are replaced and the old one
// deleted, so afterwards item points at the new step and the caller has to link the step below to
// it.
void NOTwriteChainRef(const RECREF& ctx, notationitem*& item, int32_t kind, int32_t number, bool keepContext)
{
    if (!item)
        return;
    notationitem* above = item->parent();
    switch (item->kind()) {
    case NOTkindIndex: {
        // Below a group step the step follows the kind, or the number would name another group's
        // variable.
        if (above && above->kind() == NOTkindPlain &&
            (isGroupStep(above->id(), true) || isGroupStep(above->id(), false)))
            above->setId(int16_t(groupIdFor(kind, above->id(), isGroupStep(above->id(), true))));
        // Without a positive number the step gets the kind as its number.
        auto* fresh = new numberitem(number > 0 ? number : kind);
        notationitem* old = item;
        old->setParent(nullptr, false);
        fresh->setParent(above, false);
        fresh->setImplicit(old->implicit());
        fresh->setByValue(old->byValue());
        delete old;
        item = fresh;
        return;
    }
    case NOTkindVariable: {
        auto* v = static_cast<variableitem*>(item);
        RECREF context = v->context();
        // When asked to keep the context, just the running instance and the moved-to-parent mark
        // are taken over from ctx, and for these three kinds alone. The rest of the context
        // remains that of the variable.
        if (keepContext && (kind == REFkindClassVar || kind == REFkindTaskVar || kind == REFkindInstanceVar)) {
            context.runningInstance = ctx.runningInstance;
            context.movedToParent = ctx.movedToParent;
        }
        if (above && above->kind() == NOTkindPlain && isGroupStep(above->id(), false))
            above->setId(int16_t(groupIdFor(kind, above->id(), false)));
        auto* fresh = new variableitem(context, kind, int16_t(number), nullptr, v->id());
        fresh->setColumnFlag(v->columnFlag());
        v->setParent(nullptr, false);
        fresh->setParent(above, false);
        fresh->setImplicit(v->implicit());
        fresh->setByValue(v->byValue());
        delete v;
        item = fresh;
        return;
    }
    case 29:
        // A definition item keeps its method and line: only its group step follows the kind.
        if (above && above->kind() == NOTkindPlain && isGroupStep(above->id(), true))
            above->setId(int16_t(groupIdFor(kind, above->id(), true)));
        return;
    default: return;
    }
}

// Remaps a whole chain. The work is done on a copy, which takes the place of the original once
// something has changed; the original is then deleted, so pointers into the old chain are not
// valid after changed comes back true.
void NOTremapChain(notationitem*& chain, const RECREF& ctx, klinktab& table, bool& changed)
{
    changed = false;
    if (!chain)
        return;
    notationitem* work = nullptr;
    bool workChanged = false;
    if (table.mode() == LINKreencode && (work = reparsed(chain, ctx)) != nullptr)
        workChanged = true;
    if (!work && !(work = chain->clone()))
        ERRoutOfMemory("REMAP", 2);
    // Old steps are converted first, so that the walk below sees the converted chain.
    if (table.mode() == LINKconvertOld) {
        bool converted = false;
        NOTconvertOldIds(work, ctx, converted);
        workChanged |= converted;
    }
    notationitem* below = nullptr;
    // Goes from the end of the chain up to the top, with below one step behind. A replaced step is
    // written back into it, so the parent is read from the new item and not from the deleted one.
    for (notationitem* it = work; it; below = it, it = it->parent())
        if (remapItemOfChain(ctx, work, below, it, table))
            workChanged = true;
    if (!workChanged) {
        delete work;
        return;
    }
    delete chain;
    chain = work;
    changed = true;
}

// ---- older libraries ----

namespace {

// The class named by the prefix text and a class's name in the same library.
bool convertedClass(notationitem* chain, CLASSREF& out, int& kind)
{
    // The class step nearest the chain's end decides. False is also the answer when its library is
    // no longer registered or has no class with the prefixed name, and the conversion then does
    // without a replacement.
    for (notationitem* p = chain; p; p = p->parent()) {
        if (p->kind() != NOTkindClass)
            continue;
        auto* cls = static_cast<APPFMTclassItem*>(p);
        tqappfile* library = cls->ref().library;
        if (!library || !libfile::isRegistered(library))
            return false;
        str255 name, prefix;
        library->getClassName(cls->ref().number, name);
        RESloadStringConv(NOTtextConvertedPrefix, prefix, STRtagInternal);
        prefix.concat(name);
        int32_t number = 0;
        if (!library->findClassByName(prefix, number, kind, true, true))
            return false;
        out.library = library;
        out.number = number;
        return true;
    }
    return false;
}

// Maps old step ids to present ones and leaves unknown ids alone. Id 234 depends on its
// surroundings: it becomes 153 when a step 253 lies nearer the chain's end, and 151 otherwise.
int translatedId(int id, bool below253)
{
    switch (id) {
    case NOTidWindowClasses:
    case NOTidMenuClasses: return 118;
    case 234: return below253 ? 153 : 151;
    case 253: return 490;
    case 255: return 436;
    case 256: return 444;
    case 258: return 506;
    case 259:
    case 260: return 571;
    case 261: return 404;
    case 270: return 400;
    default: return id;
    }
}

// Removes one item from the chain, linking the item below to the one above.
void dropItem(notationitem*& chainEnd, notationitem* below, notationitem* it)
{
    // The item is cut off from its parent before it is deleted, because the steps above it go on
    // in the chain.
    notationitem* parent = it->parent();
    it->setParent(nullptr, false);
    if (below)
        below->setParent(parent, false);
    else
        chainEnd = parent;
    delete it;
}

}  // namespace

void NOTconvertOldIds(notationitem*& chain, const RECREF& ctx, bool& changed)
{
    changed = false;
    if (!chain)
        return;
    // A first look over the whole chain, since the treatment of a step may depend on others on
    // either side of it. Nothing is converted unless there is a step 230 or 653 of the plain or
    // old class kind.
    bool applies = false, holdsOwner = false, plain234 = false;
    for (notationitem* p = chain; p; p = p->parent()) {
        int id = p->id();
        bool plain = p->kind() == NOTkindPlain;
        if ((id == 230 || id == 653) && (plain || p->kind() == NOTkindOldClassStep))
            applies = true;
        if (id == NOTidCWindow || id == NOTidWindows || id == NOTidTopWindow)
            holdsOwner = true;
        if (plain && id == 234)
            plain234 = true;
    }
    if (!applies || !chain->top())
        return;
    CLASSREF replacement;
    int replacementKind = 0;
    bool haveReplacement = convertedClass(chain, replacement, replacementKind);
    notationitem* below = nullptr;
    bool seen253 = false;
    for (notationitem* it = chain; it;) {
        // Read before anything else, because the step may be dropped or replaced further down.
        notationitem* above = it->parent();
        int id = it->id();
        if (it->kind() == NOTkindOldClassStep && id == 230) {
            if (plain234 || !haveReplacement) {
                // After a drop, below stays as it is: it is now the direct neighbour of the step
                // above.
                dropItem(chain, below, it);
            } else {
                notationitem* fresh = new APPFMTclassItem(replacement.library, replacement.number, 8, nullptr, 0);
                replaceItem(chain, below, it, fresh);
                below = it;
            }
            it = above;
            continue;
        }
        if (it->kind() != NOTkindPlain) {
            seen253 = seen253 || id == 253;
            below = it;
            it = above;
            continue;
        }
        if (id == 230) {
            // A plain step 230 vanishes next to a plain 234 unless the chain holds a window step.
            // Without a 234 it becomes 150, and in a chain with a window step it keeps its id.
            if (plain234 && !holdsOwner) {
                dropItem(chain, below, it);
                it = above;
                continue;
            }
            if (!holdsOwner)
                it->setId(150);
        } else {
            if ((id == NOTidWindowClasses || id == NOTidMenuClasses || id == NOTidClasses) && below) {
                if (below->kind() == NOTkindClass && haveReplacement) {
                    auto* cls = static_cast<APPFMTclassItem*>(below);
                    // To replace the step below, its own lower neighbour is needed for the link.
                    // There is none when that step is the end of the chain, and replaceItem then
                    // moves the chain's end.
                    notationitem* belowBelow = chain == below ? nullptr : chain->childOf(below);
                    notationitem* fresh = new APPFMTclassItem(replacement.library, replacement.number, cls->classKind(),
                                                              nullptr, below->id());
                    replaceItem(chain, belowBelow, below, fresh);
                } else if (below->kind() == NOTkindComputedName) {
                    auto* name = static_cast<computednameitem*>(below);
                    str255 prefix;
                    RESloadStringConv(NOTtextConvertedPrefix, prefix, STRtagInternal);
                    fldvalbuf text;
                    text.assign(name->held());
                    const unsigned char* data = nullptr;
                    int32_t length = 0;
                    int encoding = 0;
                    if (text.type() == fftChar)
                        text.getCharPtr(data, length, encoding);
                    // A computed name is kept as text, so the class cannot be looked up here. The
                    // prefix is put in front of the text instead, to give the name that
                    // convertedClass builds for a known class.
                    bytes joined(reinterpret_cast<const char*>(prefix.chars()), size_t(prefix.length()));
                    if (data && length > 0)
                        joined.append(reinterpret_cast<const char*>(data), size_t(length));
                    fldvalbuf value;
                    value.setCharData(STRtagInternal, joined.data(), int32_t(joined.size()), 0);
                    notationitem* belowBelow = chain == below ? nullptr : chain->childOf(below);
                    replaceItem(chain, belowBelow, below, new computednameitem(value));
                }
            }
            it->setId(int16_t(translatedId(id, seen253)));
        }
        seen253 = seen253 || id == 253;
        below = it;
        it = above;
    }
    (void)ctx;
    // Set for each chain that got this far, even if no step took a new id, so NOTremapChain stores
    // the converted copy.
    changed = true;
}

// ---- the calculations of computed names and parameter lists ----------------------------------------

namespace {

// The bytes a step holds; false when it holds none.
bool heldBytes(fldval& held, const unsigned char*& data, int32_t& length)
{
    // Data and length are cleared first, so a value that is not character data comes back as empty
    // and not with the caller's earlier pointer.
    data = nullptr;
    length = 0;
    int encoding = 0;
    if (held.type() == fftChar)
        held.getCharPtr(data, length, encoding);
    return data && length > 0;
}

void replaceHeld(fldval& held, const bytes& out, bool& changed)
{
    held.setCharData(STRtagInternal, out.data(), int32_t(out.size()), 0);
    // The bytes belong to a local string of the caller, so the value needs its own copy before
    // that string goes away.
    held.makeOwnCopy();
    changed = true;
}

}  // namespace

// A computed name mixes text with calculations, each opened by a byte 1. The text is copied and
// each calculation is remapped by itself. Changed is set on success but not cleared, so the caller
// has to start it at false.
void computednameitem::remapTokens(const RECREF& ctx, klinktab& table, bool& changed)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    if (!heldBytes(held_, data, length))
        return;
    const char* quote = NOTnameQuote();
    auto quoteLength = int32_t(std::strlen(quote));
    bool any = false;
    bytes out;
    int32_t p = 0;
    while (p < length) {
        if (data[p] != 1) {
            out.push_back(char(data[p++]));
            continue;
        }
        out.push_back(char(data[p++]));
        // A quote directly behind the marker is no part of the calculation. It is copied over, or
        // it would be read as the first token.
        if (p + quoteLength <= length && std::memcmp(data + p, quote, size_t(quoteLength)) == 0) {
            out.append(quote, size_t(quoteLength));
            p += quoteLength;
        }
        int32_t start = p;
        // The name stores no length for the calculation, so its end is found by stepping over
        // tokens until none can be measured.
        while (p < length) {
            int32_t n = TOKtokenSize(data, p, length, true);
            if (n <= 0)
                break;
            p += n;
        }
        bytes rewritten;
        bool ch = false;
        // A calculation that is damaged or unchanged is copied as it was, so one bad part does not
        // keep the others from being rewritten.
        if (!CLIPremapReferences(ctx, 1, data + start, p - start, table, ch, rewritten) && ch) {
            out += rewritten;
            any = true;
        } else {
            out.append(reinterpret_cast<const char*>(data + start), size_t(p - start));
        }
    }
    if (any)
        replaceHeld(held_, out, changed);
}

void callitem::remapTokens(const RECREF& ctx, klinktab& table, bool& changed)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    if (!heldBytes(held_, data, length))
        return;
    bytes out;
    bool ch = false;
    // The parameters of a call are held as one packed item list of kind 9, so listStep does the
    // work. If the list is damaged the call keeps its old bytes and no change is reported.
    if (!CLIPremapReferences(ctx, 9, data, length, table, ch, out) && ch)
        replaceHeld(held_, out, changed);
}
