// plugin/redirect: sending the browser to another page (control request 106) and restarting it
// (control request 109). Both depend on the browser: it is told apart by the name of its program,
// the Java side of the page carries out a redirection where there is one, and otherwise a new
// browser process opens the page.
//
// What the web client asks for is not trusted to start programs: a new browser gets only an
// http or https address, as one argument; a restart runs only the restart helper that lies next
// to the plug-in, with arguments (never a command line), and only after the user agreed.
#pragma once

#include <string>
#include <vector>

#include "plugin/plugin.h"

enum eBrowserKind : int {
    PLGbrowserExplorer = 1,
    PLGbrowserNetscape = 2,
    PLGbrowserMozilla = 4,
    PLGbrowserOpera = 5,
};

inline constexpr char PLGrestartHelper[] = "zarvorestart";
inline constexpr char PLGlocationScript[] = "javascript:parent.document.location;";
inline constexpr char PLGlocationScriptOpera[] = "javascript:location.href;";

// The restart record the web client hands over.
struct tRestartRequest {
    std::uint16_t count = 0;  // at most 10
    const klpw::qchar* arguments[10] = {};
    const klpw::qchar* program = nullptr;   // the web client's restart program (not run, see above)
    const char16_t* location = nullptr;     // the page location, filled by the plug-in
};

// The three texts of a redirection; a null pointer counts as an empty text.
struct tRedirectRequest {
    const klpw::qchar* url = nullptr;
    const klpw::qchar* frame = nullptr;
    const klpw::qchar* properties = nullptr;
};

eBrowserKind PLGbrowserKindOf(const std::string& programPath);
// The kind of the browser this process runs.
eBrowserKind PLGbrowserKind();
// The redirect address: a path beginning with "/" goes after the web server address (with
// "http://" put before one without a scheme); anything else stays as it is.
std::string PLGredirectAddress(const std::string& url, const char* webServerUrl);
void PLGredirect(tPluginClient& client, const tRedirectRequest& request);
void PLGstartRestart(tPluginClient& client, const tRestartRequest& request);
// The page-location stream has ended: the restart goes on with what it brought.
void PLGpageLocationDone(tPluginClient& client);
// The restart helper's arguments: the helper, the browser's program, the web client's arguments,
// then "-u" and the location when there is one.
std::vector<std::string> PLGrestartArguments(const std::string& helper, const std::string& browserProgram,
                                             const std::vector<std::u32string>& arguments,
                                             const std::string& location);
// Runs the restart helper with the record's arguments and page location, then closes the
// browser's windows (whether or not the helper started).
void PLGrunRestartProgram(const tRestartRecord& record);
void PLGcloseBrowserWindows();

// Starting programs (tests put a recorder here): answers whether the program started.
using PLGstartProgram = bool (*)(const std::vector<std::string>& argv);
void PLGsetProgramStarter(PLGstartProgram starter);
// The browser's program as the plug-in sees it (tests name another; empty: this process's own).
void PLGsetBrowserProgram(const std::string& path);
