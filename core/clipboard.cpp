// The clipboard module. Pending items are kept per process; they are put in
// one commit so a copy never leaves half its renderings on the clipboard.
#include "core/clipboard.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/strings.h"
#include "core/texts.h"
#include "os/atom.h"
#include "os/clipboard.h"

namespace {

constexpr int applicationText = 849;
// A bitmap picture is this many header bytes followed by the device-independent bitmap. putOne
// skips them to reach the bitmap and CLIPget puts a fresh header in front, so both must use the
// same size.
constexpr int32_t pictureHeader = 16;
constexpr uint8_t bitmapKind = 4;

struct Pending {
    int type;
    std::vector<uint8_t> bytes;
};

// The lock guards pending. CLIPput holds it through the whole commit, so two threads' items cannot
// mix; commit itself takes no lock and relies on its caller for that.
struct Module {
    std::mutex lock;
    std::vector<Pending> pending;
};

Module& module()
{
    static Module m;
    return m;
}

// Looks the name up before adding it, and takes 0 as not found. A mere query, such as CLIPhasLink,
// therefore also registers the name.
uint32_t registered(const char* name)
{
    uint32_t f = os::atomFind(name);
    return f ? f : os::atomAdd(name);
}

uint32_t formatOf(int type)
{
    // Types 18 and 26 share one format, and a number without a case of its own shares the field
    // format, so the type number cannot be told from the clipboard afterwards.
    switch (type) {
    case CLIPtypeText: return os::ClipText;
    case CLIPtypeStyledText: return registered("ZARVO_RICHTEXT");
    case CLIPtypePicture:
    case CLIPtypePicture24: return registered("ZARVO_24BITPICT");
    case CLIPtypeSequence: return registered("ZARVO_SEQUENCE");
    case CLIPtypeClassList: return registered("ZARVO_CLASSLIST");
    case CLIPtypeProperties: return registered("ZARVO_PROPERTIES");
    default: return registered("ZARVO_FIELD");
    }
}

// Gives the slot a pending item competes for in commit: 0 text, 1 picture, 2 value sequence, 3 the
// rest. Type 26 falls into slot 3, not in with type 18.
int classOf(int type)
{
    if (type == CLIPtypeText || type == CLIPtypeStyledText)
        return 0;
    if (type == CLIPtypePicture || type == 19)
        return 1;
    if (type == CLIPtypeSequence)
        return 2;
    return 3;
}

void putOne(const Pending& p)
{
    const std::vector<uint8_t>& b = p.bytes;
    if (p.type == CLIPtypeText) {
        // Lone CRs become CR LF; the text ends with a NUL.
        std::vector<uint8_t> t;
        t.reserve(b.size() + 1);
        // Copying stops at the first NUL in the item. A CR as the last byte counts as lone: the
        // two bytes "a", CR are put as "a", CR, LF, NUL.
        for (size_t i = 0; i < b.size() && b[i]; i++) {
            t.push_back(b[i]);
            if (b[i] == '\r' && (i + 1 >= b.size() || b[i + 1] != '\n'))
                t.push_back('\n');
        }
        t.push_back(0);
        os::clipboardPut(os::ClipText, t.data(), t.size());
        return;
    }
    // Styled text goes out behind a four-byte length, lowest byte first: 300 bytes of text give 2C
    // 01 00 00. CLIPget drops these four bytes again.
    if (p.type == CLIPtypeStyledText) {
        std::vector<uint8_t> t(4 + b.size());
        uint32_t n = uint32_t(b.size());
        for (int i = 0; i < 4; i++)
            t[size_t(i)] = uint8_t(n >> (8 * i));
        std::memcpy(t.data() + 4, b.data(), b.size());
        os::clipboardPut(formatOf(p.type), t.data(), t.size());
        return;
    }
    os::clipboardPut(formatOf(p.type), b.data(), b.size());
    // The size test comes first so that byte 1 exists when the kind is read, and it is strict so
    // that a picture of the header alone puts no empty bitmap.
    if (p.type == CLIPtypePicture && b.size() > size_t(pictureHeader) && b[1] == bitmapKind)
        os::clipboardPut(os::ClipDib, b.data() + pictureHeader, b.size() - pictureHeader);
}

int commit(Module& m)
{
    // The first item of each slot wins: with 16 pending before 17 only plain text is put, with 17
    // before 16 the styled text supplies both renderings. The pointers lead into pending, so the
    // vector must not change before the last putOne.
    const Pending* first[4] = {};
    for (const Pending& p : m.pending)
        if (!first[classOf(p.type)])
            first[classOf(p.type)] = &p;
    int result = 0;
    // Slot 2 is left out of the test, so a lone sequence leaves the clipboard as it was, not even
    // emptied. Beside another item it is put like the rest.
    if (first[0] || first[1] || first[3]) {
        result = CLIPopen();
        for (int c = 0; c < 4; c++)
            if (first[c])
                putOne(*first[c]);
        // Styled text is also put as plain text when it is the text item.
        if (first[0] && first[0]->type == CLIPtypeStyledText)
            putOne(Pending{CLIPtypeText, first[0]->bytes});
        CLIPclose();
    }
    m.pending.clear();
    return result;
}

void toHandle(const std::vector<uint8_t>& bytes, handle& out)
{
    // The block gets four bytes more than the data; the length set at the end leaves them out, so
    // readers see just the data.
    out.setSize(int32_t(bytes.size()) + 4);
    if (!bytes.empty())
        std::memcpy(out.data(), bytes.data(), bytes.size());
    out.setLength(int32_t(bytes.size()));
}

}  // namespace

