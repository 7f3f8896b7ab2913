// The rows a web client sends into a remote form: a request list whose variable rows (kinds 18,
// 19, 32, 33) name a variable by number, column or name, and whose rows of kind 6 bring packed
// values for every variable. Whatever they hold, the form's variables keep their kinds and the
// form still packs them as one row of one column per variable.
//
// Input: the payload of an event request (a packed list); row 6's column 3 is also tried as the
// packed values by itself.
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/libsource.h"
#include "exec/tasks.h"
#include "fuzz/harness.h"
#include "library/instance.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "server/formrequests.h"
#include "server/remoteform.h"
#include "server/rtrequest.h"
#include "values/fldval.h"

namespace {

// A remote task and one form of a library made once: the form has a number, a text, a row, a
// list, a date, a boolean and an object among its variables.
forminst* theForm(remotetaskinst*& task)
{
    static remotetaskinst* made = nullptr;
    static forminst* form = nullptr;
    if (form) {
        task = made;
        return form;
    }
    FUZZstartRuntime();
    std::string folder = FUZZfolder() + "/formrows";
    std::filesystem::create_directories(folder + "/src");
    std::ofstream(folder + "/src/Remote.cls") << "class Remote\nkind 32\n";
    std::ofstream(folder + "/src/Base.cls") << "class Base\nkind 33\ntaskclass Remote\ninstancevar iWhen date\n"
                                               "instancevar iFlag boolean\ninstancevar iThing object\n";
    std::ofstream(folder + "/src/Form.cls") << "class Form\nkind 33\nsuperclass Base\ntaskclass Remote\n"
                                               "instancevar iCount integer\ninstancevar iName character 20\n"
                                               "instancevar iItem row\ninstancevar iLines list\n";
    std::vector<LSclass> classes;
    LSerror failure;
    std::string file = folder + "/forms.lbs";
    FUZZcheck(LSreadFolder(folder + "/src", classes, failure) && LSbuildLibrary(classes, file, failure) == 0);
    str255 path;
    path.set(file.c_str(), STRtagOs);
    tqappfile* library = nullptr;
    LIBopenOptions options;
    FUZZcheck(APPopenLibrary(library, path, FILEfolder(), options) == 0 && library);
    CLASSREF remote{}, formClass{};
    FUZZcheck(RTfindClass("forms", "Remote", INSTkindRemoteTask, remote));
    FUZZcheck(RTfindClass("forms", "Form", INSTkindRemoteForm, formClass));
    made = new remotetaskinst(&remote, nullptr);
    FUZZcheck(FORMcreate(formClass, *made, nullptr, nullptr, form) == 0 && form);
    task = made;
    return form;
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
