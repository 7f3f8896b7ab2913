// Testing a remote form class in a web browser: the page written for it from the template.
#include "windows/testpage.h"

#include <fstream>
#include <iterator>

#include "core/config.h"
#include "core/file.h"
#include "core/shellopen.h"
#include "core/strings.h"
#include "core/texts.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "platform/msgbox.h"
#include "values/fldval.h"
#include "windows/services.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

const char* const titleStart = "<title>";
const char* const titleEnd = "</title>";
const char* const blockStart = "// $$Start";
const char* const blockEnd = "// $$End";
const char* const lineBreak = "\r\n";

// The settings of a test: the server's port or service, its connection slots, and the switch that
// stops the plug-in question.
constexpr int serverGroup = 0, serverPort = 1017, serverSlots = 1018, defaultSlots = 20;
constexpr int questionGroup = 36, questionOff = 1001;
// The program that opens a test page (empty: the desktop's opener).
constexpr int openerGroup = 506, openerSetting = 1;
// The in-program test request of a remote form class (main record column 58).
constexpr int pluginTestColumn = 58;

// Set once this program started a server for testing (or found it could not open its log).
bool testServerStarted = false;

std::string plain(strxxx& s) { return std::string(s.cstring(STRtagInternal), size_t(s.length())); }

std::string text(int number)
{
    str255 s;
    RESloadString(number, s);
    return plain(s);
}

void show(int number, const std::string& after = {})
{
    str255 none;
    const std::string message = text(number) + after;
    WNDmessageBox(WNDboxOk, none, 0, str255(message.c_str(), STRtagInternal), 0, 0, 0);
}

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool exists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

std::string programFolder()
{
    str255 folder;
    if (!FILEprogramFolder(folder))
        return {};
    std::string f(folder.cstring(STRtagOs), size_t(folder.length()));
    if (!f.empty() && f.back() != '/')
        f += '/';
    return f;
}

}  // namespace

bool WINSTwriteTestPage(const WINtestPageValues& v, std::string& page)
{
    const size_t t1 = page.find(titleStart);
    const size_t t2 = page.find(titleEnd);
    if (t1 != std::string::npos && t2 != std::string::npos && t2 >= t1 + std::char_traits<char>::length(titleStart)) {
        const size_t from = t1 + std::char_traits<char>::length(titleStart);
        page.replace(from, t2 - from, v.titlePrefix + v.className);
    }
    const size_t b1 = page.find(blockStart);
    const size_t b2 = page.find(blockEnd);
    const size_t from = b1 == std::string::npos ? b1 : b1 + std::char_traits<char>::length(blockStart);
    if (b1 == std::string::npos || b2 == std::string::npos || b2 < from)
        return false;
    std::string block = lineBreak;
    auto line = [&](const char* name, const std::string& value) {
        block += std::string(name) + "=\"" + value + "\"" + lineBreak;
    };
    block += std::string("zunicodeserver=\"no\"") + lineBreak;
    line("zwidth", std::to_string(v.width));
    line("zheight", std::to_string(v.height));
    line("zserver", v.server);
    line("zlibrary", v.library);
    line("zclass", v.className);
    page.replace(from, b2 - from, block);
    return true;
}

std::string WINSTtestPageName(const std::string& className)
{
    std::string name = className;
    for (char& c : name)
        if (c == ' ' || c == '\\' || c == ':' || c == '/')
            c = '_';
    return name + ".htm";
}

WINtestPageFiles WINSTtestPageFiles(const std::string& pageFolder, const std::string& className,
                                    const std::string& givenPage)
{
    WINtestPageFiles f;
    f.templateFile = pageFolder + text(WINtextTestTemplate);
    f.output = pageFolder + WINSTtestPageName(className);
    const std::string page = givenPage.empty() ? f.output : givenPage;
    // A page written before is read and written again in place.
    if (exists(page))
        f.source = f.output = page;
    else
        f.source = f.templateFile;
    return f;
}

