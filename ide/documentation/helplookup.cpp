// Help requests and where they are shown: see helplookup.h.
#include "ide/documentation/helplookup.h"

#include <algorithm>

#include "calc/valueref.h"
#include "core/command.h"
#include "core/errnums.h"
#include "core/file.h"
#include "core/texts.h"
#include "exec/answers.h"
#include "fields/container.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medshared.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/designcalls.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "os/message.h"
#include "platform/corestartup.h"
#include "platform/help.h"
#include "platform/services.h"
#include "values/fldval.h"
#include "windows/windesignsel.h"

namespace {

// Mode 0 counts as design mode too. The answer decides whether a request may fall back on its
// library's help file or on the program's own.
bool inDesignMode()
{
    const int mode = BASErunMode();
    return mode == 0 || mode == BASEmodeDesign;
}

// Text longer than the target's capacity is cut at the end, so the target can be smaller than the
// source.
void setPlain(strxxx& out, const std::string& text)
{
    out.set(text.data(), int(std::min<size_t>(text.size(), size_t(out.capacity()))), STRtagInternal);
}

// The help setting split at its first ";".
std::pair<std::string, std::string> helpSetting(libfile* library)
{
    str255 setting;
    library->readSettingText(HLPsettingSlot, setting);
    const std::string text = MEDplain(setting);
    const size_t semi = text.find(';');
    // Without a ";" the whole setting is the name and the key is empty, which keeps the library
    // out of the Help menu list. Later semicolons stay in the key: "Guide;Help;More" gives "Guide"
    // and "Help;More".
    if (semi == std::string::npos)
        return {text, std::string()};
    return {text.substr(0, semi), text.substr(semi + 1)};
}

// Callers join a name directly to this text, so the text has to bring its own closing separator.
std::string helpFolder()
{
    str255 folder;
    RESloadStringConv(HLPtextHelpFolder, folder, STRtagInternal);
    return MEDplain(folder);
}

// A name under the program folder ("~" and "\" separating its folders).
std::string programRelative(const std::string& name)
{
    str255 path;
    setPlain(path, name);
    FILEprogramRelative(path);
    return MEDplain(path);
}

bool isFolderSeparator(char c) { return c == '\\' || c == '/'; }

// A viewer help name: a name with a folder part points into that folder, to a file named like
// its last part; a plain name lives in a folder of its own name under the help folder.
std::string viewerFile(const std::string& name)
{
    // A colon counts as a folder part as well, so "disk:Guide" becomes "disk:Guide\Guide.ohf".
    // Such names are not resolved against the program folder; plain names are.
    const bool hasFolder = name.find(':') != std::string::npos || name.find('\\') != std::string::npos ||
                           name.find('/') != std::string::npos;
    if (!hasFolder)
        return programRelative(helpFolder() + name + "\\" + name + ".ohf");
    std::string folder = name;
    // Closing separators are dropped from this copy alone, to find the last part: "docs\Guide\"
    // and "docs\Guide" both yield "Guide". The path below is built from the untouched name.
    while (!folder.empty() && isFolderSeparator(folder.back()))
        folder.pop_back();
    const size_t cut = folder.find_last_of("\\/:");
    const std::string last = cut == std::string::npos ? folder : folder.substr(cut + 1);
    // The separator the name itself uses, so that a path written for either system stays whole.
    const char separator = name.find('/') != std::string::npos && name.find('\\') == std::string::npos ? '/' : '\\';
    std::string path = name;
    // The name holds at least one separator or colon here, so back() has a character to read.
    // "docs/Guide" ends as "docs/Guide/Guide.ohf".
    if (!isFolderSeparator(path.back()))
        path += separator;
    return path + last + ".ohf";
}

// The viewer's method: the name of notation id 245.
void viewerMethodName(strxxx& out)
{
    str255 text;
    RESloadStringConv(HLPtextViewerMethod, text, STRtagInternal);
    std::string name = MEDplain(text);
    // Without a ":" find gives npos and substr keeps the whole text.
    name = name.substr(0, name.find(':'));
    setPlain(out, name);
}

void showInViewer(qhelprequest& request)
{
    void* viewer = BASEfindIdeObject(HLPviewerObject);
    if (!viewer)
        return;
    // The viewer's method gets its parameters in the order of the text enum, so reordering that
    // enum changes what the method receives. Both arrays must outlive the call, since the pointers
    // refer to the values beside them.
    fldvalbuf values[HLPtextCount];
    fldval* pointers[HLPtextCount];
    for (int i = 0; i < HLPtextCount; ++i) {
        values[i].setChar(request.texts[i], 0);
        pointers[i] = &values[i];
    }
    str255 method;
    viewerMethodName(method);
    fldvalbuf result;
    NOTcallTaskMethod(viewer, method, pointers, HLPtextCount, nullptr, result);
}

// Null when no field has the focus, when the field has no window, or when the window's library is
// no longer open; the open check comes before the pointer is used as a library.
libfile* libraryOfFocus()
{
    const auto& focus = PLATserviceTable().fields.focusField;
    fldbasic* field = focus ? focus() : nullptr;
    fldwindow* window = field ? FLDMODwindowOf(field) : nullptr;
    return window && APPlibIsOpen(window->library) ? static_cast<libfile*>(window->library) : nullptr;
}

}  // namespace

