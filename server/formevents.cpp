// The events a client raises on a remote form's fields (see remoteform.h): each runs the field's
// event method for an event message of its own, which the method selects on and reads its
// parameters from, and whose discarding refuses the event.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/eventmessage.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "exec/context.h"
#include "exec/answers.h"
#include "library/instance.h"
#include "rows/qlist.h"
#include "server/remoteform.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

std::string textOf(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t n = 0;
    v.getCharData(STRtagOs, data, n);
    return n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
}

// The kind of the event parameter of that name ("pEventCode" is 1), 0 when none has it.
int eventParameterKind(const std::string& name)
{
    for (int kind = 1; kind <= FORMeventParameterKinds; ++kind) {
        str255 text;
        RESloadString(FORMfirstEventParameterText + kind - 1, text);
        std::string t(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        t = t.substr(0, t.find(':'));
        if (!t.empty() && t.size() == name.size() &&
            std::equal(t.begin(), t.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return kind;
    }
    return 0;
}

}  // namespace

bool FORMhasField(forminst& form, int field)
{
    if (field == 0)
        return true;
    int e = 0;
    if (field < 0 || !CLASSREF::exists(form.cls))
        return false;
    WRFMTremote format(form.cls.library, form.cls.number, &e);
    return !e && format.fieldExists(field);
}

FORMfailureCatch::FORMfailureCatch(strxxx& text) : context_(CTXcurrent())
{
    if (context_) {
        outer_ = context_->errorSink;
        context_->errorSink = &text;
    }
}

FORMfailureCatch::~FORMfailureCatch()
{
    if (context_)
        context_->errorSink = outer_;
}

bool FORMraiseEvent(forminst& form, int code, int field, qlist* parameters, int keyBits, str255& failure,
                    const std::string& name)
{
    failure.setLength(0);
    int before = form.eventInProgress;
    form.eventInProgress = code;
    uint32_t serial = form.serial;
    // The event's message goes first on the context, so that the handler reads the code and the
    // parameters the client sent by their names (pEventCode, ...) and selects on them.
    str255 nameText;
    nameText.set(name.data(), int(std::min<size_t>(name.size(), 255)), STRtagOs);
    auto message = std::make_unique<evtmessage>(code, static_cast<void*>(&form), int16_t(0),
                                                code == FORMeventNamed ? &nameText : nullptr, uint8_t(keyBits & 7));
    size_t count = 1 + size_t(parameters ? parameters->rowCount() : 0);
    std::unique_ptr<fldvalbuf[]> values(new fldvalbuf[count]);
    values[0].setLong(code);
    for (size_t i = 1; i < count; ++i) {
        parameters->getColVal(int32_t(i), 2, 127, 0, values[i]);
        fldvalbuf parameterName;
        parameters->getColVal(int32_t(i), 1, 127, 0, parameterName);
        // The code is the message's own; the others go as the client names them.
        int kind = eventParameterKind(textOf(parameterName));
        if (kind > FORMeventCodeParameter)
            EVTaddParameter(*message, kind, &values[i], true);
    }
    qeventqueue* context = EXECcontextQueue(THRVcontext());
    if (context)
        context->pushHead(message.get());
    fldvalbuf result;
    result.setBool(fvbYes, 0);
    std::vector<fldval> passed(count);
    for (size_t i = 0; i < count; ++i)
        passed[i].assign(values[i]);
    {
        FORMfailureCatch catching(failure);
        form.callMethod(nullptr, field, nullptr, INSTmethodEvent, nullptr, passed.data(), int(passed.size()), &result);
    }
    // Refused: the handler discarded the event, or answered false (kFalse or a boolean).
    bool discarded = message->result == EVTresultDiscarded;
    message.reset();
    if (FORMisLive(&form, serial))
        form.eventInProgress = before;
    bool ok = false;
    int16_t answer = result.getBool(ok);
    bool answeredFalse = ok && ((result.type() == fftBool && answer != fvbYes) ||
                                (result.type() == fftConstant && answer == fvbNo));
    return !discarded && !answeredFalse && failure.isEmpty();
}

