// The web-services hook: events for the hook task and the values it turns. See wsshook.h.
#include "server/wsshook.h"

#include <string>

#include "calc/errnums.h"
#include "calc/valueref.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/thread.h"
#include "exec/context.h"
#include "exec/tasks.h"
#include "library/libfile.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/openlibs.h"
#include "notation/classitem.h"
#include "notation/libraryitem.h"
#include "values/fldval.h"

namespace {

// The kind of a hook event on an event queue.
constexpr int32_t WSSeventKind = 25;

// A copy of its own of a value.
void copyInto(fldval& to, const fldval& from)
{
    to.assign(from);
    to.makeOwnCopy();
}

// The order matters: the class is looked up only once its library is known to be set and still
// open.
bool classValid(const CLASSREF& cls)
{
    return cls.library && APPlibIsOpen(cls.library) && CLASSREF::exists(cls);
}

// One hook event: what its kind passes, and where the method's return value goes.
class qwsshookevent : public qevent {
public:
    // Class and text are copied, so a queued event does not depend on the caller's variables. The
    // result is only a pointer the event does not own, and must outlive execute(); WSSnotify
    // therefore runs events with a result at once.
    qwsshookevent(int hookKind, const CLASSREF* cls, const strxxx* text, int32_t integer, fldval* result)
        : qevent(WSSeventKind), hookKind_(hookKind), integer_(integer), result_(result)
    {
        if (cls)
            cls_ = *cls;
        if (text)
            text_ = *text;
    }
    // For events made with new, which are disposed of after their one run. WSShookValue keeps its
    // event in a local variable and so calls execute() directly.
    void run() override
    {
        execute();
        dispose();
    }
    // The clone shares the result pointer, so both would write their answer to the same value.
    qevent* clone() const override
    {
        return new qwsshookevent(hookKind_, &cls_, &text_, integer_, result_);
    }
    void execute();

private:
    int parameters(fldvalbuf (&values)[2]);

    int hookKind_;
    CLASSREF cls_{};
    str255 text_;
    int32_t integer_;
    fldval* result_;
};

// The parameters of the kind's method; their count.
int qwsshookevent::parameters(fldvalbuf (&values)[2])
{
    RECREF ctx;
    ctx.init(cls_.library);
    switch (hookKind_) {
    case WSSkindSaveRemoteTask:
    case WSSkindDeleteRemoteTask:
    case WSSkindRenameClass:
        // Uses the library without a null test: WSSnotify lets these three kinds through only
        // after classValid has accepted their class.
        values[0].setItemRef(APPFMTnewClassItem(ctx, cls_.library, cls_.number, cls_.library->getClassKind(cls_.number),
                                                nullptr, 0),
                             true);
        return 1;
    case WSSkindOpenLibrary:
    case WSSkindCloseLibrary:
        values[0].setChar(text_, 0);
        return 1;
    case WSSkindBuildWsdl:
    case WSSkindBuildWsdlSecond:
    case WSSkindRefreshBrowser:
    case WSSkindServiceDeleted:
    case WSSkindServiceAdded:
        // Without a library an empty text takes its place, so the method still gets the text as
        // its second parameter.
        if (cls_.library)
            values[0].setItemRef(NOTnewLibraryItem(ctx, cls_.library, nullptr, 0), true);
        else
            values[0].setEmptyChar(0);
        values[1].setChar(text_, 0);
        return 2;
    case WSSkindOpenLog: values[0].setLong(integer_); return 1;
    case WSSkindSoapActionUri: return 0;
    case WSSkindLocalToUtc:
    case WSSkindUtcToLocal:
        // The result doubles as input here: the time to convert comes in through it, and the
        // answer later replaces it.
        if (result_)
            copyInto(values[0], *result_);
        return 1;
    default:
        if (result_)
            copyInto(values[0], *result_);
        // The time zone kinds share the method name "$gettz", so the kind is passed along to tell
        // them apart.
        values[1].setLong(hookKind_);
        return 2;
    }
}

void qwsshookevent::execute()
{
    // Asked again although WSSnotify has checked it, since a queued event runs later and the hook
    // task may be gone by then.
    taskinst* hook = TASKhookTask();
    if (!hook) {
        if (result_)
            result_->setEmptyChar(0);
        return;
    }
    fldvalbuf values[2];
    int count = parameters(values);
    // The build-description kinds pass a third value: whether the second description is meant.
    // The method takes an array of plain values (a fldvalbuf is larger).
    fldval all[3];
    for (int i = 0; i < count; ++i)
        copyInto(all[i], values[i]);
    // parameters() gave 2 for these kinds, so the flag lands in all[2] and the count becomes 3,
    // which fills the array. Another parameter would need a larger one.
    if (hookKind_ == WSSkindBuildWsdl || hookKind_ == WSSkindBuildWsdlSecond)
        all[count++].setBool(hookKind_ == WSSkindBuildWsdlSecond ? fvbYes : fvbNo, 0);
    // The call into the hook task may change the current task, so the one from before is put back,
    // if there was one.
    taskinst* before = TASKcurrent();
    fldvalbuf answer;
    answer.setEmptyChar(0);
    str255 name(WSShookMethod(hookKind_), STRtagInternal);
    static_cast<instlevel*>(hook)->callMethod(nullptr, 0, &name, 0, nullptr, all, count, &answer);
    if (before)
        TASKsetCurrentTask(before, true);
    if (result_)
        copyInto(*result_, answer);
}

}  // namespace

