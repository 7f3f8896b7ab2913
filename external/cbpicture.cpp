// The picture and record buffer tables: icon and cursor references by id, and record buffers.
//
// Icon and cursor references a component holds are the ones these slots handed out: each is
// counted here, so a pointer that is no reference of ours (or one released already) is refused
// instead of followed. Record buffers are checked in the live-object registry.
#include <cstring>
#include <unordered_map>

#include "core/strings.h"
#include "external/cbguard.h"
#include "library/icons.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

using cbslot::lax;
using cbslot::strict;

// Each map holds, per pointer, how often it was handed out and not yet given back. A key is
// present only while its count is at least 1. Icons and cursors are kept apart, so one is not
// accepted as the other.
std::unordered_map<const void*, int> givenIcons, givenCursors;

// Every icon that goes out to a component must pass through here, or icon() will refuse it later.
// Null is passed on uncounted.
ICNentry* give(ICNentry* e)
{
    if (e)
        ++givenIcons[e];
    return e;
}

const ICNentry* icon(const ICNentry* e) { return e && givenIcons.count(e) ? e : nullptr; }

void releaseIcon(ICNentry* e)
{
    // The lookup uses only the pointer's value, and null is never a key. An icon handed out twice
    // has count 2: the first release leaves it usable, the second erases it, and a third ends
    // here.
    auto it = givenIcons.find(e);
    if (it == givenIcons.end())
        return;
    if (--it->second == 0)
        givenIcons.erase(it);
    // The count is settled before the library's release, so the map does not keep a pointer whose
    // last reference is gone. Each accepted release gives back one library reference.
    ICNrelease(e);
}

uint32_t iconId(const ICNentry* e) { return icon(e) ? e->id : 0; }

void imageSize(const ICNentry* e, qrect* out, int32_t kind)
{
    // A refused icon still writes an empty rectangle, so the component does not read an old size.
    if (out)
        *out = icon(e) ? ICNgetImageSize(e, kind) : qrect{};
}

uint8_t hasImage(const ICNentry* e, int32_t kind) { return icon(e) && ICNhasImage(e, kind); }

// With test 0 this asks only whether the icon is a known one other than the default; otherwise it
// answers bit 0 of the page flags, so flags 0x21 give 1 and 0x20 give 0.
uint8_t iconFlag(const ICNentry* e, uint8_t test)
{
    if (!icon(e) || e == ICNdefaultEntry())
        return 0;
    return test ? (ICNpageFlags(e) & 1) : 1;
}

ICNentry* iconById(uint32_t id) { return give(ICNgetIcon(id, 0, nullptr)); }

os::Handle iconBitmap(const ICNentry* e, int32_t kind) { return icon(e) ? ICNmakeBitmap(e, kind, -1, 0) : 0; }
os::Handle iconMask(const ICNentry* e, int32_t kind) { return icon(e) ? ICNmakeMaskBitmap(e, kind) : 0; }
os::Handle iconMaskColour(const ICNentry* e, int32_t kind, uint32_t) { return iconMask(e, kind); }

void drawIcon(const ICNentry* e, os::Dc* dc, const qrect* r, int32_t kind, int32_t mode, int32_t flags, int64_t colour,
              int32_t jst)
{
    if (icon(e) && r)
        ICNdraw(e, dc, *r, kind, mode, flags & 1, jst & 3, (jst >> 2) & 3, colour, false);
}

// Differs from drawIcon in that disabled and noAlign come as parameters of their own; the unnamed
// one is ignored.
void drawIconFull(const ICNentry* e, os::Dc* dc, const qrect* r, int32_t kind, int32_t mode, uint8_t disabled,
                  int64_t colour, uint8_t, int32_t jst, uint8_t noAlign)
{
    if (icon(e) && r)
        ICNdraw(e, dc, *r, kind, mode, disabled, jst & 3, (jst >> 2) & 3, colour, noAlign);
}

