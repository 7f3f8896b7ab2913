// platform/displaysettings: the window icon cache and the default printer's line.
#include "platform/displaysettings.h"

#include <array>
#include <memory>

#include "os/bitmap.h"
#include "os/dc.h"
#include "os/display.h"
#include "os/message.h"
#include "core/services.h"
#include "core/textutils.h"
#include "os/printers.h"
#include "platform/framebar.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/services.h"
#include "platform/shell.h"

namespace {

// Keeps window icons in a fixed table of counted entries and remembers the default printer's line,
// so that a change of either the icons wanted or the printer can be handled cheaply. Windows
// borrow an icon and give it back; an icon nobody borrows stays in the table until its place is
// needed. The frame's two icons go through the same borrowing. The printer half builds text lines
// from the print system, and the refresh after a settings change compares the current line with
// the remembered one. Both states live in function-level statics shared by the whole program.
struct Entry {
    bool used = false;  // ever filled
    // Number of borrowers. At zero the icon is still kept and can be found again, but its place
    // may be reused.
    uint16_t count = 0;
    uint32_t key = 0;
    os::Handle icon = 0;
    // Compared by address as part of the lookup, so two libraries can use the same icon number for
    // different pictures.
    const void* owner = nullptr;
};

struct Icons {
    std::array<Entry, ICNcacheSize> entries;
};

Icons& icons()
{
    static Icons i;
    return i;
}

std::string& knownPrinter()
{
    static std::string line;
    return line;
}

// Copies a bitmap centred into a new one of the target size; white around it for a mask.
os::Handle centred(os::Handle from, int32_t width, int32_t height, bool mask)
{
    os::Handle to = os::createBitmap(width, height, mask ? 1 : 32);
    auto dst = os::Dc::memory();
    dst->selectObject(to);
    // The white surround marks the area outside a smaller picture as transparent in the icon.
    if (mask) {
        os::Handle white = os::createSolidBrush(os::rgb(255, 255, 255));
        dst->fillRect(os::Rect{0, 0, width, height}, white);
        os::deleteObject(white);
    }
    os::BitmapInfo info;
    if (from && os::bitmapInfo(from, info)) {
        auto src = os::Dc::memory();
        src->selectObject(from);
        // A 16-pixel picture in a 32-pixel target starts at 8. A larger picture gets a negative
        // start and loses its edges evenly.
        dst->bitBlt((width - info.width) / 2, (height - info.height) / 2, info.width, info.height, src.get(), 0, 0,
                    os::kSrcCopy);
    }
    // The context goes first so that the bitmap is no longer selected in it when the caller uses
    // it.
    dst.reset();
    return to;
}

os::Handle makeFor(int32_t number, bool large, const void* owner)
{
    const int32_t size = large ? os::sysMetric(os::sm::cxIcon) : os::sysMetric(os::sm::cxSmIcon);
    // Falls back to 32 or 16 pixels when the system gives no usable size.
    const int32_t side = size > 0 ? size : (large ? 32 : 16);
    os::Handle color = 0, mask = 0;
    const auto& pictures = PLATserviceTable().icons.windowIconPictures;
    void* library = const_cast<void*>(owner);
    // A number without pictures falls back to the default icon, unless it was the default already.
    // With no pictures at all both handles stay 0, and an icon is still made from bitmaps of the
    // full size.
    if (!pictures || !pictures(number, large, library, color, mask)) {
        if (pictures && number != ICNdefaultIcon)
            pictures(ICNdefaultIcon, large, library, color, mask);
    }
    os::Handle icon = ICNmakeIcon(color, mask, side, side);
    if (color)
        os::deleteObject(color);
    if (mask)
        os::deleteObject(mask);
    return icon;
}

}  // namespace

os::Handle ICNmakeIcon(os::Handle color, os::Handle mask, int32_t width, int32_t height)
{
    // Works on copies, so color and mask still belong to the caller, who deletes them.
    os::Handle c = centred(color, width, height, false), m = centred(mask, width, height, true);
    os::Handle icon = os::createIcon(c, m, os::Point{width / 2, height / 2}, false);
    os::deleteObject(c);
    os::deleteObject(m);
    return icon;
}

os::Handle ICNwindowIcon(int32_t iconNumber, const void* owner, bool large)
{
    Icons& s = icons();
    // The size is folded into the number, so the large and small forms of one icon occupy separate
    // entries.
    const uint32_t key = uint32_t(iconNumber) | (large ? ICNlargeBit : 0);
    for (Entry& e : s.entries)
        if (e.used && e.icon && e.key == key && e.owner == owner) {
            // Every answer counts as one borrowing and needs one ICNreleaseWindowIcon.
            e.count++;
            return e.icon;
        }
    // Made before a place is chosen, so a failure costs no kept icon.
    os::Handle icon = makeFor(iconNumber, large, owner);
    if (!icon)
        return 0;
    Entry* slot = nullptr;
    for (Entry& e : s.entries)
        if (!e.used) {
            slot = &e;
            break;
        }
    // Places never filled go first; only when there are none is an unborrowed icon replaced. This
    // keeps idle icons available as long as possible.
    if (!slot)
        for (Entry& e : s.entries)
            if (!e.count) {
                slot = &e;
                break;
            }
    if (!slot)
        return icon;  // every entry in use: answered, not kept
    if (slot->icon)
        os::deleteObject(slot->icon);
    *slot = Entry{true, 1, key, icon, owner};
    return icon;
}

void ICNreleaseWindowIcon(os::Handle icon)
{
    if (!icon)
        return;
    for (Entry& e : icons().entries)
        if (e.used && e.icon == icon) {
            // Only the count falls; the icon itself lives on for the next window that asks for it.
            if (e.count)
                e.count--;
            return;
        }
    os::deleteObject(icon);  // one that was never kept
}