int WINSTusePluginTest(const CLASSREF& cls)
{
    int error = 0;
    wrfmt format(cls.library, cls.number, false, &error);
    const int32_t asked = error ? 0 : format.mainLong(pluginTestColumn);
    if (asked == 0)
        return 0;
    // The plug-in component that would host the form is not there: the browser it is, unless
    // the question is wanted and answered with Cancel.
    int32_t off = 0;
    CFGget(questionGroup, questionOff, off, 0);
    if (off)
        return 0;
    str255 none;
    WNDmessageBox(WNDboxYesNo, none, WINtextTestNoPlugin, none, 0, 0, 1);
    return WNDmessageBoxCancelled() ? -1 : 0;
}

bool WINSTensureServer()
{
    const WINservices& s = WINserviceTable();
    str255 port, none;
    CFGgetText(serverGroup, serverPort, port, none);
    port.trim(true, true);
    if (!port.isEmpty()) {
        if (!testServerStarted && s.autoStartServer)
            s.autoStartServer();
        return true;
    }
    if (s.serverAddress && !s.serverAddress().empty())
        return true;
    if (testServerStarted)
        return true;
    int32_t slots = defaultSlots;
    CFGget(serverGroup, serverSlots, slots, defaultSlots);
    // Any free port of the loopback address: the test is for this machine only.
    if (!s.startTestServer || s.startTestServer(slots) != 0) {
        show(WINtextTestNoServer);
        return false;
    }
    testServerStarted = true;
    return true;
}

int WINSTtestRemoteForm(const CLASSREF& cls, const std::string& pagePath, bool, int mode)
{
    if (!CLASSREF::exists(cls))
        return 0;
    // The class's design task must be a remote task class.
    fldvalbuf taskName;
    cls.library->readClassColumn(cls.number, LIBcolTaskClass, taskName);
    str255 name;
    taskName.getChar(name);
    CLASSREF task;
    int kind = 0;
    if (name.isEmpty() || !CLASSREF::findByName(task, name, cls.library, false, &kind) || kind != LIBkindRemoteTask) {
        show(WINtextTestNoRemoteTask);
        return 0;
    }
    if (mode == -2)
        mode = WINSTusePluginTest(cls);
    if (mode == -1)
        return -1;
    // Testing in the program needs the plug-in component, which is not there.
    if (mode == 1)
        return 0;
    str255 className;
    cls.library->getClassName(cls.number, className);
    const std::string classText = plain(className);
    const std::string folder = programFolder() + text(WINtextTestPageFolder);
    const WINtestPageFiles files = WINSTtestPageFiles(folder, classText, pagePath);
    if (!exists(files.source)) {
        show(WINtextTestNoTemplate, files.templateFile);
        return 0;
    }
    if (!WINSTensureServer())
        return 0;
    std::string page;
    if (!readFile(files.source, page) || page.empty())
        return 0;
    int error = 0;
    wrfmt format(cls.library, cls.number, false, &error);
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    if (!error)
        format.getWindowRect(left, right, top, bottom);
    str255 libraryPath;
    cls.library->getFileName(libraryPath);
    WINtestPageValues values;
    values.titlePrefix = text(WINtextTestTitle);
    // The class's width and height as its properties give them (its rectangle runs to one past its
    // right and bottom edges).
    values.width = right - left;
    values.height = bottom - top;
    values.server = WINserviceTable().serverAddress ? WINserviceTable().serverAddress() : std::string{};
    values.library = std::string(libraryPath.cstring(STRtagOs), size_t(libraryPath.length()));
    values.className = classText;
    if (!WINSTwriteTestPage(values, page))
        return 0;
    // Written whole into a new file beside the old one, which it then replaces.
    const std::string written = files.output + ".new";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out.write(page.data(), std::streamsize(page.size()));
        if (!out.flush()) {
            std::remove(written.c_str());
            return 0;
        }
    }
    if (std::rename(written.c_str(), files.output.c_str()) != 0) {
        std::remove(written.c_str());
        return 0;
    }
    // The page opens with the program the user set, or the desktop's opener; the page is written
    // whichever way that goes.
    str255 opener;
    CFGgetText(openerGroup, openerSetting, opener, str255());
    opener.trim(true, true);
    SHELLopenFile(std::string(opener.cstring(STRtagOs), size_t(opener.length())), files.output);
    return 1;
}