uint32_t transparentColour(const ICNentry** e)
{
    // e can be read without a test because the slot is strict, which refuses a null e. The pointer
    // it leads to may still be null or unknown, and then the answer is 0xffffff, as for an icon
    // without bit 0x20.
    return *e && icon(*e) && (ICNpageFlags(*e) & 0x20) ? 0xcc00 : 0xffffff;
}

ICNentry* iconInWindow(uint32_t id, uint32_t, uint32_t) { return iconById(id); }

ICNcursor* cursorById(uint32_t id, uint32_t, uint32_t)
{
    ICNcursor* c = ICNgetCursor(id, 0, nullptr);
    // Counted here because give() takes icons only. The empty cursor is counted like any other.
    if (c)
        ++givenCursors[c];
    return c;
}

const ICNcursor* cursor(const ICNcursor* c) { return c && givenCursors.count(c) ? c : nullptr; }

void releaseCursor(ICNcursor* c)
{
    auto it = givenCursors.find(c);
    if (it == givenCursors.end())
        return;
    if (--it->second == 0)
        givenCursors.erase(it);
    // The empty cursor is counted like the rest but never goes back to the library.
    if (c != ICNemptyCursor())
        ICNreleaseCursor(c);
}

// The empty cursor answers handle 0 here, while cursorId still answers its id.
os::Handle cursorHandle(const ICNcursor* c) { return cursor(c) && c != ICNemptyCursor() ? c->handle : 0; }
uint32_t cursorId(const ICNcursor* c) { return cursor(c) ? c->id : 0; }

// clang-format off
const cbslot::entry pictureEntries[] = {
    {1, lax<releaseIcon>()}, {2, lax<iconId>()}, {3, lax<imageSize>()}, {4, lax<hasImage>()},
    {5, lax<iconFlag>()}, {6, lax<iconById>()}, {7, lax<iconBitmap>()}, {8, lax<iconMask>()},
    {9, strict<drawIcon>()}, {10, strict<drawIconFull>()}, {11, strict<transparentColour>()},
    {12, lax<iconInWindow>()}, {13, lax<iconMaskColour>()}, {14, lax<cursorById>()}, {15, lax<releaseCursor>()},
    {16, lax<cursorHandle>()}, {17, lax<cursorId>()},
};
// clang-format on

// ---- record buffers ----------------------------------------------------------------------------------

crb* valid(crb* b) { return crb::isValid(b) ? b : nullptr; }

// The constructor reports failure through error, so a failed buffer is deleted here and the
// component sees null. A good one is the component's until it calls deleteCrb.
crb* newCrb()
{
    int error = 0;
    auto* b = new crb(error);
    if (error) {
        delete b;
        return nullptr;
    }
    return b;
}

uint8_t deleteCrb(crb* b)
{
    if (!valid(b))
        return 0;
    delete b;
    return 1;
}