void ICNclearWindowIcons()
{
    // Deletes icons whatever their count, so no window may still be using one.
    for (Entry& e : icons().entries) {
        if (e.icon)
            os::deleteObject(e.icon);
        e = Entry{};
    }
}

int ICNkeptWindowIcons()
{
    int n = 0;
    for (const Entry& e : icons().entries)
        n += e.icon != 0;
    return n;
}

bool ICNsetFrameIcons(appshell& shell, int32_t iconNumber)
{
    // The number is stored as given, even 0; the default is substituted only for the lookup.
    shell.frameIconNumber = iconNumber;
    const int32_t number = iconNumber ? iconNumber : ICNdefaultIcon;
    bool set = false;
    for (int large = 0; large < 2; large++) {
        // The frame's icons belong to no library: they come from the program's own icon files.
        os::Handle icon = ICNwindowIcon(number, nullptr, large != 0);
        if (!icon)
            continue;
        if (shell.frame)
            os::msgSend(shell.frame, os::msg::setIcon, uintptr_t(large), intptr_t(icon));
        // The old icon is released after the frame has the new one, so the frame never shows a
        // deleted icon. When both are the same, the count goes from 1 to 2 and back to 1. A size
        // whose icon could not be made keeps its old one.
        ICNreleaseWindowIcon(shell.frameIcons[large]);
        shell.frameIcons[large] = icon;
        set = true;
    }
    return set;
}

void ICNreleaseFrameIcons(appshell& shell)
{
    for (os::Handle& icon : shell.frameIcons) {
        ICNreleaseWindowIcon(icon);
        // Clearing the handle makes a second call harmless, since releasing 0 does nothing.
        icon = 0;
    }
}

namespace {

// The default printer's name and port; false when there is none.
bool defaultPrinterOf(std::string& name, std::string& port)
{
    name = os::printerDefault();
    if (name.empty())
        return false;
    os::PrinterInfo info;
    std::string why;
    // A printer whose details cannot be read still counts as the default, with an empty port.
    port = os::printerDetails(name, info, why) ? info.deviceUri : std::string();
    return true;
}

bool sameNoCase(const std::string& a, const char* b) { return STRsameNoCase(a, b); }

}  // namespace

std::string DSPdefaultPrinter()
{
    std::string name, port;
    return defaultPrinterOf(name, port) ? name + ",winspool," + port : std::string();
}

std::string DSPdefaultPrinterShort()
{
    std::string name, port;
    return defaultPrinterOf(name, port) ? name + "," + port : std::string();
}

std::string DSPprinterPorts(const std::string& name)
{
    // A name asks for one printer's driver and port; an empty name asks for the list of all
    // printers.
    if (!name.empty()) {
        os::PrinterInfo info;
        std::string why;
        return os::printerDetails(name, info, why) ? "winspool," + info.deviceUri + "," : std::string();
    }
    std::vector<os::PrinterInfo> printers;
    os::printerList(printers);
    std::string all;
    for (const os::PrinterInfo& p : printers) {
        all += p.name;
        all += '\0';
    }
    // Each name ends in a zero character and one more ends the list: printers A and B give five
    // characters, no printers give one. Callers must go by the string's size, as its text seems to
    // end at the first name.
    all += '\0';
    return all;
}

bool DSPsettingChanged(const std::string& section)
{
    // An empty section stands for any change and passes; otherwise only these three names do, in
    // any letter case.
    if (!section.empty() && !sameNoCase(section, "zarvo7printer") && !sameNoCase(section, "devices") &&
        !sameNoCase(section, "printerPorts"))
        return false;
    const auto& replace = PLATserviceTable().frame.replacePrintJob;
    if (!replace)
        return false;
    replace();
    return true;
}

void DSPrefresh(appshell& shell, bool init, uint32_t message, const std::function<bool()>& ask)
{
    // Fonts are read again on every call, the one at start-up included, because this comes before
    // the early return.
    GDIreadSystemFonts();
    if (message == os::msg::sysColorChange)
        GDIupdateColorTable();
    // The printer scheduler is asked only after a change of the settings, never while the
    // program starts: the first look only keeps the line it finds.
    if (init || (message != os::msg::sysColorChange && message != os::msg::settingChange))
        return;
    WNDsetStatusFont(str255(), 0, true);
    WNDwindowBar::the().measure();
    const SHELLframe& frame = PLATserviceTable().frame;
    SVCtell(message == os::msg::sysColorChange ? frame.systemColoursChanged : frame.settingsChanged);
    if (shell.frame)
        WNDrepaintFrameNonClient(shell.frame, false, false);
    // The new line is kept either way, so one change is asked about once.
    if (DSPfollowDefaultPrinter(DSPdefaultPrinter(), APPswitchState().printerTracking, ask))
        DSPsettingChanged(std::string());
}

bool DSPfollowDefaultPrinter(const std::string& current, int trackingMode, const std::function<bool()>& ask)
{
    std::string& known = knownPrinter();
    bool follow = false;
    // An empty known line means the first look, which never follows. After that, mode 2 follows a
    // changed line without asking, and any other mode except 0 follows only when ask exists and
    // says yes.
    if (trackingMode != 0 && !known.empty() && current != known)
        follow = trackingMode == 2 || (ask && ask());
    known = current;  // asked about once, whatever the answer
    return follow;
}

// Refers to the live line, so a caller who wants to compare before and after a refresh has to copy
// it.
const std::string& DSPknownDefaultPrinter() { return knownPrinter(); }
void DSPsetKnownDefaultPrinter(const std::string& line) { knownPrinter() = line; }