void HLPlibraryHelpFile(libfile* library, strxxx& path)
{
    // With a null library, path is input and output at once, so its name is copied out before
    // anything is written to it.
    const std::string name = library ? helpSetting(library).first : MEDplain(path);
    if (name.empty()) {
        path.set("", STRtagInternal);
        return;
    }
    // The match is case-sensitive: "GUIDE.HLP" is placed in the help folder as it stands, while
    // "guide.hlp" is treated as a viewer name and gives "guide.hlp\guide.hlp.ohf" there.
    if (name.find(".HLP") != std::string::npos) {
        setPlain(path, programRelative(helpFolder() + name));
        return;
    }
    setPlain(path, viewerFile(name));
}

void HLPlibraryHelpKey(libfile* library, strxxx& out)
{
    setPlain(out, library ? helpSetting(library).second : std::string());
}

bool HLPisWinHelpFile(const strxxx& path) { return MEDplain(path).find(".HLP") != std::string::npos; }

// Each source is tried only while the file is still empty, so the order of the tests is the order
// of precedence. In design mode a request with neither file nor library stays empty and shows
// nothing.
int HLPprepare(qhelprequest& request)
{
    strxxx& file = request.texts[HLPfile];
    const bool design = inDesignMode();
    if (file.isEmpty() && request.library && (design || request.hasPoint))
        HLPlibraryHelpFile(request.library, file);
    if (file.isEmpty() && !design)
        WNDhelpFileName(file, true);
    if (file.isEmpty())
        return HLPshowsNothing;
    if (HLPisWinHelpFile(file))
        return HLPshowsEngine;
    strxxx& page = request.texts[HLPpage];
    // An empty page stays empty, and ".htm" anywhere in the page is enough: "intro" becomes
    // "intro.htm", while "intro.html" and "intro.htm#top" stay as they are.
    if (!page.isEmpty() && MEDplain(page).find(".htm") == std::string::npos)
        page.concat(".htm", 4, STRtagInternal);
    return HLPshowsViewer;
}

void HLPshow(qhelprequest& request)
{
    switch (HLPprepare(request)) {
    case HLPshowsEngine: WNDhelpContext(request.texts[HLPfile], request.context); break;
    case HLPshowsViewer: showInViewer(request); break;
    default: break;
    }
}

bool HLPaskWindows(os::Win window, qhelprequest& request)
{
    for (os::Win w = window; w && os::winIsWindow(w);) {
        // The window gets the address of the caller's record, not a copy, so the record must stay
        // alive until the message returns.
        if (os::msgSend(w, HLPmsgRequest, HLPcodeTopic, reinterpret_cast<intptr_t>(&request)))
            break;
        os::Win parent = os::winParent(w);
        // The point has to follow the walk, because each window reads it in its own client
        // coordinates. For a child whose client area starts at (30,40) in its parent's, (5,6)
        // becomes (35,46).
        if (parent && request.hasPoint)
            request.point = os::winScreenToClient(parent, os::winClientToScreen(w, request.point));
        w = parent;
    }
    return true;
}

void HLPshowForCommand(bool useCurrentLibrary)
{
    qhelprequest request;
    // Otherwise the library stays null, and HLPprepare can settle on the program's own file only
    // outside design mode.
    if (inDesignMode() && useCurrentLibrary) {
        request.library = libraryOfFocus();
        if (!request.library)
            request.library = static_cast<libfile*>(EXECrunningLibraryOrCurrent());
    }
    HLPshow(request);
}

std::vector<std::pair<std::string, void*>> HLPlibraryHelpList()
{
    std::vector<std::pair<std::string, void*>> rows;
    libfile* library = nullptr;
    while (APPlibNext(library, false, nullptr)) {
        // Reset before the key is tested, so that a library which has lost its key doesn't keep an
        // old command that HLPshowLibraryHelp would still match.
        library->helpMenuId = 0;
        std::string key = helpSetting(library).second;
        if (!key.empty())
            rows.emplace_back(std::move(key), library);
    }
    // The stable sort leaves libraries with equal keys in the order APPlibNext gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        str255 left, right;
        setPlain(left, a.first);
        setPlain(right, b.first);
        return left.compare(right, true) < 0;
    });
    return rows;
}

