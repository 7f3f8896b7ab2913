// os/x11cursor: the X11 driver's cursors. The standard shapes come from the
// desktop's cursor theme by their usual names (the server's cursor font when
// there is no theme); a shape that is a cursor or icon of ours becomes a
// 32-bit cursor of its own pixels through the render extension, made when it
// is first shown and freed when another shape takes its place. While the
// cursor has a clip rectangle the pointer is held in it: a window of ours at
// that place, below all others, is what a pointer grab confines it to; our
// windows still get their events as without the grab.
#include <xcb/render.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "os/bitmap.h"
#include "os/display.h"
#include "os/input.h"
#include "os/x11driver.h"

namespace os::detail {

namespace {

struct StandardCursor {
    intptr_t shape;
    const char* name;  // in the desktop's cursor themes
    int glyph;         // in the server's cursor font
};
constexpr StandardCursor standardCursors[] = {
    {cur::arrow, "left_ptr", 68},
    {cur::ibeam, "xterm", 152},
    {cur::wait, "watch", 150},
    {cur::appStarting, "left_ptr_watch", 150},
    {cur::cross, "crosshair", 34},
    {cur::sizeNWSE, "bottom_right_corner", 14},
    {cur::sizeNESW, "bottom_left_corner", 12},
    {cur::sizeWE, "sb_h_double_arrow", 108},
    {cur::sizeNS, "sb_v_double_arrow", 116},
    {cur::sizeAll, "fleur", 52},
    {cur::help, "question_arrow", 92},
    {cur::pointer, "pointer", 60},
    {cur::rowResize, "row-resize", 116},
    {cur::columnResize, "col-resize", 108},
    {cur::noDrop, "no-drop", 24},
    {cur::dragMove, "dnd-move", 52},
    {cur::dragCopy, "dnd-copy", 90},
};

const StandardCursor* standardOf(intptr_t shape)
{
    for (const StandardCursor& s : standardCursors)
        if (s.shape == shape)
            return &s;
    return nullptr;
}

uint32_t premultiplied(Pixel c, uint32_t alpha)
{
    auto part = [alpha](uint32_t v) { return (v * alpha + 127) / 255; };
    return alpha << 24 | part((c >> 16) & 0xFF) << 16 | part((c >> 8) & 0xFF) << 8 | part(c & 0xFF);
}

}  // namespace

void X11Driver::cursorStart()
{
    cursorFont_ = xcb_generate_id(c_);
    xcb_open_font(c_, cursorFont_, 6, "cursor");
    if (xcb_cursor_context_new(c_, screen_, &cursorTheme_) < 0)
        cursorTheme_ = nullptr;
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c_, &xcb_render_id);
    if (!render || !render->present)
        return;
    xcb_render_query_pict_formats_reply_t* r =
        xcb_render_query_pict_formats_reply(c_, xcb_render_query_pict_formats(c_), nullptr);
    if (!r)
        return;
    for (auto it = xcb_render_query_pict_formats_formats_iterator(r); it.rem; xcb_render_pictforminfo_next(&it)) {
        const xcb_render_pictforminfo_t& f = *it.data;
        const xcb_render_directformat_t& d = f.direct;
        if (f.type == XCB_RENDER_PICT_TYPE_DIRECT && f.depth == 32 && d.alpha_shift == 24 && d.alpha_mask == 0xFF &&
            d.red_shift == 16 && d.red_mask == 0xFF && d.green_shift == 8 && d.green_mask == 0xFF && d.blue_shift == 0 &&
            d.blue_mask == 0xFF) {
            argbFormat_ = f.id;
            break;
        }
    }
    free(r);
}

void X11Driver::cursorStop()
{
    if (cursorTheme_)
        xcb_cursor_context_free(cursorTheme_);
    cursorTheme_ = nullptr;
}

xcb_cursor_t X11Driver::cursorFor(intptr_t shape)
{
    const StandardCursor* s = standardOf(shape);
    if (!s) {
        if (iconCursor_ && shape == cursorShape_)
            return iconCursor_;
        s = standardOf(cur::arrow);  // numbers of the layers above that name no shape here
    }
    auto it = cursors_.find(s->shape);
    if (it != cursors_.end())
        return it->second;
    xcb_cursor_t c = cursorTheme_ ? xcb_cursor_load_cursor(cursorTheme_, s->name) : xcb_cursor_t(XCB_CURSOR_NONE);
    if (c == XCB_CURSOR_NONE) {
        c = xcb_generate_id(c_);
        xcb_create_glyph_cursor(c_, c, cursorFont_, cursorFont_, uint16_t(s->glyph), uint16_t(s->glyph + 1), 0, 0, 0,
                                0xFFFF, 0xFFFF, 0xFFFF);
    }
    cursors_[s->shape] = c;
    return c;
}

