// os/x11keys: the keyboard of an X display. The server's layout (through
// xkbcommon, kept up to date when it changes) says which key was pressed and
// what it types; here that becomes the virtual key, scan code and character
// (OS character set) the window system takes, so the windows see a person's
// keys as they see injected ones. Dead keys compose with the next key.
// The protocol header names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <cstdlib>

#include "os/codepage.h"
#include "os/input.h"
#include "os/x11driver.h"

namespace os::detail {

namespace {

// X modifier bits of a key event's state.
constexpr uint16_t kShiftMask = 1, kLockMask = 2, kControlMask = 4, kMod1Mask = 8;

// Keys named by their function, whatever the layout. layoutChar: what the
// key types comes from the layout (the keypad), not from the plain table.
struct FunctionKey {
    uint32_t sym;
    uint8_t vk;
    bool layoutChar = false;
    bool altGr = false;
};

constexpr FunctionKey kFunctionKeys[] = {
    {XKB_KEY_BackSpace, vk::back},
    {XKB_KEY_Tab, vk::tab},
    {XKB_KEY_ISO_Left_Tab, vk::tab},
    {XKB_KEY_Return, vk::enter},
    {XKB_KEY_Pause, vk::pause},
    {XKB_KEY_Scroll_Lock, vk::scroll},
    {XKB_KEY_Sys_Req, vk::snapshot},
    {XKB_KEY_Escape, vk::escape},
    {XKB_KEY_Home, vk::home},
    {XKB_KEY_Left, vk::left},
    {XKB_KEY_Up, vk::up},
    {XKB_KEY_Right, vk::right},
    {XKB_KEY_Down, vk::down},
    {XKB_KEY_Prior, vk::prior},
    {XKB_KEY_Next, vk::next},
    {XKB_KEY_End, vk::end},
    {XKB_KEY_Print, vk::snapshot},
    {XKB_KEY_Insert, vk::insert},
    {XKB_KEY_Menu, vk::apps},
    {XKB_KEY_Help, vk::help},
    {XKB_KEY_Break, vk::cancel},
    {XKB_KEY_Num_Lock, vk::numLock},
    {XKB_KEY_KP_Enter, vk::enter},
    {XKB_KEY_KP_Home, vk::home},
    {XKB_KEY_KP_Left, vk::left},
    {XKB_KEY_KP_Up, vk::up},
    {XKB_KEY_KP_Right, vk::right},
    {XKB_KEY_KP_Down, vk::down},
    {XKB_KEY_KP_Prior, vk::prior},
    {XKB_KEY_KP_Next, vk::next},
    {XKB_KEY_KP_End, vk::end},
    {XKB_KEY_KP_Begin, vk::clear},
    {XKB_KEY_KP_Insert, vk::insert},
    {XKB_KEY_KP_Delete, vk::del},
    {XKB_KEY_KP_Multiply, vk::multiply, true},
    {XKB_KEY_KP_Add, vk::add, true},
    {XKB_KEY_KP_Separator, vk::separator, true},
    {XKB_KEY_KP_Subtract, vk::subtract, true},
    {XKB_KEY_KP_Decimal, vk::decimal, true},
    {XKB_KEY_KP_Divide, vk::divide, true},
    {XKB_KEY_Shift_L, vk::shift},
    {XKB_KEY_Shift_R, vk::shift},
    {XKB_KEY_Control_L, vk::control},
    {XKB_KEY_Control_R, vk::control},
    {XKB_KEY_Caps_Lock, vk::capital},
    {XKB_KEY_Shift_Lock, vk::capital},
    {XKB_KEY_Meta_L, vk::alt},
    {XKB_KEY_Meta_R, vk::alt},
    {XKB_KEY_Alt_L, vk::alt},
    {XKB_KEY_Alt_R, vk::alt},
    {XKB_KEY_Super_L, vk::lWin},
    {XKB_KEY_Super_R, vk::rWin},
    {XKB_KEY_Delete, vk::del},
    {XKB_KEY_ISO_Level3_Shift, vk::alt, false, true},
    {XKB_KEY_Mode_switch, vk::alt, false, true},
};

FunctionKey functionKey(uint32_t sym)
{
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9)
        return FunctionKey{sym, uint8_t(vk::numpad0 + int(sym - XKB_KEY_KP_0)), true};
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24)
        return FunctionKey{sym, uint8_t(vk::f1 + int(sym - XKB_KEY_F1))};
    for (const FunctionKey& k : kFunctionKeys)
        if (k.sym == sym)
            return k;
    return FunctionKey{sym, 0};
}

// The scan code of an X key code on a server with the usual (evdev) codes:
// the main block keeps the PC numbering, the keys that send a prefix have
// codes of their own.
uint32_t scanOfKeycode(uint8_t keycode)
{
    if (keycode < 8)
        return 0;
    uint32_t code = keycode - 8u;
    if (code >= 1 && code <= 88)
        return code;
    struct Pair {
        uint8_t code;
        uint16_t scan;
    };
    static constexpr Pair extended[] = {
        {96, 0x11C},  {97, 0x11D},  {98, 0x135},  {99, 0x137},  {100, 0x138}, {102, 0x147},
        {103, 0x148}, {104, 0x149}, {105, 0x14B}, {106, 0x14D}, {107, 0x14F}, {108, 0x150},
        {109, 0x151}, {110, 0x152}, {111, 0x153}, {125, 0x15B}, {126, 0x15C}, {127, 0x15D},
    };
    for (const Pair& p : extended)
        if (p.code == code)
            return p.scan;
    return 0;
}

}  // namespace

