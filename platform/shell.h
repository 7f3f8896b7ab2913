// platform/shell: the application shell's state. The shell takes the process from its start to
// the main loop and back (entry.h), prepares the platform (appinit.h), runs the loop
// (mainloop.h) and the frame window (frame.h), and keeps its settings per user (settings.h).
//
// This header holds what those parts share: the start-up record, the shell base of the root
// application object (appshell), the switches of the command line and the message box the shell
// shows its few messages in. The program is built for the newest platform the layer knows: the
// new-shell and version-5 flags are on, the pre-XP flag off, the platform letter "N".
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/message.h"
#include "os/objects.h"

class strxxx;
struct REStextModule;

// The four entry arguments: the program (its path stands for the instance), whether a previous
// instance is given, the command line and the show command (os::show). The version text's first
// digit names the settings' key.
struct APPstartupRecord {
    std::string programPath;
    bool previousInstance = false;
    std::string commandLine;  // OS text
    int showCommand = 1;
    std::string version = "0";
};

// The shell base of the root application object.
struct appshell {
    std::string programPath;  // the instance
    REStextModule* textModule = nullptr;
    os::Win frame = 0;
    bool menuBar = false;
    bool layersStarted = false;  // the drawing and window layers were started for the frame
    std::string commandLine;     // the copy made at initialisation
    bool busy = false;
    bool menuRestricted = false;  // the application-wide menu restriction (menu mode flag)
    bool waitCursorHold = false;
    std::string iniPath;
    int32_t frameIconNumber = 0;   // the program icon chosen through the notation (0: the program's own)
    os::Handle frameIcons[2] = {};  // the frame's small and large icons, from the window icon cache
};
appshell& APPshell();
// The frame window while it exists, else 0.
os::Win APPframeWindow();
const APPstartupRecord& APPstartup();
void APPsetStartupRecord(const APPstartupRecord& record);

// Version flags of the platform (fixed: see above) and the platform letter.
inline bool APPisNewShell() { return true; }
inline bool APPisVersion5() { return true; }
inline bool APPisPreXP() { return false; }
inline char APPplatformLetter() { return 'N'; }

// Switches of the command line, set by the platform initialisation.
struct APPswitches {
    bool serverMode = false;  // "/SVR": the frame is never shown
    bool embedded = false;    // "/X": inside a host window
    os::Win host = 0;
    bool popup = false;       // "/B"
    bool keepEdges = false;   // "/N"
    bool printOnly = false;   // "/PP"
    int printerTracking = 1;  // 0 ignore, 1 ask, 2 follow (server mode) a new default printer
};
APPswitches& APPswitchState();
bool APPserverMode();
// Whether the program runs inside a host window ("/X"), and its command line as the start-up
// record has it.
bool APPisEmbedded();
std::string APPcommandLine();

// The words of a command line (split at blanks, tabs and line feeds; a word in double quotes
// keeps its blanks) with their 0-based start. Switches are the words "/SVR", "/B", "/N", "/P",
// "/PP", "/PO" and "/W", and "/X" with the host's hexadecimal number in the word or as the next
// word, in any case; the word after "/W" is its folder. Other words that begin with "/" are
// absolute file names of this system, not switches.
struct APPword {
    size_t start = 0, end = 0;
    std::string text;
    bool isSwitch = false;  // a switch, or the argument of "/X" or "/W"
};
std::vector<APPword> APPcommandLineWords(const std::string& commandLine);
// The switch (upper case, without its argument) of a word, or empty.
std::string APPswitchOf(const APPword& word);
// Whether the command line holds "/SVR", for the steps before the initialisation.
bool APPcommandLineHasServerSwitch(const std::string& commandLine);

// Shows a message box through the box layer (SHELLboxes) when one is there and the program is no
// server, else through the platform's own box (WNDmessageBox, msgbox.h: logged in server mode, a
// window on the X11 display, a line on stderr on the headless display). Kinds and icons as
// SHELLboxes; true only for Yes. linesBroken: the text's lines are broken already, and a "//" in
// it is shown as it stands.
bool APPmessageBox(const strxxx& text, const strxxx& caption, int kind, int icon, bool linesBroken = false);
// The kernel's message box: the standard box without a caption.
bool APPcommandMessageBox(const strxxx& text, int kind, int icon);

// Settings read at initialisation through their numbered names.
struct APPflags {
    bool externalProcesses = false;  // text 22083
    bool refuseSessionEnd = false;   // text 22084
    bool skipDeviceCheck = false;    // text 22094
};
APPflags& APPflagState();

// The message numbers registered at initialisation.
uint32_t APPcloseMessage();       // "ZARVO_CLOSEMSG"
uint32_t APPfileNameOkMessage();  // "commdlg_FileNameOK"
void APPregisterMessages();
// The message a quit signal posts to the loop's thread ("ZARVO_QUITSIGNAL").
uint32_t APPquitSignalMessage();

// The frame's control message and its codes.
constexpr uint32_t APPcontrolMessage = 1424;