// The kind is the index into the table, so a new kind needs its name at exactly that place. Kinds
// outside 1 to WSSkindTimeZoneLast give null, which WSSnotify uses to reject them.
const char* WSShookMethod(int kind)
{
    static const char* const names[] = {nullptr,           "$saveremotetask",  "$deleteremotetask", "$openlibrary",
                                        "$closelibrary",   "$buildwsdl",       "$refreshbrowser",   "$servicedeleted",
                                        "$serviceadded",   "$renameclass",     "$buildwsdl",        "$openlog",
                                        "$local2utc",      "$utc2local",       "$getsoapactionuri", "$gettz",
                                        "$gettz",          "$gettz"};
    return kind >= 1 && kind <= WSSkindTimeZoneLast ? names[kind] : nullptr;
}

void WSSnotify(int kind, const CLASSREF* cls, const strxxx* text, int32_t integer, fldval* result)
{
    // Unknown kinds and a missing hook task end here silently, with the result left untouched.
    if (!WSShookMethod(kind) || !TASKhookTask())
        return;
    // A class that went, or a library that closed, has nothing left to tell.
    if (kind == WSSkindSaveRemoteTask || kind == WSSkindDeleteRemoteTask || kind == WSSkindRenameClass) {
        if (!cls || !classValid(*cls))
            return;
    } else if (kind == WSSkindServiceDeleted || kind == WSSkindServiceAdded) {
        if (!cls || !cls->library || !APPlibIsOpen(cls->library))
            return;
    }
    auto* event = new qwsshookevent(kind, cls, text, integer, result);
    qcontext* main = CTXmain();
    // A caller that wants a result needs it filled on return, so its event runs right here, on
    // whichever context calls. Without a result, only calls from other contexts are queued for the
    // main one.
    if (result || !main || CTXcurrent() == main) {
        event->run();
        return;
    }
    {
        // The lock covers just the queue change and is released before the main loop is woken.
        qlockGuard lock;
        main->pushHead(event);
    }
    CTXwakeMainLoop();
}

// The value is both parameter and answer, converted in place on the calling context. Without a
// hook task it stays as it was and the error is returned.
int WSShookValue(int kind, fldval& value)
{
    if (!TASKhookTask())
        return CALCerrNoHookTask;
    qwsshookevent event(kind, nullptr, nullptr, 0, &value);
    event.execute();
    return 0;
}

bool WSSlibraryEvent(int kind, tqappfile* library, const strxxx& text, fldval* result)
{
    if (!TASKhookTask())
        return false;
    // Only the main context may run the hook's method and wait for it.
    if (result && CTXmain() && CTXcurrent() != CTXmain())
        return false;
    // Class number 0 stands in because these events concern the library as a whole.
    CLASSREF cls{library, 0};
    WSSnotify(kind, &cls, &text, 0, result);
    return true;
}

void WSSopenLog() { WSSnotify(WSSkindOpenLog, nullptr, nullptr, 0, nullptr); }
