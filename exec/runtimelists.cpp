// Lists that describe the running system: see runtimelists.h.
#include "exec/runtimelists.h"

#include <string>

#include "core/errors.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "exec/context.h"
#include "exec/failures.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/answers.h"
#include "notation/classitem.h"
#include "notation/methodlineitem.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr const char* moduleTag = "RTIME";

struct column {
    int32_t type;
    int32_t length;
    int nameText;
    int16_t subtype = 0;
};

constexpr int32_t longText = RECDEFmaxLength;
constexpr int16_t dateAndTime = 7;

const column callStackColumns[] = {{fftItemRef, 0, 19800}, {fftChar, 255, 19801},    {fftChar, 255, 19802},
                                   {fftInteger, 0, 19803}, {fftChar, longText, 19804}, {fftList, 0, 19805},
                                   {fftItemRef, 0, 19806}};
// The name, the data file's name and three of the library's settings (its record's columns 41, 42
// and 40, the last a date and time).
const column libraryColumns[] = {{fftChar, 255, 26001},
                                 {fftChar, 255, 26102},
                                 {fftChar, longText, 26918},
                                 {fftChar, longText, 26919},
                                 {fftDate, 0, 26917, dateAndTime}};
constexpr int librarySettingColumns[3] = {41, 42, 40};
const column designItemColumns[] = {{fftItemRef, 0, 19840}};
const column windowColumns[] = {{fftChar, 255, 19830}, {fftItemRef, 0, 19831}, {fftBool, 0, 19832}};
const column loggedErrorColumns[] = {{fftChar, 255, 26001}, {fftChar, 255, 26002}, {fftChar, 255, 26003},
                                     {fftChar, 255, 26004}};

// The column name a notation text gives: its part before ":", without the "$".
void columnName(int text, str255& out)
{
    RESloadString(text, out);
    const int colon = out.pos(':', STRtagNeutral);
    if (colon > 0)
        out.setLength(colon - 1);
    if (out.length() > 0 && out.chars()[0] == '$')
        out.deleet(1, 1);
}

template <size_t N>
qlist* newList(const column (&columns)[N])
{
    auto* list = new qlist();
    for (const column& c : columns) {
        fftdesc type;
        type.type = c.type;
        type.length = c.length;
        type.subtype = c.subtype;
        str255 name;
        columnName(c.nameText, name);
        int n = 0;
        if (list->defineColumn(n, nullptr, &type, nullptr, &name, false) != 0) {
            delete list;
            return nullptr;
        }
    }
    return list;
}

// Adds a row; failing to is fatal (reported from the list's line).
int32_t addRow(qlist& list, int line)
{
    int32_t row = 0;
    if (list.addRow(&row))
        ERRreport(moduleTag, line, true, ERRnoMemory);
    return row;
}

void putText(qlist& list, int32_t row, int column, const std::string& text, int tag = STRtagInternal)
{
    fldvalbuf v;
    v.setCharData(tag, text.data(), int32_t(text.size()), 0);
    list.putColVal(row, column, v);
}

void putEmpty(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    v.setEmptyChar(0);
    list.putColVal(row, column, v);
}

// An item reference the cell owns; an empty value when there is no item.
void putItem(qlist& list, int32_t row, int column, notationitem* item)
{
    if (!item) {
        putEmpty(list, row, column);
        return;
    }
    fldvalbuf v;
    v.setItemRef(item, true);
    list.putColVal(row, column, v);
}

// The item of the instance a call runs on, else of its class.
notationitem* callerItem(const methodcall& call)
{
    if (void* instance = call.getInstance())
        if (notationitem* item = NOTinstanceItemOf(instance))
            return item;
    auto* library = static_cast<tqappfile*>(call.classRef.library);
    if (!library || !APPlibIsOpen(library))
        return nullptr;
    const int32_t number = call.classRef.classNumber;
    return new APPFMTclassItem(library, number, library->getClassKind(number), nullptr, 0);
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

void handOver(qlist* list, fldval& out)
{
    if (!list) {
        out.setEmptyChar(0);
        return;
    }
    out.setList(list, true, false);
}

}  // namespace

