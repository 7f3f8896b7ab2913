// plugin/host/browser: the browser's part of the host program. It reads the page a URL names,
// finds the plug-in object on it (an embed tag of the plug-in's type, its attributes the
// parameters), loads the plug-in library through the browser plug-in interface, gives it a window
// and answers its calls: memory, URL requests, and the window operations over the program's own
// window system. Keys go through the plug-in's keyboard hook before their window sees them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "os/browserplugin.h"
#include "os/message.h"

namespace webhost {

// The plug-in object of a page: its type, its size and its parameters in page order.
struct pageObject {
    std::string type;
    std::int32_t width = 0, height = 0;
    std::vector<std::pair<std::string, std::string>> params;
};

// The first embed tag of the page text; false when it has none.
bool HOSTfindObject(const std::string& page, pageObject& out);
// The text a URL names: a file (file: URL or a path) or an http: page fetched with one GET.
// False with why when it cannot be read.
bool HOSTreadUrl(const std::string& url, std::string& text, std::string& why);

// The browser's tables, filled with the host's services.
const os::BPbrowserFuncs& HOSTbrowserFuncs();
// Runs the keyboard hook the plug-in set over a key message; true when it took the key.
bool HOSTofferKey(const os::Msg& m);
// The URL requests the plug-in made (getURL), for the host to report.
const std::vector<std::string>& HOSTrequestedUrls();

}  // namespace webhost
