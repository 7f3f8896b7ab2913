// The application shell's shared state: see shell.h.
#include "platform/shell.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/eventlog.h"
#include "core/strings.h"
#include "core/textcatalog.h"
#include "core/texts.h"
#include "os/message.h"
#include "platform/msgbox.h"
#include "platform/services.h"
#include "os/window.h"

namespace {

// Keeps the shell's process-wide state in function-local statics, so each object is built on first
// use and its accessor returns the same instance every time. A command line is first cut into
// words and each word is then tested for a switch; the message box uses that path too, so that
// server mode is recognised from the raw text as well as from the switch state. The close and
// file-name numbers stay 0 until APPregisterMessages has run, while the quit signal's number
// registers itself when first asked for.
APPstartupRecord& record()
{
    static APPstartupRecord r;
    return r;
}

uint32_t closeMessage = 0, fileNameOk = 0;

}  // namespace

appshell& APPshell()
{
    static appshell s;
    return s;
}

os::Win APPframeWindow()
{
    // The stored handle may outlive its window, so it is tested on each call and a destroyed frame
    // reads as 0.
    os::Win f = APPshell().frame;
    return f && os::winIsWindow(f) ? f : 0;
}

const APPstartupRecord& APPstartup() { return record(); }
void APPsetStartupRecord(const APPstartupRecord& r) { record() = r; }

APPswitches& APPswitchState()
{
    static APPswitches s;
    return s;
}

bool APPserverMode() { return APPswitchState().serverMode; }

std::string APPswitchOf(const APPword& word)
{
    const std::string& t = word.text;
    if (t.size() < 2 || t[0] != '/')
        return {};
    std::string upper;
    for (char c : t)
        upper += char(std::toupper(uint8_t(c)));
    // The whole word must match: "/b" gives "/B", while "/Pictures" is no switch and stays a file
    // name.
    for (const char* plain : {"/SVR", "/B", "/N", "/P", "/PP", "/PO", "/W"})
        if (upper == plain)
            return upper;
    // "/x" and "/X1A2F" both give "/X"; "/Xray" stops at the R, which is no hexadecimal digit, and
    // stays a file name.
    if (upper.compare(0, 2, "/X") == 0) {
        for (size_t i = 2; i < upper.size(); ++i)
            if (!std::isxdigit(uint8_t(upper[i])))
                return {};
        return "/X";
    }
    return {};
}

std::vector<APPword> APPcommandLineWords(const std::string& line)
{
    std::vector<APPword> words;
    // Carries one word ahead what the previous switch still expects: 'W' a folder, 'X' a host
    // number, 0 nothing.
    char argumentDue = 0;
    for (size_t i = 0; i < line.size();) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n'))
            ++i;
        if (i >= line.size())
            break;
        APPword w;
        w.start = i;
        bool quoted = false;
        // Quotes only switch the splitting off and on and stay in the text. An unclosed quote runs
        // to the end of the line.
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\n'))) {
            if (line[i] == '"')
                quoted = !quoted;
            ++i;
        }
        w.end = i;
        w.text = line.substr(w.start, w.end - w.start);
        std::string sw = APPswitchOf(w);
        w.isSwitch = !sw.empty();
        if (argumentDue == 'W' || (argumentDue == 'X' && std::all_of(w.text.begin(), w.text.end(), [](char c) {
                                       return std::isxdigit(uint8_t(c)) != 0;
                                   })))
            w.isSwitch = true;  // the folder after "/W", the host's number after "/X"
        // Only a bare "/X" leaves its number to the next word; "/X1F" already carries it.
        argumentDue = sw == "/W" ? 'W' : sw == "/X" && w.text.size() == 2 ? 'X' : 0;
        words.push_back(std::move(w));
    }
    return words;
}

bool APPcommandLineHasServerSwitch(const std::string& commandLine)
{
    for (const APPword& w : APPcommandLineWords(commandLine))
        if (APPswitchOf(w) == "/SVR")
            return true;
    return false;
}

APPflags& APPflagState()
{
    static APPflags f;
    return f;
}

bool APPmessageBox(const strxxx& text, const strxxx& caption, int kind, int icon, bool linesBroken)
{
    const SHELLboxes& b = PLATserviceTable().boxes;
    bool server = APPserverMode() || APPcommandLineHasServerSwitch(APPstartup().commandLine);
    // The box layer may be absent. Only the fallback below honours linesBroken, and it reduces the
    // icon to 0 or 1.
    if (!server && b.messageBox)
        return b.messageBox(text, caption, kind, icon);
    return WNDmessageBox(kind, caption, 0, text, icon ? 1 : 0, 0, 0, linesBroken);
}

bool APPcommandMessageBox(const strxxx& text, int kind, int icon)
{
    return APPmessageBox(text, str15("", STRtagOs), kind, icon);
}

bool APPisEmbedded() { return APPswitchState().embedded; }

std::string APPcommandLine() { return APPstartup().commandLine; }

void APPregisterMessages()
{
    closeMessage = os::msgRegister("ZARVO_CLOSEMSG");
    fileNameOk = os::msgRegister("commdlg_FileNameOK");
}

uint32_t APPcloseMessage() { return closeMessage; }
uint32_t APPquitSignalMessage()
{
    static uint32_t id = os::msgRegister("ZARVO_QUITSIGNAL");
    return id;
}
uint32_t APPfileNameOkMessage() { return fileNameOk; }