// The icon's pixels as the cursor shows them: what the mask keeps of the
// colour is opaque (or as opaque as its own alpha); pixels the icon inverts
// cannot be inverted here and show black.
xcb_cursor_t X11Driver::cursorOfIcon(intptr_t icon)
{
    IconInfo info;
    if (!argbFormat_ || !iconInfo(Handle(icon), info) || !info.mask)
        return XCB_CURSOR_NONE;
    int32_t w = info.mask->width(), h = info.mask->height();
    if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF || size_t(w) * size_t(h) * 4 + 64 > maxRequest_)
        return XCB_CURSOR_NONE;
    std::vector<uint32_t> px;
    px.reserve(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            bool kept = (info.mask->get(x, y) & 0xFFFFFF) == 0xFFFFFF;
            Pixel c = info.color ? info.color->get(x, y) : kBlackPixel;
            if (kept)
                px.push_back((c & 0xFFFFFF) == 0xFFFFFF ? kBlackPixel : 0);
            else
                px.push_back(premultiplied(c, info.color && info.color->hasAlpha() ? c >> 24 : 0xFF));
        }
    xcb_pixmap_t pix = xcb_generate_id(c_);
    xcb_create_pixmap(c_, 32, pix, screen_->root, uint16_t(w), uint16_t(h));
    xcb_gcontext_t gc = xcb_generate_id(c_);
    xcb_create_gc(c_, gc, pix, 0, nullptr);
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pix, gc, uint16_t(w), uint16_t(h), 0, 0, 0, 32,
                  uint32_t(px.size() * 4), reinterpret_cast<const uint8_t*>(px.data()));
    xcb_render_picture_t pic = xcb_generate_id(c_);
    xcb_render_create_picture(c_, pic, pix, argbFormat_, 0, nullptr);
    xcb_cursor_t c = xcb_generate_id(c_);
    xcb_render_create_cursor(c_, c, pic, uint16_t(std::clamp(info.hotSpot.x, 0, w - 1)),
                             uint16_t(std::clamp(info.hotSpot.y, 0, h - 1)));
    xcb_render_free_picture(c_, pic);
    xcb_free_gc(c_, gc);
    xcb_free_pixmap(c_, pix);
    return c;
}

void X11Driver::applyCursor()
{
    intptr_t shape = cursorShape();
    if (shape == cursorShape_)
        return;
    xcb_cursor_t old = iconCursor_;
    iconCursor_ = standardOf(shape) ? xcb_cursor_t(XCB_CURSOR_NONE) : cursorOfIcon(shape);
    cursorShape_ = shape;
    uint32_t c = cursorFor(shape);
    for (auto& [w, e] : wins_)
        xcb_change_window_attributes(c_, e.id, XCB_CW_CURSOR, &c);
    if (old)
        xcb_free_cursor(c_, old);
}

void X11Driver::applyClip()
{
    Rect r;
    bool on = cursorClip(r) && !r.empty();
    if (on == clipHeld_ && (!on || r == clipSent_))
        return;
    if (!on) {
        xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
        if (clipArea_)
            xcb_unmap_window(c_, clipArea_);
        clipHeld_ = false;
        return;
    }
    if (!clipArea_) {
        clipArea_ = xcb_generate_id(c_);
        uint32_t overrideRedirect = 1;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, clipArea_, screen_->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
    }
    int32_t left = std::clamp<int32_t>(r.left, -32768, 32767), top = std::clamp<int32_t>(r.top, -32768, 32767);
    uint32_t place[] = {uint32_t(left), uint32_t(top), uint32_t(std::clamp<int32_t>(r.width(), 1, 32767)),
                        uint32_t(std::clamp<int32_t>(r.height(), 1, 32767)), XCB_STACK_MODE_BELOW};
    xcb_configure_window(c_, clipArea_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         place);
    xcb_map_window(c_, clipArea_);
    xcb_grab_pointer_reply_t* g = xcb_grab_pointer_reply(
        c_,
        xcb_grab_pointer(c_, 1, clipArea_,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, clipArea_, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    // Another program's grab refuses ours: the next sync tries again.
    clipHeld_ = g && g->status == XCB_GRAB_STATUS_SUCCESS;
    clipSent_ = r;
    free(g);
}

}  // namespace os::detail
