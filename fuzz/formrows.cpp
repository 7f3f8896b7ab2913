// The rows a web client sends into a remote form: a request list whose variable rows (kinds 18,
// 19, 32, 33) name a variable by number, column or name, and whose rows of kind 6 bring packed
// values for every variable. Whatever they hold, the form's variables keep their kinds and the
// form still packs them as one row of one column per variable.
//
// The same rows then go through the handlers of the requests a connected client sends (events
// and method calls, opening forms and subforms, downloads), with a row 1 in front that names the
// task and its form with the task's session token, so that the fuzzer's rows are what is read.
//
// Input: the payload of an event request (a packed list); row 6's column 3 is also tried as the
// packed values by itself.
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "exec/methodcache.h"
#include "exec/tasks.h"
#include "fuzz/harness.h"
#include "library/instance.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/formrequests.h"
#include "server/frame.h"
#include "server/remoteform.h"
#include "server/rtrequest.h"
#include "values/fldval.h"

namespace {

// A remote task (registered, as a connect makes it) and one form of a library made once; made again
// when a request closed them.
forminst* theForm(remotetaskinst*& task)
{
    static remotetaskinst* made = nullptr;
    static uint32_t madeSerial = 0;
    static forminst* form = nullptr;
    static uint32_t formSerial = 0;
    static CLASSREF remote{}, formClass{};
    if (!remote.library) {
        FUZZstartRuntime();
        std::string folder = FUZZfolder() + "/formrows";
        std::filesystem::create_directories(folder + "/src");
        std::ofstream(folder + "/src/Remote.cls") << "class Remote\nkind 32\n";
        std::ofstream(folder + "/src/Base.cls") << "class Base\nkind 33\ntaskclass Remote\ninstancevar iWhen date\n"
                                                   "instancevar iFlag boolean\ninstancevar iThing object\n";
        std::ofstream(folder + "/src/Form.cls") << "class Form\nkind 33\nsuperclass Base\ntaskclass Remote\n"
                                                   "instancevar iCount integer\ninstancevar iName character 20\n"
                                                   "instancevar iItem row\ninstancevar iLines list\n"
                                                   "method $total\nparameter pA integer\n  Quit method pA + 1\n";
        FUZZbuildAndOpenLibrary(folder, "forms.lbs");
        FUZZcheck(RTfindClass("forms", "Remote", INSTkindRemoteTask, remote));
        FUZZcheck(RTfindClass("forms", "Form", INSTkindRemoteForm, formClass));
    }
    if (!made || !INSTisValid(made, madeSerial)) {
        made = new remotetaskinst(&remote, nullptr);
        madeSerial = made->serial;
        FUZZcheck(made->construct(made->variables, nullptr, 0, nullptr, false));
        form = nullptr;
    }
    if (!form || !FORMisLive(form, formSerial)) {
        form = nullptr;
        FUZZcheck(FORMcreate(formClass, *made, nullptr, nullptr, form) == 0 && form);
        formSerial = form->serial;
    }
    task = made;
    return form;
}

// The rows of the list behind a row 1 that names the task and the form, as a request payload.
std::string withTaskRow(remotetaskinst& task, forminst& form, qlist& rows)
{
    auto list = FORMnewReplyList();
    fldvalbuf id, serial, formId, version, zero, token;
    id.setLong(task.taskId);
    serial.setLong(int32_t(task.serial));
    formId.setLong(form.formId);
    version.setLong(65541);
    zero.setLong(0);
    token.setChar(task.connectionId(), 0);
    FORMaddListRow(*list, 1, {&id, &serial, &formId, &version, &zero, &token});
    for (int32_t r = 1; r <= rows.rowCount() && r < 200; ++r) {
        int32_t at = 0;
        list->addRow(&at);
        for (int c = 1; c <= rows.colCnt() && c <= FORMreplyColumns; ++c) {
            fldvalbuf v;
            rows.getColVal(r, c, 127, 0, v);
            if (c == 1)
                v.setLong(v.getLong());
            list->putColVal(at, c, v);
        }
    }
    std::string out(size_t(list->packedSize(false)), '\0');
    list->packInto(reinterpret_cast<unsigned char*>(out.data()), false);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    remotetaskinst* task = nullptr;
    forminst* form = theForm(task);
    const size_t variables = form->varList().size();
    srvrequest request;
    request.payload = data;
    request.payloadLength = uint32_t(size);
    RTrows rows;
    int error = 0;
    if (rows.read(request, error)) {
        for (int32_t r = 1; r <= rows.rows(); ++r) {
            int32_t kind = rows.kind(r);
            if (kind == FORMrowVariable || kind == 19 || kind == 32 || kind == 33) {
                // The row names the form by its id; the fuzzer's ids mostly miss, so try both.
                RTapplyVariableRow(*task, rows, r);
                fldvalbuf target, value, extra;
                rows.value(r, 3, target);
                rows.value(r, 4, value);
                rows.value(r, 5, extra);
                int result = FORMapplyVariableRow(*form, kind, target, value, extra);
                FUZZcheck(result == 0 || result == FORMtextBadTarget);
            } else if (kind == FORMrowData) {
                fldvalbuf packed;
                rows.value(r, 3, packed);
                unsigned char* bytes = nullptr;
                int32_t n = 0;
                packed.getRaw(bytes, n);
                int result = FORMapplyData(*form, std::string(reinterpret_cast<const char*>(bytes), size_t(n > 0 ? n : 0)));
                FUZZcheck(result == 0 || result == FORMtextBadTarget);
            }
        }
    }
    int whole = FORMapplyData(*form, std::string(reinterpret_cast<const char*>(data), size));
    FUZZcheck(whole == 0 || whole == FORMtextBadTarget);
    // Through the handlers, each answering with one reply.
    if (rows.rows() > 0) {
        int e = 0;
        std::unique_ptr<qlist> list(qlist::qlistFromData(data, int32_t(size), false, nullptr, e));
        if (list && !e) {
            static const uint16_t types[] = {SRVmessEvent,       SRVmessMethod,       SRVmessMethodError,
                                             SRVmessOpenAnotherForm, SRVmessOpenSubform, SRVmessDownloadControl};
            for (uint16_t type : types) {
                remotetaskinst* t = nullptr;
                forminst* f = theForm(t);
                std::string payload = withTaskRow(*t, *f, *list);
                std::string sink;
                srvrequest r;
                r.type = type;
                r.payload = reinterpret_cast<const uint8_t*>(payload.data());
                r.payloadLength = uint32_t(payload.size());
                r.replySink = &sink;
                RTdispatch(r);
                FUZZcheck(sink.size() >= SRVreplyHeader);
            }
        }
    }
    // The method cache keeps its entries behind tagged values the leak checker cannot follow:
    // emptied after each input.
    MCACHEfreeAll();
    form = theForm(task);
    // The variables keep their kinds: the form packs one row of one column each.
    auto reply = FORMnewReplyList();
    FORMchangedRows(*form, *reply);
    std::string packed = FORMpackVariables(*form, nullptr);
    int e = 0;
    std::unique_ptr<qlist> row(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(packed.data()),
                                                    int32_t(packed.size()), false, nullptr, e));
    FUZZcheck(row && e == 0 && row->rowCount() == 1 && size_t(row->colCnt()) == variables);
    for (size_t i = 0; i < variables; ++i) {
        fldvalbuf v;
        if (!FORMgetVariable(*form, int(i + 1), v))
            continue;
        const FORMvariable& def = form->varList()[i];
        if (def.type == fftList)
            FUZZcheck(v.type() == fftList || v.isEmpty());
    }
    return 0;
}
