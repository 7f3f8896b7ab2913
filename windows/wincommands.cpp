// The window commands of the method language: opening, closing and testing window instances.
#include "windows/wincommands.h"

#include <string>

#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "library/libfile.h"
#include "library/services.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/winst.h"
#include "windows/winnums.h"

namespace {

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

appinst* runningTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string{} : s.substr(a, b - a + 1);
}

// The place of the last "/" that is not part of a "//" (npos: none).
size_t lastSingleSlash(const std::string& s)
{
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != '/')
            continue;
        bool doubled = (i > 0 && s[i - 1] == '/') || (i + 1 < s.size() && s[i + 1] == '/');
        if (!doubled)
            return i;
        while (i > 0 && s[i - 1] == '/')
            --i;
    }
    return std::string::npos;
}

// A window class of the context's library (or a library named before the separator).
int findWindowClass(const RECREF& ctx, const std::string& name, CLASSREF& out)
{
    str255 text;
    text.set(name.data(), int(name.size()), STRtagInternal);
    int kind = 0;
    if (!CLASSREF::findByName(out, text, static_cast<tqappfile*>(ctx.owner), false, &kind) ||
        (kind != WRclassWindow && kind != WRclassRemote))
        return WINcmdErrNoWindowClass;
    return 0;
}

// The window a command names: an open instance of the name, else the instance named like the
// window class of that name.
fldwininst* windowNamed(const RECREF& ctx, const std::string& name)
{
    str255 text;
    text.set(name.data(), int(name.size()), STRtagInternal);
    if (fldwininst* w = WINSTfindByName(text))
        return w;
    CLASSREF cls;
    if (findWindowClass(ctx, name, cls) == 0) {
        str255 className;
        cls.library->getClassName(cls.number, className);
        return WINSTfindByName(className);
    }
    return nullptr;
}

std::string textOf(strxxx& s) { return std::string(s.cstring(STRtagInternal), size_t(s.length())); }

int openWindow(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return WINcmdErrNotMainContext;
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    std::string text = textOf(parameter);
    WINSTposition position;
    WINSTparseSuffixes(text, position);
    std::string className = text, instanceName;
    if (size_t slash = lastSingleSlash(text); slash != std::string::npos) {
        className = trimmed(text.substr(0, slash));
        instanceName = trimmed(text.substr(slash + 1));
    }
    className = trimmed(className);
    CLASSREF cls;
    if (int error = findWindowClass(ctx, className, cls))
        return error;
    str255 name;
    name.set(instanceName.data(), int(instanceName.size()), STRtagInternal);
    fldwininst* made = nullptr;
    int answer = WINSTopen(&ctx, WINSTcommandOpen, cls, name, position, nullptr, INSTnoParameters, made);
    setFlag(context, answer <= 1 && made);
    return answer == 1 ? 0 : answer;
}

int closeWindow(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    fldwininst* w = windowNamed(ctx, trimmed(textOf(parameter)));
    if (line.command() == WINcmdTestOpen) {
        setFlag(context, w != nullptr);
        return 0;
    }
    setFlag(context, false);
    if (w && WINSTclose(w, true, true, runningTask(), false)) {
        XWNDredrawAll();
        setFlag(context, true);
    }
    return 0;
}

int closeTopWindow(seqnrec&, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    fldwininst* w = WINSTtopInstance(&ctx);
    if (w && WINSTclose(w, true, true, runningTask(), false)) {
        XWNDredrawAll();
        setFlag(context, true);
    }
    return 0;
}

int closeAllWindows(seqnrec&, RECREF& ctx, qcontext& context)
{
    (void)ctx;
    bool any = false;
    // From the start of the window list after every close: a refusal moves on to the next window.
    for (bool closed = true; closed;) {
        closed = false;
        for (xwnd* o = nullptr; XWNDnextWindow(o);) {
            fldwininst* w = WINSTof(o->rootField);
            if (!w || w->closed)
                continue;
            if (WINSTclose(w, true, true, runningTask(), true)) {
                any = closed = true;
                break;
            }
        }
    }
    if (any)
        XWNDfreePending();
    XWNDredrawAll();
    setFlag(context, any);
    return 0;
}

}  // namespace

void WINregisterCommands()
{
    CMDsetHandler(WINcmdOpen, openWindow);
    CMDsetHandler(WINcmdClose, closeWindow);
    CMDsetHandler(WINcmdTestOpen, closeWindow);
    CMDsetHandler(WINcmdCloseTop, closeTopWindow);
    CMDsetHandler(WINcmdCloseAll, closeAllWindows);
}
