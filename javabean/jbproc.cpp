// JavaBeansProc: the component procedure of the JavaBeans component.
//
// The program sends every message of the component protocol here. The component presents itself
// as several libraries: first "JavaBean" (the file itself), then one library per jar file of the
// catalogue, each asked for by the id of the one before. Messages about a field's bean find the
// bean window by the field's window; a window whose bean could not be made answers no property
// or method message. No C++ exception leaves the procedure: the host calls it as a C function.
#include <fstream>

#include "javabean/jbhost.h"
#include "javabean/jbjvm.h"
#include "javabean/jbnatives.h"
#include "javabean/jbnums.h"
#include "javabean/jbsupport.h"
#include "javabean/jbwindow.h"

namespace {

// Where the list of Java objects offered to the host is read, under the program folder.
const char* const objectsFile = "xcomp/javaobjs.txt";

// The list of a member table: id, text, type, flags, (unused), parameters.
void returnRows(EXTCompInfo* info, const std::vector<JBmemberRow>& rows, bool withParams)
{
    // Four columns serve properties; methods and events get two more. Column 5 is declared but
    // never filled, so that the parameter list lands in column 6.
    std::vector<int32_t> types = {JBtypeInteger, JBtypeChar, JBtypeInteger, JBtypeInteger};
    if (withParams)
        types.insert(types.end(), {JBtypeInteger, JBtypeList});
    EXTqlist list(types);
    for (const JBmemberRow& r : rows) {
        int32_t row = list.addRow();
        list.put(row, 1, r.id);
        list.put(row, 2, r.text);
        list.put(row, 3, r.type);
        list.put(row, 4, r.flags);
        if (!withParams)
            continue;
        // A fresh nested list is built for each member, and it is stored even when the member has
        // no parameters. Column 6 therefore holds a list in every row, possibly an empty one.
        EXTqlist params({JBtypeChar, JBtypeInteger, JBtypeInteger});
        for (const JBparamRow& p : r.params) {
            int32_t prow = params.addRow();
            params.put(prow, 1, p.name);
            params.put(prow, 2, p.type);
            params.put(prow, 3, p.flags);
        }
        list.put(row, 6, params);
    }
    ECOreturnList(info, list);
}

// The number decides where the list goes in the answer: the setup message passes ECOparamReturned,
// the library commands pass ECOparamNoNumber. Column 2 is 1 in every row.
void returnAddedLibraries(tBeanHost& host, EXTCompInfo* info, int number)
{
    EXTqlist list({JBtypeInteger, JBtypeInteger, JBtypeInteger});
    for (const JBaddedLibrary& a : host.addedLibraries()) {
        int32_t row = list.addRow();
        list.put(row, 1, a.id);
        list.put(row, 2, 1);
        list.put(row, 3, a.previous);
    }
    ECOreturnList(info, list, number);
}

// The host walks the libraries by handing back the id it got last. Id 0 gives the file itself,
// which becomes id 1; id 1 gives the first catalogue library; any other id gives the library after
// it. If the chain holds 4096 and then 4097, a call with 4096 answers 4097 and a call with 4097
// answers 0. The result is the library's bean count.
int32_t libraryInfo(tBeanHost* host, EXTCompInfo* info)
{
    if (info->libraryId == 0) {
        ECOreturnText(info, JBtext(JBtextFirstLibrary));
        info->libraryId = 1;
        return 1;
    }
    if (!host)
        return 0;
    // The catalogue is loaded only when the host asks past the first library, and not again while
    // the loaded flag stands.
    if (!host->loaded)
        host->loadCatalogue();
    tBeanLibrary* lib = host->firstLibrary;
    if (info->libraryId != 1) {
        // An id that is not in the chain leaves lib null, so the walk ends with 0 instead of
        // starting over.
        while (lib && lib->id != uint32_t(info->libraryId))
            lib = lib->next;
        lib = lib ? lib->next : nullptr;
    }
    if (!lib)
        return 0;
    // Jar path and name travel as one text with a zero character between them. The separator is
    // built as a string of length 1, because a plain "\0" literal would count as empty and add
    // nothing.
    ECOreturnText(info, lib->jarPath + std::string(1, '\0') + lib->name);
    info->libraryId = int32_t(lib->id);
    return int32_t(lib->beanCount);
}

// wParam is the bean's position in the library, counted from 1: position 3 takes two steps from
// the first bean. The answer is the same constant whether or not a bean was found, so the caller
// has to look at componentId, which stays 0 for an unknown library or a position out of range.
int32_t componentId(tBeanHost* host, EXTCompInfo* info, intptr_t wParam)
{
    tBeanLibrary* lib = nullptr;
    tBeanComponent* bean = nullptr;
    info->componentId = 0;
    // This lookup serves only to find the library; the bean it may deliver is overwritten by the
    // walk that follows.
    if (host && host->findBean(uint32_t(info->libraryId), 0, lib, bean, true)) {
        bean = lib->firstBean;
        for (intptr_t n = 1; bean && n < wParam; ++n)
            bean = bean->next;
        if (bean && wParam >= 1) {
            ECOreturnText(info, bean->name);
            info->componentId = int32_t(bean->id);
        }
    }
    return JBcompIdAnswer;
}

tBeanComponent* beanOf(tBeanHost* host, EXTCompInfo* info)
{
    tBeanLibrary* lib = nullptr;
    tBeanComponent* bean = nullptr;
    if (host && host->findBean(uint32_t(info->libraryId), uint32_t(info->componentId), lib, bean))
        return bean;
    return nullptr;
}

// Answers 1 even when the ids name no bean; in that case no list is returned. The last branch
// stands for events, since dispatch sends only the three member messages here.
int32_t memberList(tBeanHost* host, uint32_t message, EXTCompInfo* info)
{
    if (tBeanComponent* bean = beanOf(host, info)) {
        JBmemberContext ctx = host->memberContext();
        if (message == eECOmessGetProperties)
            returnRows(info, JBpropertyRows(*bean), false);
        else if (message == eECOmessGetMethods)
            returnRows(info, JBmethodRows(*bean, ctx), true);
        else
            returnRows(info, JBeventRows(*bean, ctx), true);
    }
    return 1;
}

int32_t icon(tBeanHost* host, EXTCompInfo* info)
{
    tBeanLibrary* lib = nullptr;
    tBeanComponent* bean = nullptr;
    if (!host || !host->findBean(uint32_t(info->libraryId), uint32_t(info->componentId), lib, bean))
        return 0;
    intptr_t bitmap = JBbeanIcon(*host, *lib, *bean);
    if (!bitmap)
        return 0;
    ECOreturnLong(info, int32_t(bitmap));
    return 1;
}

// False means that nothing was returned to the host, and dispatch then hands the message to the
// default window procedure.
bool defaultCode(tBeanHost* host, EXTCompInfo* info)
{
    tBeanComponent* bean = beanOf(host, info);
    std::vector<std::string> lines;
    if (!bean || !JBeventMethodText(*bean, host->memberContext(), lines))
        return false;
    EXTqlist list({JBtypeChar});
    for (const std::string& line : lines)
        list.put(list.addRow(), 1, line);
    ECOreturnList(info, list);
    return true;
}

// Lines end at any character below 14; a line that begins with "*" ends the list.
void javaObjects(tBeanHost* host, EXTCompInfo* info)
{
    EXTqlist list({JBtypeInteger, JBtypeChar, JBtypeInteger, JBtypeChar});
    // If the file cannot be opened, the text reads as empty and the host still gets a list, with
    // no rows.
    std::ifstream in(host ? host->programFolder() + objectsFile : std::string(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t id = 5;
    size_t at = 0;
    while (at < text.size()) {
        // The cast matters where char is signed: a byte of 128 or more would otherwise be negative
        // and count as a line end. Skipping whole runs means that CR LF pairs and blank lines make
        // no row and use up no id.
        while (at < text.size() && static_cast<unsigned char>(text[at]) < 14)
            ++at;
        if (at >= text.size() || text[at] == '*')
            break;
        size_t end = at;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 14)
            ++end;
        std::string line = text.substr(at, end - at);
        // A line is split at its first "=": "a.B=Label" puts "Label" in column 2 and "a.B" in
        // column 4. Without "=" the whole line goes to column 2 and column 4 is empty.
        size_t eq = line.find('=');
        int32_t row = list.addRow();
        list.put(row, 1, id++);
        list.put(row, 2, eq == std::string::npos ? line : line.substr(eq + 1));
        list.put(row, 3, 0);
        list.put(row, 4, eq == std::string::npos ? std::string() : line.substr(0, eq));
        at = end;
    }
    ECOreturnList(info, list);
}

// A missing parameter and one without a value both read as empty text, so callers need to test
// only for that.
std::string paramText(EXTCompInfo* info, int n)
{
    EXTParamInfo* p = ECOfindParamNum(info, n);
    return p && p->value ? EXTfldval(p->value).getChar(JBpathListSize) : std::string();
}

// Unlike the other commands, this one answers through its own second parameter: the folders are
// added as rows to the list the caller passed, which is then set back into the value. If the value
// gives no list, nothing is written to it.
void getPaths(tBeanHost& host, EXTCompInfo* info)
{
    EXTParamInfo* p = ECOfindParamNum(info, 2);
    if (!p)
        return;
    EXTfldval value(p->value);
    EXTqlist list(std::vector<int32_t>{});
    if (p->value && value.getList(list.handle())) {
        for (const std::string& folder : host.paths())
            list.put(list.addRow(), 1, folder);
        value.setList(list.heldList());
    }
    p->flags |= ECOparamChanged;
}

// Gives two answers: the added libraries as a list, only when the Java machine runs, and the bean
// count in either case. The count of found beans is reset first so that it covers this search
// alone.
void enumBeansCommand(tBeanHost& host, EXTCompInfo* info)
{
    uint32_t cursor = ECOsetCursorType(JBcursorWait);
    if (host.startJavaVM()) {
        host.beansFound = 0;
        host.enumerateBeans();
        returnAddedLibraries(host, info, ECOparamNoNumber);
    }
    ECOreturnLong(info, host.beanCount(false));
    ECOsetCursorType(cursor);
}

void libraryCommand(tBeanHost* host, EXTCompInfo* info)
{
    if (!host)
        return;
    // The name is matched without regard to case: "getPaths" becomes "GETPATHS", equals text 10000
    // and gives command 0. The order of JBcommand must therefore follow the order of the texts.
    const std::string command = JBupper(paramText(info, 1));
    int which = -1;
    for (int i = 0; i < JBcmdCount && which < 0; ++i)
        if (!command.empty() && command == JBtext(JBtextFirstCommand + i))
            which = i;
    const std::string folder = paramText(info, 2);
    // An empty folder, or one containing ";", gets no answer at all, whereas a folder that addPath
    // or removePath turns down gets 0.
    const bool usableFolder = !folder.empty() && folder.find(';') == std::string::npos;
    switch (which) {
    case JBcmdGetPaths: getPaths(*host, info); break;
    case JBcmdAddPath:
        if (usableFolder)
            ECOreturnLong(info, host->addPath(folder) ? 1 : 0);
        break;
    case JBcmdDeletePath:
        if (usableFolder)
            ECOreturnLong(info, host->removePath(folder) ? 1 : 0);
        break;
    case JBcmdEnumBeans: enumBeansCommand(*host, info); break;
    case JBcmdStartVm: ECOreturnLong(info, host->startJavaVM() ? 1 : 0); break;
    // No dialog is opened here; the command only reports the added libraries.
    case JBcmdSetupDialog: returnAddedLibraries(*host, info, ECOparamNoNumber); break;
    case JBcmdRequestPath: {
        // The host's chooser picks a file: its folder is the folder meant.
        const std::string chosen = ECOchooseFile();
        if (!chosen.empty())
            ECOreturnText(info, JBjarFolder(chosen));
        break;
    }
    default: break;  // unknown commands give nothing
    }
}

// The bean window of a field's window, and whether it works.
tBeanWindow* objOf(tBeanHost* host, intptr_t window) { return host ? host->windowOf(window) : nullptr; }
// A window whose bean failed still exists and is found by objOf. Messages that need a working bean
// test this; moving, painting, saving and removal test only for the window.
bool ok(const tBeanWindow* w) { return w && w->errorText == 0; }

// Both the destroy message and the destruct message come here. Whichever arrives second finds no
// window and does nothing.
void removeWindow(tBeanHost* host, intptr_t window)
{
    if (tBeanWindow* w = objOf(host, window)) {
        host->unlinkWindow(w);  // from here on no Java thread finds it
        JBdestroyWindow(*host, w);
    }
}

// lParam carries the address of the event's record, which must stay valid until this returns. The
// event id travels in the record's hostLibrary pointer field as a plain integer, not as an
// address, so it is cast back and never followed.
int32_t deliverEvent(intptr_t window, intptr_t wParam, intptr_t lParam)
{
    if (wParam != 1 || !lParam)
        return 0;
    auto* record = reinterpret_cast<EXTCompInfo*>(lParam);
    const auto eventId = int32_t(reinterpret_cast<intptr_t>(record->hostLibrary));
    return ECOdeliverEvent(window, record, eventId, 1) ? 1 : 0;
}

// Also runs for calls without info, because dispatch comes here before its null test; info may
// only be passed on. Apart from event delivery and the painted error text, every message goes on
// to the default procedure after its own handling.
int32_t windowMessage(tBeanHost* host, intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                      EXTCompInfo* info)
{
    tBeanWindow* obj = objOf(host, window);
    switch (message) {
    // obj points to a destroyed window after this, so nothing further down may use it.
    case JBwmDestroy: removeWindow(host, window); break;
    case JBwmMove:
    case JBwmSize:
    case JBwmPosChanged:
        if (obj)
            JBresize(*host, *obj, message);
        break;
    case JBwmEnable:
    case JBwmDisable:
        if (ok(obj))
            JBsetEnabled(*host, *obj, message == JBwmEnable);
        break;
    case JBwmRunEnable:
        // Only the low byte of wParam counts: 0x100 disables, 0x101 enables. In design mode the
        // message changes nothing.
        if (ok(obj) && !obj->design)
            JBsetEnabled(*host, *obj, (wParam & 0xFF) != 0);
        break;
    case JBwmPaint:
        // In design mode a bean that could not be made says why; in run mode the field stays empty.
        if (obj && obj->errorText && obj->design) {
            ECOpaintText(window, JBtext(obj->errorText), JBerrorPoints, JBerrorColour);
            return 1;
        }
        break;
    case JBwmDeliverEvent: return deliverEvent(window, wParam, lParam);
    default: break;
    }
    return WNDdefWindowProc(window, message, wParam, lParam, info);
}

int32_t fieldMessage(tBeanHost* host, intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                     EXTCompInfo* info)
{
    tBeanWindow* obj = objOf(host, window);
    switch (message) {
    case eECOmessSetProperty:
    case eECOmessCanAssign:
    case eECOmessGetProperty:
    case eECOmessGetPropertyValues: return ok(obj) ? JBpropertyMessage(*host, *obj, message, info) : 0;
    case eECOmessMethodCall: return ok(obj) ? JBcallMethod(*host, *obj, info) : 0;
    case eECOmessConstruct: return host ? JBconstruct(*host, window, info) : 0;
    case eECOmessDestruct:
        removeWindow(host, window);
        WNDdefWindowProc(window, message, wParam, lParam, info);
        return 0;
    case eECOmessSaveRestore:
        // wParam 2 saves and any other value loads. The test is for the window, not for a working
        // bean, so a field whose bean failed takes part as well.
        if (obj && wParam == 2)
            JBsaveState(*host, *obj, info);
        else if (obj)
            JBloadState(*obj, info);
        return 1;
    case eECOmessLoadingProperties:
        // The bean is created here only if the window holds a state and wParam is not 0; otherwise
        // the message just passes through.
        if (obj && wParam && obj->heldState)
            obj->createBean(*host, false);
        WNDdefWindowProc(window, message, wParam, lParam, info);
        return 0;
    case eECOmessRefreshMethodFlags:
        return ok(obj) ? JBmethodFlags(*obj->bean, uint32_t(lParam), host->memberContext()) : 0;
    default: return WNDdefWindowProc(window, message, wParam, lParam, info);
    }
}

int32_t dispatch(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info)
{
    tBeanHost* host = JBhost();
    // Window messages lie below 0x10000 and component messages from there up, so this split must
    // come before the null test on info.
    if (message < 0x10000)
        return windowMessage(host, window, message, wParam, lParam, info);
    if (!info)
        return message == eECOmessGetVersion ? JBversion : 0;
    switch (message) {
    case eECOmessGetLibInfo: return libraryInfo(host, info);
    case eECOmessGetCompId: return componentId(host, info, wParam);
    case eECOmessGetConstPrefix: ECOreturnText(info, "kJAVA"); return 1;
    case eECOmessGetProperties:
    case eECOmessGetEvents:
    case eECOmessGetMethods: return memberList(host, message, info);
    case eECOmessConnect:
        // Without memory for the host object the library still connects, and finds nothing.
        try {
            // A repeated connect keeps the existing host object, along with its windows and
            // catalogue.
            if (!host)
                JBsetHost(new tBeanHost);
        } catch (...) {
        }
        return JBconnectFlags;
    case eECOmessDisconnect: {
        // Once the host object is out of reach no Java thread finds it, or a window of it.
        {
            std::lock_guard<std::recursive_mutex> windows(JBwindowLock());
            JBsetHost(nullptr);
        }
        // Deleted after the lock is released, through the local pointer read at the start of
        // dispatch. Without a host object this does nothing, and the wrappers Java still holds are
        // freed all the same.
        delete host;
        JBreleaseJavaObjects();
        return 1;
    }
    case eECOmessGetIcon: return icon(host, info);
    case eECOmessSetTraceMode: return 1;
    case eECOmessSetup:
        if (host)
            returnAddedLibraries(*host, info, ECOparamReturned);
        return 1;
    case eECOmessGetLibraryBitmap: return int32_t(ECOloadBitmap(JBbitmapLibrary));
    case eECOmessGetPropTabName: ECOreturnText(info, JBtext(JBtextPropTab)); return 1;
    case eECOmessGetDefaultCode:
        return defaultCode(host, info) ? 1 : WNDdefWindowProc(window, message, wParam, lParam, info);
    case eECOmessGetVersion: return JBversion;
    case eECOmessLibraryCommand: libraryCommand(host, info); return 1;
    case eECOmessGetObjects: javaObjects(host, info); return 1;
    default: return fieldMessage(host, window, message, wParam, lParam, info);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t JavaBeansProc(intptr_t window, uint32_t message,
                                                                        intptr_t wParam, intptr_t lParam,
                                                                        EXTCompInfo* info)
{
    try {
        // Runs before dispatch because the handlers answer through the host's callbacks.
        ECOsetupCallbacks(window, info);
        return dispatch(window, message, wParam, lParam, info);
    } catch (...) {
        // A failure anywhere below looks to the host like a message that was not answered;
        // whatever was already written to info stays there.
        return 0;
    }
}
