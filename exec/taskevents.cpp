// Task events: an event sent to a task runs the task's control method at once, with the event's
// text and values as its parameters.
#include "exec/taskevents.h"

#include "core/errors.h"
#include "core/eventmessage.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "exec/answers.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "exec/tasks.h"
#include "library/classref.h"
#include "library/instance.h"
#include "values/fldval.h"

namespace {

// The level of the instance whose class holds the control method (command 72 may name one of a
// superclass level).
instlevel* levelOfClass(appinst& instance, const TASKmethodRef& method)
{
    for (instlevel* level = &instance; level; level = level->next.get())
        if (level->cls.library == method.cls.library && level->cls.number == method.cls.number)
            return level;
    return nullptr;
}

}  // namespace

bool TASKdeliverEvent(void* task, int code, const strxxx& text, fldval* value1, fldval* value2)
{
    auto* t = static_cast<taskinst*>(task);
    if (!t || !INSTisValid(t, 0))
        return false;
    appinst* instance = nullptr;
    TASKmethodRef method;
    if (!TASKfindControl(*t, code, instance, method))
        return false;
    instlevel* level = levelOfClass(*instance, method);
    qeventqueue* context = EXECcontextQueue(THRVcontext());
    if (!level || !context)
        return false;

    // The message goes first on the context, so that the handler reads its parameters; the two
    // values are the caller's own, so what the handler assigns to them is what the caller gets.
    auto* message = new evtmessage(code, static_cast<void*>(instance), 0, nullptr, 0);
    fldval given;
    given.setChar(text, 0);
    EVTaddParameter(*message, TASKparamText, &given, true);
    if (value1)
        EVTaddParameter(*message, TASKparamValue1, value1, false);
    if (value2)
        EVTaddParameter(*message, TASKparamValue2, value2, false);
    context->pushHead(message);

    // The control method is known by its place (item and index), not by an id to look up.
    qevent* call = CLASSREF::exists(level->cls)
                       ? new methodcall(level, level->cls.library, level->cls.number, int16_t(method.line),
                                        int16_t(method.line), int16_t(method.method))
                       : nullptr;
    bool handled = call != nullptr;
    if (call) {
        context->pushHead(call);
        int error = 0;
        int32_t returnValue = 0;
        str255 errorText;
        CTXrunUntilDone(context, call, error, errorText, returnValue);
        if (error) {
            // Reported as any handler's failure is; its text is also what the sender answers with.
            handled = false;
            TASKsetErrorText(errorText);
            ERRreportNoLocation(false, error, &errorText);
        }
    }
    delete message;
    return handled;
}