int CLIPput(int type, handle& h, bool commitNow)
{
    Module& m = module();
    std::lock_guard<std::mutex> g(m.lock);
    // A negative length counts as 0. The bytes are cut to the used length, because a block can be
    // larger than what it holds.
    const int32_t used = std::max(h.length(), 0);
    std::vector<uint8_t> bytes;
    h.toGlobal(bytes);
    bytes.resize(size_t(used));
    h = handle();
    // A full list is refused before commitNow is looked at, so the seven items stay pending until
    // CLIPdropPending. The handle has been emptied by then, on this path too.
    if (m.pending.size() >= size_t(CLIPmaxPending))
        return CLIPerrTooMany;
    m.pending.push_back(Pending{type, std::move(bytes)});
    return commitNow ? commit(m) : 0;
}

int CLIPputData(int type, const void* bytes, std::int32_t n, bool commitNow)
{
    handle h;
    // With n of 0 or less the handle stays empty and an empty item becomes pending; bytes is then
    // not read.
    if (n > 0) {
        if (!h.setSize(n))
            return ERRnoMemory;
        std::memcpy(h.data(), bytes, size_t(n));
        h.setLength(n);
    }
    return CLIPput(type, h, commitNow);
}

int CLIPget(int type, handle& out)
{
    std::vector<uint8_t> bytes;
    if (type == CLIPtypeStyledText) {
        if (os::clipboardGet(formatOf(type), bytes) && bytes.size() >= 4) {
            bytes.erase(bytes.begin(), bytes.begin() + 4);
            toHandle(bytes, out);
            return 0;
        }
        // Reached when the styled format is missing or shorter than its length prefix; changing
        // the type lets the plain text branch below answer.
        type = CLIPtypeText;
    }
    if (type == CLIPtypeText) {
        if (!os::clipboardGet(os::ClipText, bytes))
            return CLIPnotThere;
        std::vector<uint8_t> t;
        for (size_t i = 0; i < bytes.size() && bytes[i]; i++) {
            t.push_back(bytes[i]);
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                i++;  // CR LF comes back as CR
        }
        toHandle(t, out);
        return 0;
    }
    if (type == CLIPtypePicture) {
        if (os::clipboardGet(formatOf(CLIPtypePicture), bytes)) {
            toHandle(bytes, out);
            return 0;
        }
        if (!os::clipboardGet(os::ClipDib, bytes))
            return CLIPnotThere;
        // Builds the header that a foreign bitmap lacks: zeros except for the kind in byte 1. A
        // 40-byte bitmap comes back as a 56-byte picture.
        std::vector<uint8_t> pict(size_t(pictureHeader), 0);
        pict[1] = bitmapKind;
        pict.insert(pict.end(), bytes.begin(), bytes.end());
        toHandle(pict, out);
        return 0;
    }
    if (!os::clipboardGet(formatOf(type), bytes))
        return CLIPnotThere;
    toHandle(bytes, out);
    return 0;
}