void HLPsetLibraryHelpCommand(void* library, int32_t command)
{
    // A library may have closed since the list was built, so its pointer is checked before use.
    if (APPlibIsOpen(library))
        static_cast<libfile*>(library)->helpMenuId = command;
}

bool HLPshowLibraryHelp(int32_t helpMenuId)
{
    libfile* library = nullptr;
    while (APPlibNext(library, false, nullptr)) {
        // 0 marks a library without a menu line, so a request for 0 must not match one.
        if (helpMenuId == 0 || library->helpMenuId != helpMenuId)
            continue;
        qhelprequest request;
        HLPlibraryHelpFile(library, request.texts[HLPfile]);
        if (!request.texts[HLPfile].isEmpty())
            HLPshow(request);
        // The command was found, so the answer is true even when the library's setting names no
        // file.
        return true;
    }
    return false;
}

// ---- what the layers below ask for

void HLPshowForPoint(os::Win win, os::Point screen)
{
    qhelprequest request;
    // Besides making HLPaskWindows convert the point, this flag lets HLPprepare use a library's
    // help file outside design mode.
    request.hasPoint = true;
    request.point = os::winScreenToClient(win, screen);
    HLPaskWindows(win, request);
    HLPshow(request);
}

bool HLPshowForFocus()
{
    const auto& focus = PLATserviceTable().fields.focusField;
    fldbasic* field = focus ? focus() : nullptr;
    const auto& windowOf = PLATserviceTable().fields.windowOf;
    os::Win win = field && windowOf ? windowOf(field) : 0;
    if (!win)
        return false;
    qhelprequest request;
    // Set before the windows are asked, so it serves as the starting value in the record they
    // receive.
    request.library = libraryOfFocus();
    HLPaskWindows(win, request);
    HLPshow(request);
    return true;
}

void HLPshowGeneral() { HLPshowForCommand(true); }

void HLPshowTopic(void* library, const std::string& topic)
{
    qhelprequest request;
    request.library = static_cast<libfile*>(library);
    // The topic is tagged as text in the system's character set, unlike the internal texts
    // elsewhere in the request.
    request.texts[HLPpage].set(topic.c_str(), STRtagOs);
    HLPshow(request);
}

bool HLPopenFile(const strxxx& file, int32_t kind, const strxxx& text)
{
    if (HLPisWinHelpFile(file)) {
        switch (kind) {
        // The topic text is read as a number: "12abc" gives context 12, and text without leading
        // digits gives 0.
        case HLPkindTopic: return WNDhelpContext(file, int32_t(std::atol(MEDplain(text).c_str())));
        case HLPkindContents: return WNDhelpIndex(file);
        case HLPkindClose: WNDhelpQuit(file); return true;
        default: return false;
        }
    }
    if (file.isEmpty() || (kind != HLPkindTopic && kind != HLPkindContents))
        return false;
    qhelprequest request;
    request.texts[HLPfile] = file;
    if (kind == HLPkindTopic)
        request.texts[HLPpage] = text;
    // HLPshow reports nothing, so the outcome is settled here first: the viewer must exist before
    // true can be returned. HLPprepare keeps the file already given and completes the page name.
    if (HLPprepare(request) != HLPshowsViewer || !BASEfindIdeObject(HLPviewerObject))
        return false;
    showInViewer(request);
    return true;
}

int HLPnotationRequest(notationparams& params)
{
    qhelprequest request;
    const int given = std::min(params.count(), int(HLPtextCount));
    // Parameters count from 1 and texts from 0, so parameter 3 becomes the file. Parameters beyond
    // the fifth are ignored.
    for (int i = 0; i < given; ++i)
        NOTparamText(params, i + 1, request.texts[i]);
    if (request.texts[HLPfile].isEmpty()) {
        void* library = nullptr;
        int32_t number = 0;
        // With no file given, the library of the class the call was made from supplies one.
        NOTcallContext(params).getClass(library, number);
        if (APPlibIsOpen(library))
            HLPlibraryHelpFile(static_cast<libfile*>(library), request.texts[HLPfile]);
    }
    if (request.texts[HLPfile].isEmpty())
        return 0;
    HLPshow(request);
    return 1;
}

bool HLPisHelpCommand(int32_t command)
{
    return command == ACMDide29051 || (command >= ACMDlibraryHelpFirst && command <= ACMDlibraryHelpLast);
}

int HLPapplicationCommand(qcmdevent& command)
{
    // Tested first because HLPisHelpCommand accepts this command too, and the library lookup would
    // otherwise take it.
    if (command.command == ACMDide29051)
        HLPshowForCommand(true);
    else if (HLPisHelpCommand(command.command))
        HLPshowLibraryHelp(command.command);
    return 0;
}