KeyStroke x11KeyStroke(uint32_t sym, uint32_t baseSym, uint32_t utf32, uint32_t scan, uint16_t state, bool down)
{
    KeyStroke k;
    k.scan = scan;
    FunctionKey f = functionKey(sym);
    k.vk = f.vk;
    k.altGr = f.altGr;
    if (!k.vk) {
        // Letters and digits are named by what the key's first level gives;
        // any other key by where it sits.
        if (baseSym >= 'a' && baseSym <= 'z')
            k.vk = int(baseSym - 'a' + 'A');
        else if ((baseSym >= 'A' && baseSym <= 'Z') || (baseSym >= '0' && baseSym <= '9'))
            k.vk = int(baseSym);
        else
            k.vk = keyFromScanCode(scan);
    }
    if (!k.vk || !down || k.altGr)
        return k;
    bool shift = state & kShiftMask, control = state & kControlMask, alt = state & kMod1Mask;
    bool caps = state & kLockMask;
    if (control && alt)
        return k;  // no character for Ctrl+Alt (the third-level shift is not Ctrl here)
    if (control || (f.vk && !f.layoutChar)) {
        // Control characters and the keys of the plain table type as injected keys do.
        k.ch = keyChar(k.vk, shift, control, caps);
        return k;
    }
    if (utf32 >= 0x20 && utf32 != 0x7F) {
        int b = cp1252FromUnicode(utf32);
        k.ch = b < 0 ? '?' : uint32_t(b);  // the code page lacks it
    }
    return k;
}

X11Keyboard::~X11Keyboard()
{
    xkb_compose_state_unref(compose_);
    xkb_compose_table_unref(composeTable_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(ctx_);
}

bool X11Keyboard::open(xcb_connection_t* c, std::string& why)
{
    c_ = c;
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase_, nullptr)) {
        why = "the X server has no keyboard extension";
        return false;
    }
    ctx_ = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    if (ctx_)
        xkb_context_set_log_level(ctx_, XKB_LOG_LEVEL_CRITICAL);  // a missing compose table is no error of ours
    device_ = xkb_x11_get_core_keyboard_device_id(c);
    if (ctx_ && device_ >= 0)
        reload();
    if (!state_) {
        why = "cannot read the keyboard layout";
        return false;
    }
    // Told when the layout changes; a held key repeats as presses alone.
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
                        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
                        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_aux(c, xcb_xkb_device_spec_t(device_),
                              XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY, 0, 0, mapParts,
                              mapParts, &details);
    uint32_t repeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    free(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, xcb_xkb_device_spec_t(device_), repeat, repeat, 0, 0, 0), nullptr));
    // Dead keys follow the user's compose table, found by the locale's name.
    const char* locale = std::getenv("LC_ALL");
    if (!locale || !*locale)
        locale = std::getenv("LC_CTYPE");
    if (!locale || !*locale)
        locale = std::getenv("LANG");
    if (!locale || !*locale)
        locale = "C";
    composeTable_ = xkb_compose_table_new_from_locale(ctx_, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (composeTable_)
        compose_ = xkb_compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
    return true;
}

void X11Keyboard::reload()
{
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(ctx_, c_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return;  // keep the layout we had
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
}

KeyStroke X11Keyboard::translate(uint8_t keycode, uint16_t state, bool down)
{
    if (!state_)
        return KeyStroke{};
    // The event's own modifiers and group, not a state tracked apart, so a
    // key pressed before our window had the keyboard still counts.
    xkb_state_update_mask(state_, state & 0xFF, 0, 0, 0, 0, (state >> 13) & 3);
    xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, keycode);
    const xkb_keysym_t* syms = nullptr;
    int n = xkb_keymap_key_get_syms_by_level(keymap_, keycode, xkb_state_key_get_layout(state_, keycode), 0, &syms);
    uint32_t utf32 = down ? xkb_state_key_get_utf32(state_, keycode) : 0;
    if (down && compose_ && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(compose_)) {
        case XKB_COMPOSE_COMPOSING: utf32 = 0; break;  // a dead key: it waits for the next
        case XKB_COMPOSE_COMPOSED: {
            char buf[16];
            int len = xkb_compose_state_get_utf8(compose_, buf, sizeof buf);
            size_t i = 0;
            utf32 = len > 0 ? nextUtf8(std::string_view(buf, size_t(std::min<int>(len, sizeof buf - 1))), i) : 0;
            xkb_compose_state_reset(compose_);
            break;
        }
        case XKB_COMPOSE_CANCELLED:
            utf32 = 0;
            xkb_compose_state_reset(compose_);
            break;
        case XKB_COMPOSE_NOTHING: break;
        }
    }
    return x11KeyStroke(sym, n > 0 ? syms[0] : 0, utf32, scanOfKeycode(keycode), state, down);
}

}  // namespace os::detail