bool CLIPhasData(int type)
{
    // The two fallbacks here match those of CLIPget; a change to one needs the same change in the
    // other.
    if (type == CLIPtypePicture)
        return os::clipboardHas(formatOf(CLIPtypePicture)) || os::clipboardHas(os::ClipDib);
    if (type == CLIPtypeStyledText)
        return os::clipboardHas(formatOf(type)) || os::clipboardHas(os::ClipText);
    return os::clipboardHas(formatOf(type));
}

void CLIPdropPending()
{
    Module& m = module();
    std::lock_guard<std::mutex> g(m.lock);
    m.pending.clear();
}

void DDEputLinkOnClipboard(const strxxx& topic, const strxxx& item, bool replace)
{
    str255 application;
    RESloadString(applicationText, application);
    std::vector<uint8_t> link;
    // With application "A", topic "T" and item "I" the link is the seven bytes A 0 T 0 I 0 0. It
    // goes straight to the clipboard and leaves pending items alone.
    for (const strxxx* s : {static_cast<const strxxx*>(&application), &topic, &item}) {
        link.insert(link.end(), s->chars(), s->chars() + s->length());
        link.push_back(0);
    }
    link.push_back(0);
    if (replace)
        CLIPopen();
    os::clipboardPut(registered("Link"), link.data(), link.size());
    if (replace)
        CLIPclose();
}

int CLIPopen()
{
    // Opening is what empties the clipboard, so everything one copy puts must follow a single
    // open; a second would wipe the first items.
    os::clipboardEmpty();
    return 0;
}

void CLIPclose() {}

bool CLIPhasLink() { return os::clipboardHas(registered("Link")); }

bool CLIPhasText(bool rich) { return os::clipboardHas(rich ? formatOf(CLIPtypeStyledText) : os::ClipText); }

bool CLIPhasPasteData()
{
    // Wider than CLIPhasData for a picture: a device bitmap or metafile counts here too, although
    // CLIPget reads neither.
    for (uint32_t f : {uint32_t(os::ClipDib), uint32_t(os::ClipBitmap), uint32_t(os::ClipMetafilePict)})
        if (os::clipboardHas(f))
            return true;
    return os::clipboardHas(formatOf(CLIPtypePicture24));
}

bool CLIPhasField() { return os::clipboardHas(registered("ZARVO_FIELD")); }
bool CLIPhasSequence() { return os::clipboardHas(formatOf(CLIPtypeSequence)); }
bool CLIPhasClassList() { return os::clipboardHas(formatOf(CLIPtypeClassList)); }
bool CLIPhasProperties() { return os::clipboardHas(formatOf(CLIPtypeProperties)); }

int OLEquery(const char*, int, int, int)
{
    constexpr int cannotMake = 1;  // the library is never there: unavailable for good
    return cannotMake;
}

bool CLIPcanPasteLink(const void* field)
{
    constexpr int linkQuery = 1, renderOption = 1, dibFormat = 8;
    if (field && OLEquery("StdFileEditing", renderOption, dibFormat, linkQuery) == 0)
        return true;
    return CLIPhasLink();
}