crb* copyCrb(crb* b)
{
    if (!valid(b))
        return nullptr;
    int error = 0;
    crb* copy = crb::crbCopy(*b, error);
    // A copy that came with an error is deleted and not handed out; without any copy the null is
    // simply returned below.
    if (error && copy) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// The packed size; the row is copied only when the capacity holds it.
int32_t packRow(crb* b, void* destination, int32_t capacity)
{
    if (!valid(b))
        return 0;
    // Packing comes first, because the bytes and the length read next describe the packed row.
    b->packRow(false, true);
    const unsigned char* bytes = b->rowBytes();
    int32_t n = b->packedLength();
    // Too small a capacity answers 0 and not the size needed: a row of 120 bytes with capacity 100
    // copies nothing. A component learns the size from packedSize, which packs with the same
    // arguments.
    if (!bytes || n <= 0 || !destination || capacity < n)
        return 0;
    std::memcpy(destination, bytes, size_t(n));
    return n;
}

uint8_t unpackRow(crb* b, const unsigned char* data, int32_t length)
{
    if (!valid(b) || !data || length <= 0)
        return 0;
    b->setRowBytes(data, length);
    b->setLoaded(true);
    return 1;
}

int32_t packedSize(crb* b)
{
    if (!valid(b))
        return 0;
    b->packRow(false, true);
    return b->packedLength();
}

int32_t columnCount(crb* b) { return valid(b) ? b->colCount() : 0; }

void readColumn(crb* b, int32_t c, int32_t type, int32_t subtype, fldval* out)
{
    // The value goes from the buffer to out, whatever the method's name suggests. On refusal out
    // is left untouched.
    if (valid(b) && out && c >= 1 && c <= b->colCount())
        b->putFieldVal(c, type, subtype, *out, false);
}

// Here and in setLong and setNum 0 means done and 1 refused, the reverse of deleteCrb and
// unpackRow.
int32_t assignCol(crb* b, int32_t c, fldval* v)
{
    if (!valid(b) || !v || c < 1 || c > b->colCount())
        return 1;
    b->assignCol(c, *v, false, false, false);
    return 0;
}

// A refused call and a stored zero both answer 0; readNum behaves the same way.
int32_t readLong(crb* b, int32_t c) { return valid(b) && c >= 1 && c <= b->colCount() ? b->readLong(c) : 0; }

int32_t setLong(crb* b, int32_t c, int32_t n)
{
    if (!valid(b) || c < 1 || c > b->colCount())
        return 1;
    b->setLong(c, n);
    return 0;
}

double readNum(crb* b, int32_t c) { return valid(b) && c >= 1 && c <= b->colCount() ? b->readNum(c) : 0.0; }

int32_t setNum(crb* b, int32_t c, double x)
{
    if (!valid(b) || c < 1 || c > b->colCount())
        return 1;
    b->setNum(c, x);
    return 0;
}

crb* getFieldVal(crb* b, int32_t c, fldval* out, uint8_t markChanged)
{
    if (!valid(b) || !out || c < 1 || c > b->colCount())
        return nullptr;
    // A column that yields no value leaves out unchanged, yet the answer is still b. Otherwise out
    // gets its own copy, independent of the buffer.
    if (fldval* v = b->getFieldVal(c, markChanged)) {
        out->assign(*v);
        out->makeOwnCopy();
    }
    return b;
}

// Two operations in one slot: with held set it answers the record buffer inside the column and
// ignores second; without it, it stores a copy of second in the column and answers b.
crb* rowOfColumn(crb* b, crb* second, int32_t c, uint8_t held)
{
    if (!valid(b) || c < 1 || c > b->colCount())
        return nullptr;
    // The value is asked for as changed only when something will be stored in it.
    fldval* v = b->getFieldVal(c, !held);
    if (!v)
        return nullptr;
    if (held)
        return v->getCrb(false);
    if (!valid(second))
        return nullptr;
    int error = 0;
    // The column gets a copy, so second remains the component's own to delete.
    crb* copy = crb::crbCopy(*second, error);
    if (!copy)
        return nullptr;
    v->setCrb(copy, true);
    return b;
}

// clang-format off
const cbslot::entry crbEntries[] = {
    {0, strict<newCrb>()}, {1, lax<deleteCrb>()}, {2, lax<copyCrb>()}, {3, lax<packRow>()},
    {4, lax<unpackRow>()}, {5, lax<packedSize>()}, {6, lax<columnCount>()}, {7, lax<readColumn>()},
    {8, lax<assignCol>()}, {9, lax<readLong>()}, {10, lax<setLong>()}, {11, lax<readNum>()},
    {12, lax<setNum>()}, {13, lax<getFieldVal>()}, {14, lax<rowOfColumn>()},
};
// clang-format on

}  // namespace

void CALLBACKfillPicture(ECOslot* table)
{
    // pictureEntries begins at slot 1 and has no entry for 0.
    CALLBACKfill(table, ECOtablePictureSlots, pictureEntries, int(std::size(pictureEntries)));
}

void CALLBACKfillCrb(ECOslot* table) { CALLBACKfill(table, ECOtableCrbSlots, crbEntries, int(std::size(crbEntries))); }
