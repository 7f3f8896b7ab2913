// os/dc: device contexts: targets, attributes, mapping, the state stack,
// clipping and object selection. Drawing lives in shapes.cpp, blit.cpp and
// text.cpp.
#include "os/dc.h"

#include <atomic>
#include <cstdlib>
#include <utility>

#include "os/dc_impl.h"
#include "os/font_impl.h"

namespace os {

namespace {
std::atomic<int32_t> gScreenDpiX{96}, gScreenDpiY{96};

// a * b / c rounded half away from zero, in 64 bits.
int32_t mulDiv(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    int64_t n = a * b;
    bool neg = (n < 0) != (c < 0);
    int64_t an = n < 0 ? -n : n, ac = c < 0 ? -c : c;
    int64_t q = (an + ac / 2) / ac;
    q = neg ? -q : q;
    return int32_t(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// The rectangle between two corners, whichever way round a mapping turned them.
Rect spanning(Point a, Point b)
{
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int32_t unitsPerInch(int mode)
{
    switch (mode) {
    case MapLoMetric: return 254;
    case MapHiMetric: return 2540;
    case MapLoEnglish: return 100;
    case MapHiEnglish: return 1000;
    case MapTwips: return 1440;
    default: return 0;
    }
}

template <class T>
std::shared_ptr<T> stockAs(int n, ObjectKind k)
{
    return lookupAs<T>(stockObject(n), k);
}
}  // namespace

int32_t screenDpiX() { return gScreenDpiX.load(); }
int32_t screenDpiY() { return gScreenDpiY.load(); }
void setScreenDpi(int32_t x, int32_t y)
{
    if (x > 0)
        gScreenDpiX = x;
    if (y > 0)
        gScreenDpiY = y;
}

// --- Construction ---

Dc::Dc() : impl_(std::make_unique<Impl>())
{
    Impl& m = *impl_;
    m.owner = this;
    m.dpiX = screenDpiX();
    m.dpiY = screenDpiY();
    m.st.pen = stockAs<PenObject>(StockBlackPen, ObjPen);
    m.st.brush = stockAs<BrushObject>(StockWhiteBrush, ObjBrush);
    m.st.font = stockAs<FontObject>(StockSystemFont, ObjFont);
    m.st.palette = stockAs<PaletteObject>(StockDefaultPalette, ObjPalette);
}

Dc::~Dc() = default;

Dc::Impl::~Impl()
{
    if (bitmap) {
        const void* me = owner;
        bitmap->holder.compare_exchange_strong(me, nullptr);
    }
}

std::unique_ptr<Dc> Dc::onSurface(SurfaceRef surface, Point origin, int32_t width, int32_t height,
                                  const Region* visible, Technology tech)
{
    std::unique_ptr<Dc> dc(new Dc());
    dc->impl_->tech = tech;
    dc->setSurface(std::move(surface), origin, width, height);
    dc->setVisible(visible);
    return dc;
}

std::unique_ptr<Dc> Dc::memory(const Dc* like)
{
    std::unique_ptr<Dc> dc(new Dc());
    Impl& m = *dc->impl_;
    m.memory = true;
    if (like) {
        m.dpiX = like->impl_->dpiX;
        m.dpiY = like->impl_->dpiY;
        m.tech = like->impl_->tech;
    }
    m.attachBitmap(lookupAs<BitmapObject>(defaultBitmap(), ObjBitmap));
    return dc;
}

void Dc::Impl::attachBitmap(std::shared_ptr<BitmapObject> bm)
{
    if (bitmap && bitmap != bm) {
        const void* me = owner;
        bitmap->holder.compare_exchange_strong(me, nullptr);
    }
    if (bm && bm != bitmap) {  // claim it (the caller checked it was free, or it is the shared default)
        const void* none = nullptr;
        bm->holder.compare_exchange_strong(none, owner);
    }
    bitmap = bm;
    st.bitmap = bm;
    surface = bm ? bm->surface : std::make_shared<Surface>(1, 1, 1);
    origin = Point{};
    width = surface->width();
    height = surface->height();
    visible.reset();
    invalidateClip();
}

void Dc::setSurface(SurfaceRef surface, Point origin, int32_t width, int32_t height)
{
    Impl& m = *impl_;
    m.surface = surface ? std::move(surface) : std::make_shared<Surface>(0, 0);
    m.origin = origin;
    m.width = std::max(width, 0);
    m.height = std::max(height, 0);
    m.invalidateClip();
}

void Dc::setVisible(const Region* visible)
{
    if (visible)
        impl_->visible = *visible;
    else
        impl_->visible.reset();
    impl_->invalidateClip();
}

const Surface* Dc::surface() const { return impl_->surface.get(); }
Point Dc::origin() const { return impl_->origin; }
Technology Dc::technology() const { return impl_->tech; }
bool Dc::isMemory() const { return impl_->memory; }
int32_t Dc::dpiX() const { return impl_->dpiX; }
int32_t Dc::dpiY() const { return impl_->dpiY; }
void Dc::setDpi(int32_t x, int32_t y)
{
    if (x > 0)
        impl_->dpiX = x;
    if (y > 0)
        impl_->dpiY = y;
    if (unitsPerInch(impl_->st.mapMode))
        setMapMode(impl_->st.mapMode);
}
int32_t Dc::deviceWidth() const { return impl_->width; }
int32_t Dc::deviceHeight() const { return impl_->height; }
int Dc::bitsPerPixel() const { return impl_->surface->mono() ? 1 : 32; }

// --- Objects ---

Handle Dc::selectObject(Handle h)
{
    Impl& m = *impl_;
    ObjectRef o = lookupObject(h);
    if (!o)
        return 0;
    auto swap = [&](auto& slot) {
        using T = typename std::remove_reference_t<decltype(slot)>::element_type;
        Handle prev = handleOf(slot.get());
        slot = std::static_pointer_cast<T>(o);
        return prev;
    };
    switch (o->kind) {
    case ObjPen: return swap(m.st.pen);
    case ObjBrush: return swap(m.st.brush);
    case ObjFont: return swap(m.st.font);
    case ObjPalette: return swap(m.st.palette);
    case ObjBitmap: {
        if (!m.memory)
            return 0;
        auto bm = std::static_pointer_cast<BitmapObject>(o);
        if (bm == m.bitmap)
            return h;
        // A bitmap draws through one context at a time (the shared default excepted).
        if (h != defaultBitmap()) {
            const void* none = nullptr;
            if (!bm->holder.compare_exchange_strong(none, this))
                return 0;
        }
        Handle prev = handleOf(m.bitmap.get());
        m.attachBitmap(bm);
        return prev;
    }
    default: return 0;
    }
}

Handle Dc::currentObject(ObjectKind kind) const
{
    const Impl::State& s = impl_->st;
    switch (kind) {
    case ObjPen: return handleOf(s.pen.get());
    case ObjBrush: return handleOf(s.brush.get());
    case ObjFont: return handleOf(s.font.get());
    case ObjPalette: return handleOf(s.palette.get());
    case ObjBitmap: return handleOf(impl_->bitmap.get());
    default: return 0;
    }
}

Handle Dc::selectPalette(Handle pal) { return objectKind(pal) == ObjPalette ? selectObject(pal) : 0; }

// --- Attributes ---

Color Dc::textColor() const { return impl_->st.textColor; }
Color Dc::setTextColor(Color c) { return std::exchange(impl_->st.textColor, c); }
Color Dc::bkColor() const { return impl_->st.bkColor; }
Color Dc::setBkColor(Color c) { return std::exchange(impl_->st.bkColor, c); }
int Dc::bkMode() const { return impl_->st.bkMode; }
int Dc::setBkMode(int mode)
{
    if (mode != BkTransparent && mode != BkOpaque)
        return 0;
    return std::exchange(impl_->st.bkMode, mode);
}
int Dc::rop2() const { return impl_->st.rop2; }
int Dc::setRop2(int mode)
{
    if (mode < R2Black || mode > R2White)
        return 0;
    return std::exchange(impl_->st.rop2, mode);
}
int Dc::stretchMode() const { return impl_->st.stretchMode; }
int Dc::setStretchMode(int mode)
{
    if (mode < StretchAnd || mode > StretchHalftone)
        return 0;
    return std::exchange(impl_->st.stretchMode, mode);
}
unsigned Dc::textAlign() const { return impl_->st.textAlign; }
unsigned Dc::setTextAlign(unsigned align) { return std::exchange(impl_->st.textAlign, align); }
int Dc::polyFillMode() const { return impl_->st.polyFill; }
int Dc::setPolyFillMode(int mode)
{
    if (mode != FillAlternate && mode != FillWinding)
        return 0;
    return std::exchange(impl_->st.polyFill, mode);
}
Point Dc::brushOrigin() const { return impl_->st.brushOrg; }
Point Dc::setBrushOrigin(Point p) { return std::exchange(impl_->st.brushOrg, p); }
int32_t Dc::textCharExtra() const { return impl_->st.charExtra; }
int32_t Dc::setTextCharExtra(int32_t extra) { return std::exchange(impl_->st.charExtra, extra); }

// --- Mapping ---

int Dc::mapMode() const { return impl_->st.mapMode; }

int Dc::setMapMode(int mode)
{
    Impl& m = *impl_;
    if (mode < MapText || mode > MapAnisotropic)
        return 0;
    int prev = m.st.mapMode;
    m.st.mapMode = mode;
    if (mode == MapText) {
        m.st.winExt = Size{1, 1};
        m.st.vpExt = Size{1, 1};
    } else if (int32_t upi = unitsPerInch(mode)) {
        m.st.winExt = Size{upi, upi};
        m.st.vpExt = Size{m.dpiX, -m.dpiY};
    } else if (mode == MapIsotropic) {
        m.fixIsotropic();
    }
    return prev;
}

Point Dc::windowOrigin() const { return impl_->st.winOrg; }
Point Dc::setWindowOrigin(Point p) { return std::exchange(impl_->st.winOrg, p); }
Size Dc::windowExtent() const { return impl_->st.winExt; }
Size Dc::setWindowExtent(Size s) { return impl_->setExtent(impl_->st.winExt, s); }
Point Dc::viewportOrigin() const { return impl_->st.vpOrg; }
Point Dc::setViewportOrigin(Point p) { return std::exchange(impl_->st.vpOrg, p); }
Point Dc::offsetViewportOrigin(int32_t dx, int32_t dy)
{
    Point prev = impl_->st.vpOrg;
    impl_->st.vpOrg = Point{prev.x + dx, prev.y + dy};
    return prev;
}
Size Dc::viewportExtent() const { return impl_->st.vpExt; }
Size Dc::setViewportExtent(Size s) { return impl_->setExtent(impl_->st.vpExt, s); }

// Only the scaled modes take an extent, and never an empty one.
Size Dc::Impl::setExtent(Size& ext, Size s)
{
    Size prev = ext;
    if (st.mapMode < MapIsotropic || s.cx == 0 || s.cy == 0)
        return prev;
    ext = s;
    fixIsotropic();
    return prev;
}

// Isotropic: one logical unit is as wide as it is high; the axis that would
// be scaled more is brought down to the other's scale, signs kept.
void Dc::Impl::fixIsotropic()
{
    if (st.mapMode != MapIsotropic)
        return;
    int64_t wx = std::abs(int64_t(st.winExt.cx)), wy = std::abs(int64_t(st.winExt.cy));
    int64_t vx = std::abs(int64_t(st.vpExt.cx)), vy = std::abs(int64_t(st.vpExt.cy));
    if (wx == 0 || wy == 0)
        return;
    if (vx * wy < vy * wx) {  // x scale is smaller
        int32_t ny = mulDiv(vx, wy, wx);
        st.vpExt.cy = st.vpExt.cy < 0 ? -std::max(ny, 1) : std::max(ny, 1);
    } else if (vx * wy > vy * wx) {
        int32_t nx = mulDiv(vy, wx, wy);
        st.vpExt.cx = st.vpExt.cx < 0 ? -std::max(nx, 1) : std::max(nx, 1);
    }
}

Point Dc::Impl::toDevice(Point p) const
{
    if (st.mapMode == MapText)
        return Point{p.x - st.winOrg.x + st.vpOrg.x, p.y - st.winOrg.y + st.vpOrg.y};
    return Point{mulDiv(int64_t(p.x) - st.winOrg.x, st.vpExt.cx, st.winExt.cx) + st.vpOrg.x,
                 mulDiv(int64_t(p.y) - st.winOrg.y, st.vpExt.cy, st.winExt.cy) + st.vpOrg.y};
}

Point Dc::Impl::toLogical(Point p) const
{
    if (st.mapMode == MapText)
        return Point{p.x - st.vpOrg.x + st.winOrg.x, p.y - st.vpOrg.y + st.winOrg.y};
    return Point{mulDiv(int64_t(p.x) - st.vpOrg.x, st.winExt.cx, st.vpExt.cx) + st.winOrg.x,
                 mulDiv(int64_t(p.y) - st.vpOrg.y, st.winExt.cy, st.vpExt.cy) + st.winOrg.y};
}

Rect Dc::Impl::toDeviceRect(const Rect& r) const
{
    return spanning(toDevice(Point{r.left, r.top}), toDevice(Point{r.right, r.bottom}));
}

int32_t Dc::Impl::penWidthDevice() const
{
    int32_t w = st.pen ? st.pen->info.width : 1;
    if (w <= 1)
        return 1;
    if (st.mapMode == MapText)
        return w;
    return std::max(1, std::abs(mulDiv(w, st.vpExt.cx, st.winExt.cx)));
}

Point Dc::toDevice(Point p) const { return impl_->toDevice(p); }
Point Dc::toLogical(Point p) const { return impl_->toLogical(p); }
Rect Dc::toDevice(const Rect& r) const { return impl_->toDeviceRect(r); }
Rect Dc::toLogical(const Rect& r) const
{
    return spanning(toLogical(Point{r.left, r.top}), toLogical(Point{r.right, r.bottom}));
}
int32_t Dc::toDeviceX(int32_t len) const
{
    const Impl::State& s = impl_->st;
    return std::abs(mulDiv(len, s.vpExt.cx, s.winExt.cx));
}
int32_t Dc::toDeviceY(int32_t len) const
{
    const Impl::State& s = impl_->st;
    return std::abs(mulDiv(len, s.vpExt.cy, s.winExt.cy));
}

// --- State stack ---

int Dc::saveState()
{
    impl_->saved.push_back(impl_->st);
    return int(impl_->saved.size());
}

bool Dc::restoreState(int level)
{
    Impl& m = *impl_;
    int n = int(m.saved.size());
    if (level < 0)
        level = n + 1 + level;
    if (level < 1 || level > n)
        return false;
    m.st = m.saved[size_t(level - 1)];
    m.saved.resize(size_t(level - 1));
    if (m.memory && m.st.bitmap != m.bitmap)
        m.attachBitmap(m.st.bitmap);
    m.invalidateClip();
    return true;
}

// --- Clipping ---

Region Dc::Impl::drawableDevice() const
{
    Region r(deviceArea());
    r.intersect(Rect{-origin.x, -origin.y, surface->width() - origin.x, surface->height() - origin.y});
    if (visible)
        r.intersect(*visible);
    if (st.clip)
        r.intersect(*st.clip);
    return r;
}

void Dc::Impl::rebuildClip()
{
    Region r = drawableDevice();
    r.offset(origin.x, origin.y);
    clipRects = r.rects();
    clipBounds = r.box();
    clipRgn = std::move(r);
    clipDirty = false;
}

int Dc::selectClip(const Region* rgn)
{
    Impl& m = *impl_;
    if (rgn)
        m.st.clip = *rgn;
    else
        m.st.clip.reset();
    m.invalidateClip();
    return m.drawableDevice().kind();
}

int Dc::combineClip(const Region& rgn, CombineOp op)
{
    Impl& m = *impl_;
    Region base = m.st.clip ? *m.st.clip : Region(m.deviceArea());
    if (Region::combine(base, base, rgn, op) == RegionError)
        return RegionError;
    m.st.clip = std::move(base);
    m.invalidateClip();
    return m.drawableDevice().kind();
}

int Dc::intersectClip(const Rect& logical) { return combineClip(Region(impl_->toDeviceRect(logical)), CombineAnd); }
int Dc::excludeClip(const Rect& logical) { return combineClip(Region(impl_->toDeviceRect(logical)), CombineDiff); }

int Dc::offsetClip(int32_t dx, int32_t dy)
{
    Impl& m = *impl_;
    if (m.st.clip) {
        Point a = m.toDevice(Point{0, 0}), b = m.toDevice(Point{dx, dy});
        m.st.clip->offset(b.x - a.x, b.y - a.y);
        m.invalidateClip();
    }
    return m.drawableDevice().kind();
}

bool Dc::getClip(Region& out) const
{
    if (!impl_->st.clip)
        return false;
    out = *impl_->st.clip;
    return true;
}

int Dc::clipBox(Rect& logical) const
{
    Region r = impl_->drawableDevice();
    logical = r.empty() ? Rect{} : toLogical(r.box());
    return r.kind();
}

bool Dc::ptVisible(int32_t x, int32_t y) const
{
    Point s = impl_->toSurface(Point{x, y});
    return impl_->clipContains(s.x, s.y);
}

bool Dc::rectVisible(const Rect& logical) const
{
    Rect s = impl_->toSurfaceRect(logical);
    for (const Rect& c : impl_->clip())
        if (!intersect(c, s).empty())
            return true;
    return false;
}

}  // namespace os
