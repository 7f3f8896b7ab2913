// os/objects: the handle table of drawing objects and the stock objects.
#include "os/objects.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "os/object_store.h"

namespace os {

namespace {
// A handle is (serial << 20) | (slot + 1); a slot's serial advances when it is
// freed, so an old handle no longer matches.
constexpr uint32_t kSlotBits = 20;
// The low 20 bits hold slot + 1, so no handle is ever 0. The first object in slot 0, with serial
// 1, gets 0x100001.
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

// An empty obj marks a free slot. The serial stays with the slot when its object goes, which is
// what tells old handles from new ones.
struct Slot {
    ObjectRef obj;
    uint32_t serial = 1;
    bool stock = false;
};

// The lock guards all the other members. byObject is keyed by address and holds only registered
// objects: its entry must go when the handle does, or a new object allocated at the same address
// could be taken for the old one.
struct Table {
    std::mutex lock;
    std::vector<Slot> slots;
    std::deque<uint32_t> freeSlots;  // oldest freed first, so handles come back late
    std::unordered_map<const Object*, Handle> byObject;
    Handle stock[19] = {};  // 18: the default bitmap
    bool stockMade = false;
};

// Since it is never destroyed, code that runs during static destruction can still use handles.
Table& table()
{
    static Table* t = new Table;  // lives for the whole run, never destroyed
    return *t;
}

Handle handleFor(uint32_t slot, uint32_t serial) { return (serial << kSlotBits) | (slot + 1); }

// The caller must hold the table's lock. A freed slot is reused before the table grows, and its
// serial was already advanced when it was freed, so the new handle differs from the last one.
Handle registerLocked(Table& t, ObjectRef obj, bool stock)
{
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.front();
        t.freeSlots.pop_front();
    } else {
        // With at most kSlotMask slots, slot + 1 still fits in 20 bits and cannot spill into the
        // serial.
        if (t.slots.size() >= kSlotMask)
            return 0;
        slot = uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    // Taken only after emplace_back, which may move all the slots.
    Slot& s = t.slots[slot];
    s.obj = std::move(obj);
    s.stock = stock;
    Handle h = handleFor(slot, s.serial);
    // obj has been moved from by now, so the address is read from the slot.
    t.byObject[s.obj.get()] = h;
    return h;
}

// The caller must hold the lock, and keep it while using the pointer, because a growing table
// moves its slots.
Slot* slotOf(Table& t, Handle h)
{
    uint32_t idx = h & kSlotMask;
    if (idx == 0 || idx > t.slots.size())
        return nullptr;
    Slot& s = t.slots[idx - 1];
    // Rebuilding the whole handle checks the serial too: once slot 0 has been freed and reused,
    // its handle is 0x200001 and the old 0x100001 is refused.
    if (!s.obj || handleFor(idx - 1, s.serial) != h)
        return nullptr;
    return &s;
}

ObjectRef makePen(int style, int32_t width, Color c)
{
    auto p = std::make_shared<PenObject>();
    p->info = PenInfo{style, width, c};
    return p;
}
ObjectRef makeSolid(Color c, int style = BrushSolid)
{
    auto b = std::make_shared<BrushObject>();
    b->info.style = style;
    b->info.color = c;
    return b;
}

// Runs with the table's lock held, so it has to use registerLocked; registerObject would lock the
// same non-recursive mutex again.
void makeStock(Table& t)
{
    // Callers ask for stock objects rarely; make them all on first use.
    struct Item {
        int n;
        ObjectRef obj;
    };
    std::vector<Item> items = {
        {StockWhiteBrush, makeSolid(rgb(255, 255, 255))},
        {StockLightGrayBrush, makeSolid(rgb(192, 192, 192))},
        {StockGrayBrush, makeSolid(rgb(128, 128, 128))},
        {StockDarkGrayBrush, makeSolid(rgb(64, 64, 64))},
        {StockBlackBrush, makeSolid(rgb(0, 0, 0))},
        {StockNullBrush, makeSolid(0, BrushNull)},
        {StockWhitePen, makePen(PenSolid, 1, rgb(255, 255, 255))},
        {StockBlackPen, makePen(PenSolid, 1, 0)},
        {StockNullPen, makePen(PenNull, 1, 0)},
    };
    auto pal = std::make_shared<PaletteObject>();
    // The default palette: the 16 basic colours and the four fixed greys.
    const Color basic[20] = {rgb(0, 0, 0),       rgb(128, 0, 0),     rgb(0, 128, 0),     rgb(128, 128, 0),
                             rgb(0, 0, 128),     rgb(128, 0, 128),   rgb(0, 128, 128),   rgb(192, 192, 192),
                             rgb(192, 220, 192), rgb(166, 202, 240), rgb(255, 251, 240), rgb(160, 160, 164),
                             rgb(128, 128, 128), rgb(255, 0, 0),     rgb(0, 255, 0),     rgb(255, 255, 0),
                             rgb(0, 0, 255),     rgb(255, 0, 255),   rgb(0, 255, 255),   rgb(255, 255, 255)};
    pal->entries.assign(basic, basic + 20);
    items.push_back({StockDefaultPalette, pal});
    for (int n : {StockOemFixedFont, StockAnsiFixedFont, StockAnsiVarFont, StockSystemFont, StockDeviceDefaultFont,
                  StockSystemFixedFont, StockDefaultGuiFont})
        items.push_back({n, makeStockFont(n)});
    items.push_back({18, std::make_shared<BitmapObject>(std::make_shared<Surface>(1, 1, 1))});
    // A font that could not be made is passed over, and its number keeps the handle 0. So does
    // number 9, which no item uses.
    for (Item& it : items)
        if (it.obj)
            t.stock[it.n] = registerLocked(t, std::move(it.obj), true);
    t.stockMade = true;
}
}  // namespace

Handle registerObject(ObjectRef obj)
{
    if (!obj)
        return 0;
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    return registerLocked(t, std::move(obj), false);
}

// The reference returned keeps the object alive even if another thread deletes its handle right
// afterwards.
ObjectRef lookupObject(Handle h)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    Slot* s = slotOf(t, h);
    return s ? s->obj : nullptr;
}

