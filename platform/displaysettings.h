// platform/displaysettings: the window icon cache and the following of the default printer.
//
// Window icons are kept in 16 entries by icon number (bit 29 set for the large form) and owner,
// each with a use count: asking again for one in use answers the same icon. An entry whose
// count fell to 0 is reused (its icon destroyed); when all 16 are in use an icon is answered
// without being kept, and releasing it destroys it.
//
// The default printer: when the system's default printer line changes, tracking mode 0 ignores
// it, 1 asks the user (text 235) and 2 takes it without asking; either way the new line is kept,
// so one change is asked about once. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "os/objects.h"

inline constexpr int ICNcacheSize = 16;
inline constexpr int32_t ICNdefaultIcon = 2000;
inline constexpr uint32_t ICNlargeBit = 0x20000000;

// The icon of a number for an owner (small or large); 0 when none can be made.
os::Handle ICNwindowIcon(int32_t iconNumber, const void* owner, bool large);
void ICNreleaseWindowIcon(os::Handle icon);
// Destroys every kept icon (at exit, and between tests).
void ICNclearWindowIcons();
int ICNkeptWindowIcons();
// The system icon of a colour bitmap and a mask, the image centred in width x height.
os::Handle ICNmakeIcon(os::Handle color, os::Handle mask, int32_t width, int32_t height);
// The pictures come from the icon layer (GDIiconServices::windowIconPictures), looked up in the
// owner's library when the owner is one; an icon it does not hold takes the default icon's, and
// without the icon layer every icon is a blank one.
// The program icon (0: the program's own, which is the default icon here): its small and large
// icons from the cache become the frame window's, each replacing and releasing the one set
// before. True when an icon was set.
struct appshell;
bool ICNsetFrameIcons(appshell& shell, int32_t iconNumber);
// Gives back the frame's icons (at exit).
void ICNreleaseFrameIcons(appshell& shell);

// The system's default printer line: "name,winspool,port" (the port is the printer's device
// address), or in the short form "name,port"; empty when the machine has no printer.
std::string DSPdefaultPrinter();
std::string DSPdefaultPrinterShort();
// The printers' ports in the form of the profile section "PrinterPorts": for a printer's name
// "winspool," and its port followed by ","; without a name every printer's name, each ending in a
// zero byte, and one more zero byte at the end. Empty for a printer that is not there.
std::string DSPprinterPorts(const std::string& name);
// A change of the named settings section (empty: not said): a printer section ("zarvo7printer",
// "devices", "printerPorts", without regard to case) or none replaces the print job with one for
// the default printer; true when it did.
bool DSPsettingChanged(const std::string& section);
// Reads the display measures again (the system fonts and colours); after a colour change or a
// setting change (the message's number) also the status font, the window bar's height and the
// system-coloured fields, and follows a new default printer as the shell's tracking mode says
// (ask: the question of text 235, true for yes). The printers are not asked at start-up (init):
// the first setting change keeps the line it finds.
void DSPrefresh(appshell& shell, bool init, uint32_t message, const std::function<bool()>& ask = {});
// After a change of the system's settings: the current default printer line compared with the
// one kept; answers whether the program is to use the new printer. ask puts the question of
// text 235 (true: yes).
bool DSPfollowDefaultPrinter(const std::string& current, int trackingMode, const std::function<bool()>& ask);
// The line kept since the last look (empty before the first).
const std::string& DSPknownDefaultPrinter();
void DSPsetKnownDefaultPrinter(const std::string& line);
