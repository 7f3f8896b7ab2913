// ide/documentation/helplookup: help requests, the help file each one names, and where it is shown.
//
// A request comes from the help key, the help cursor, the Help menu, the help command or a method
// ($root.$catalog). It is one record: a context number, a library, an optional point and five
// texts. Showing it first settles its help file: the one given, else its library's (in design
// mode, or when a point was given), else outside design mode the program's own. A file with
// ".HLP" in its name goes to the platform's help engine with the context number; any other goes
// to the design environment's help viewer: the object registered under id 6, whose method named
// like notation id 245 gets the five texts. No file, or no viewer, shows nothing and reports
// nothing.
//
// A library's help setting (library record slot 37) reads "help name" or "help name;help key";
// the key is the library's line in the Help menu, and each library keeps the command its line got
// (libfile::helpMenuId). UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strings.h"
#include "os/window.h"

class libfile;
class notationparams;
class qcmdevent;

// The five texts of a request, in the order the viewer gets them.
enum : int { HLPfirstExtra = 0, HLPsecondExtra = 1, HLPfile = 2, HLPpage = 3, HLPkeyword = 4, HLPtextCount = 5 };

struct qhelprequest {
    int32_t context = 0;
    libfile* library = nullptr;
    bool hasPoint = false;
    os::Point point{};  // in the coordinates of the window being asked
    str255 texts[HLPtextCount];
};

// The help file of a library (null: path holds the help name): empty for an empty name.
void HLPlibraryHelpFile(libfile* library, strxxx& path);
// The part of the library's help setting after ";" (empty when none).
void HLPlibraryHelpKey(libfile* library, strxxx& out);
// Whether the path names a file of the help engine: ".HLP" in it, in capitals only.
bool HLPisWinHelpFile(const strxxx& path);

// What showing a request does.
enum : int { HLPshowsNothing = 0, HLPshowsEngine = 1, HLPshowsViewer = 2 };
// Settles the request's help file (and gives its page ".htm" for the viewer): how it would show.
int HLPprepare(qhelprequest& request);
void HLPshow(qhelprequest& request);
// Asks the window and then its parents for a topic (message 1045, code 5, the request): true
// always; the first window that answers true ends the walk.
bool HLPaskWindows(os::Win window, qhelprequest& request);
// The help command: in design mode, with the flag, for the library of the focused field's window
// (the current library when no field has the focus).
void HLPshowForCommand(bool useCurrentLibrary);

// The Help menu's lines: one per open library with a help key, sorted by key (each library's
// command reset to 0 on the way), and the command a library's line got.
std::vector<std::pair<std::string, void*>> HLPlibraryHelpList();
void HLPsetLibraryHelpCommand(void* library, int32_t command);
// A Help menu line was chosen: the help file of the library whose line it is, when that library
// has one; false when no library has the command.
bool HLPshowLibraryHelp(int32_t helpMenuId);

// ---- what the layers below ask for
// The help cursor clicked at a screen point over a window.
void HLPshowForPoint(os::Win win, os::Point screen);
// The help key: the focused field's window is asked first; false when no field has the focus.
bool HLPshowForFocus();
void HLPshowGeneral();
// A topic of a library's help (null: the program's own), as F1 on a menu line asks for it.
void HLPshowTopic(void* library, const std::string& topic);
// The open-help command: kinds 1 (topic) and 3 (contents) of a viewer file, any kind of an engine
// file (which this system has not): true when shown.
bool HLPopenFile(const strxxx& file, int32_t kind, const strxxx& text);
// Root method 245: up to five texts; 1 when the request named a file and was shown.
int HLPnotationRequest(notationparams& params);
// Application commands 29051 (the program's help) and the Help menu's library lines.
int HLPapplicationCommand(qcmdevent& command);
bool HLPisHelpCommand(int32_t command);