// The address is only compared, never followed, so obj may point to an object that has already
// lost its handle.
Handle handleOf(const Object* obj)
{
    if (!obj)
        return 0;
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.byObject.find(obj);
    return it == t.byObject.end() ? 0 : it->second;
}

ObjectKind objectKind(Handle h)
{
    ObjectRef o = lookupObject(h);
    return o ? o->kind : ObjNone;
}

bool deleteObject(Handle h)
{
    // Declared before the guard, so it is destroyed after it: if this was the last reference, the
    // object's destructor runs with the table unlocked.
    ObjectRef dying;  // released outside the lock
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    Slot* s = slotOf(t, h);
    if (!s)
        return false;
    if (s->stock)
        return true;
    t.byObject.erase(s->obj.get());
    dying = std::move(s->obj);
    s->obj.reset();
    // The serial has 12 bits and skips 0: after 4095 comes 1.
    s->serial = (s->serial + 1) & 0xFFF;
    if (s->serial == 0)
        s->serial = 1;
    // Goes to the back while registerLocked takes from the front, so this slot waits until all
    // those freed earlier are used.
    t.freeSlots.push_back(uint32_t(s - t.slots.data()));
    return true;
}

Handle stockObject(int n)
{
    // The default bitmap's number, 18, is refused here; defaultBitmap gives that one.
    if (n < 0 || n >= 18)
        return 0;
    Table& t = table();
    // Made under the table lock: makeStockFont registers nothing itself.
    std::lock_guard<std::mutex> g(t.lock);
    if (!t.stockMade)
        makeStock(t);
    return t.stock[n];
}

Handle defaultBitmap()
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    if (!t.stockMade)
        makeStock(t);
    return t.stock[18];
}

Handle createPen(int style, int32_t width, Color c)
{
    // 7 lies within the range but names no style, so it becomes a solid pen like the numbers
    // outside.
    if (style < PenSolid || style > PenAlternate || style == 7)
        style = PenSolid;
    return registerObject(makePen(style, std::max(width, 0), c));
}

// out is left as it was when the handle is not a live pen.
bool penInfo(Handle pen, PenInfo& out)
{
    auto p = lookupAs<PenObject>(pen, ObjPen);
    if (!p)
        return false;
    out = p->info;
    return true;
}