void RTcallStackList(fldval& out)
{
    qlist* list = newList(callStackColumns);
    if (!list) {
        handOver(nullptr, out);
        return;
    }
    methodcall* innermost = EXECrunningCall(CTXthreadContext());
    qlockGuard guard;
    for (qevent* e = innermost; e; e = e->next) {
        if (e->kind != EVTkindMethodCall || e->cancelled)
            continue;
        auto* call = static_cast<methodcall*>(e);
        if (call != innermost && call->position <= 0)
            break;  // only queued, not started: not on the stack
        const int32_t row = addRow(*list, __LINE__);
        putItem(*list, row, 1, callerItem(*call));
        str255 place;
        CTXmethodPlace(call, place);
        std::string method = textOf(place);
        if (size_t slash = method.rfind('/'); slash != std::string::npos)
            method = method.substr(slash + 1);
        if (method.empty())
            method = std::to_string(call->storedId);
        putText(*list, row, 2, method, place.tag());
        putText(*list, row, 3, std::to_string(call->lineNumber));
        fldvalbuf position;
        position.setLong(call->lineStart);
        list->putColVal(row, 4, position);
        seqnrec line;
        std::string text;
        if (EXECreadLine(*call, call->lineStart, line))
            line.lineToText(CLASSREF{static_cast<tqappfile*>(call->classRef.library), call->classRef.classNumber},
                            call->contextRecord, text, nullptr, false);
        putText(*list, row, 5, text);
        fldvalbuf values;
        values.setList(new qlist(), true, false);
        list->putColVal(row, 6, values);
        putItem(*list, row, 7, NOTrunningMethodLineItem(call->contextRecord));
    }
    handOver(list, out);
}

void RTdesignItemList(fldval& out)
{
    qlist* list = newList(designItemColumns);
    if (!list) {
        handOver(nullptr, out);
        return;
    }
    const auto& items = EXECserviceTable().catalogues.designItems;
    for (notationitem* item : items ? items() : std::vector<notationitem*>())
        putItem(*list, addRow(*list, __LINE__), 1, item);
    handOver(list, out);
}

void RTlibraryList(fldval& out)
{
    qlist* list = newList(libraryColumns);
    if (!list) {
        handOver(nullptr, out);
        return;
    }
    libfile* library = nullptr;
    while (APPlibNext(library, false, nullptr)) {
        const int32_t row = addRow(*list, __LINE__);
        putText(*list, row, 1, textOf(library->internalName), library->internalName.tag());
        str255 file;
        auto* app = static_cast<tqappfile*>(library);
        app->getFileName(file);
        putText(*list, row, 2, textOf(file), file.tag());
        for (int k = 0; k < 3; ++k) {
            fldvalbuf setting;
            app->readLibraryColumn(librarySettingColumns[k], setting);
            if (k == 2 && setting.type() == fftDate)
                setting.conv(fftDate, dateAndTime);
            list->putColVal(row, 3 + k, setting);
        }
    }
    handOver(list, out);
}

void RTloggedErrorList(fldval& out)
{
    qlist* list = newList(loggedErrorColumns);
    if (!list) {
        handOver(nullptr, out);
        return;
    }
    for (const auto& logged : ERRloggedErrors()) {
        const int32_t row = addRow(*list, __LINE__);
        for (int c = 0; c < 4; ++c)
            putText(*list, row, c + 1, logged[size_t(c)]);
    }
    handOver(list, out);
}

void RTwindowList(fldval& out)
{
    qlist* list = newList(windowColumns);
    if (!list) {
        handOver(nullptr, out);
        return;
    }
    const auto& shown = EXECserviceTable().catalogues.shownWindows;
    int32_t first = 0;
    for (const auto& w : shown ? shown() : std::vector<EXECcatalogues::shownWindow>()) {
        const int32_t row = addRow(*list, __LINE__);
        putText(*list, row, 1, w.title);
        putItem(*list, row, 2, w.instance ? NOTinstanceItemOf(w.instance) : nullptr);
        fldvalbuf isInstance;
        isInstance.setBool(w.isInstance ? fvbYes : fvbNo, 0);
        list->putColVal(row, 3, isInstance);
        if (!first && w.instance)
            first = row;
    }
    // The first instance or design window is the current line.
    list->setCurRow(first);
    handOver(list, out);
}