Handle createSolidBrush(Color c) { return registerObject(makeSolid(c)); }

Handle createHatchBrush(int hatch, Color c)
{
    if (hatch < HatchHorizontal || hatch > HatchDiagonalCross)
        return 0;
    auto b = std::make_shared<BrushObject>();
    b->info.style = BrushHatched;
    b->info.hatch = hatch;
    b->info.color = c;
    return registerObject(b);
}

Handle createPatternBrush(Handle bitmap)
{
    auto bm = lookupAs<BitmapObject>(bitmap, ObjBitmap);
    // A bitmap without pixels has nothing to tile, so no brush is made.
    if (!bm || bm->surface->width() == 0 || bm->surface->height() == 0)
        return 0;
    auto b = std::make_shared<BrushObject>();
    b->info.style = BrushPattern;
    // The brush gets a surface of its own, so the bitmap may be deleted later without the brush
    // losing its pattern.
    b->pattern = std::make_shared<const Surface>(*bm->surface);
    return registerObject(b);
}

Handle createPatternBrush8x8(const uint8_t rows[8])
{
    auto s = std::make_shared<Surface>(8, 8, 1);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            s->set(x, y, (rows[y] >> (7 - x)) & 1 ? kWhitePixel : kBlackPixel);
    auto b = std::make_shared<BrushObject>();
    b->info.style = BrushPattern;
    b->pattern = s;
    return registerObject(b);
}

bool brushInfo(Handle brush, BrushInfo& out)
{
    auto b = lookupAs<BrushObject>(brush, ObjBrush);
    if (!b)
        return false;
    out = b->info;
    return true;
}

Handle createPalette(const std::vector<Color>& entries)
{
    auto p = std::make_shared<PaletteObject>();
    p->entries = entries;
    return registerObject(p);
}

size_t paletteSize(Handle pal)
{
    auto p = lookupAs<PaletteObject>(pal, ObjPalette);
    if (!p)
        return 0;
    // The entries have a lock of their own. lookupAs has released the table's lock by now, so the
    // two are not held together.
    std::lock_guard<std::mutex> g(p->lock);
    return p->entries.size();
}

size_t setPaletteEntries(Handle pal, size_t first, const Color* entries, size_t n)
{
    auto p = lookupAs<PaletteObject>(pal, ObjPalette);
    if (!p)
        return 0;
    std::lock_guard<std::mutex> g(p->lock);
    // This test must come before the subtraction below, which would wrap around for a larger
    // first.
    if (first >= p->entries.size())
        return 0;
    // Entries past the end are dropped, as a palette does not grow here: writing 5 entries at 14
    // into a palette of 16 stores 2 and returns 2.
    n = std::min(n, p->entries.size() - first);
    std::copy(entries, entries + n, p->entries.begin() + long(first));
    return n;
}

// Returns how many entries were copied; the rest of the caller's buffer is not touched.
size_t getPaletteEntries(Handle pal, size_t first, Color* entries, size_t n)
{
    auto p = lookupAs<PaletteObject>(pal, ObjPalette);
    if (!p)
        return 0;
    std::lock_guard<std::mutex> g(p->lock);
    if (first >= p->entries.size())
        return 0;
    n = std::min(n, p->entries.size() - first);
    std::copy(p->entries.begin() + long(first), p->entries.begin() + long(first + n), entries);
    return n;
}

// 0 is also the answer for a bad handle or an empty palette, so it does not prove that an entry
// matched.
size_t nearestPaletteIndex(Handle pal, Color c)
{
    auto p = lookupAs<PaletteObject>(pal, ObjPalette);
    if (!p)
        return 0;
    std::lock_guard<std::mutex> g(p->lock);
    size_t best = 0;
    // Larger than any possible distance (3 * 255 * 255 = 195075), so the first entry is always
    // accepted.
    int bestD = 1 << 30;
    for (size_t i = 0; i < p->entries.size(); i++) {
        int dr = redOf(c) - redOf(p->entries[i]), dg = greenOf(c) - greenOf(p->entries[i]),
            db = blueOf(c) - blueOf(p->entries[i]);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

}  // namespace os
