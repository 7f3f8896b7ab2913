// The design item's methods: registering design environment objects, the design settings actions,
// the call to a registered object and the class browser call. See designcalls.h.
#include <memory>
#include <string>
#include <vector>

#include "calc/services.h"
#include "calc/valueref.h"
#include "core/command.h"
#include "core/config.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "library/classref.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "notation/answers.h"
#include "notation/classitem.h"
#include "notation/designcalls.h"
#include "notation/designitem.h"
#include "notation/designsvc.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Settings the design settings actions read and write.
constexpr int groupRecent = 4, keyLastLibrary = 1050, recentCount = 9;
constexpr int groupDesign = 27, keyDesignOption = 1000;
constexpr int32_t commandDesignStart = 23;

// Parameter n as a catalogue constant of the range: its value, or -1 when it is none.
int32_t constantParam(const notationparams& params, int n, int first, int last)
{
    if (params.count() < n)
        return -1;
    fldvalbuf v;
    params.get(n, v);
    bool ok = false;
    int32_t value = v.getConstValue(first, last, ok);
    return ok ? value : -1;
}

void textParam(const notationparams& params, int n, str255& out)
{
    NOTparamText(params, n, out);
}

bool designOptionOff()
{
    int32_t value = 0;
    return CFGget(groupDesign, keyDesignOption, value, 0) == 0;
}

// One row per recent library (its second name), in key order up to the first empty one.
bool fillRecentLibraries(const notationparams& params)
{
    FVALREF ref;
    fldvalbuf holder;
    qlist* list = NOTparamListRef(params, 2, ref, holder);
    if (!list)
        return false;
    list->clearAllRows();
    for (int k = 0; k < recentCount; ++k) {
        str255 name;
        CFGgetText(groupRecent, keyLastLibrary + k, name, str255("", STRtagInternal));
        if (name.length() == 0)
            break;
        list->insertRow(0, &name, 0);
    }
    NOTputParam(params, 2, holder);
    return true;
}

// A library that no task owns goes to the top of the recent-library list.
bool addRecentLibrary(const notationparams& params)
{
    tqappfile* library = NOTparamLibrary(params, 2);
    if (!library || library->isPrivateToTask())
        return false;
    str255 path, name;
    library->getFileName(path);
    const unsigned char* c = path.chars();
    int start = path.length();
    while (start > 0 && c[start - 1] != '/' && c[start - 1] != '\\')
        --start;
    name.set(c + start, path.length() - start, path.tag());
    const CFGrecentList& r = CFGrecentLibraries;
    CFGrecentAdd(name, path, r.group, r.firstPathKey, r.firstNameKey, r.firstCommand, r.endCommand);
    return true;
}

// The names object 8 answers; anything else gives 0.
void answerNamed(const str255& name, const notationparams& params, fldval& result)
{
    const std::string n(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    NOTdesignSwitches& s = NOTdesignState();
    const NOTservices& ns = NOTserviceTable();
    if (n == "$redrawmods") {
        const bool on = NOTparamLong(params, 3) != 0;
        s.refreshSuppressed = !on;
        CLASSREF cls;
        if (on && NOTparamClass(params, 4, cls) && ns.refreshEditors)
            ns.refreshEditors(cls.library, cls.number);
    } else if (n == "$setcomptype") {
        s.componentType = NOTparamLong(params, 3) != 0;
    } else if (n == "$redrawanum") {
        str255 property;
        textParam(params, 3, property);
        property.convertCharset(STRtagInternal);
        const int id = NOTfindNameId(property.tag(), property.chars(), property.length());
        if (id && ns.propertyChanged)
            ns.propertyChanged(id, false);
    } else if (n == "$hasdataname") {
        std::unique_ptr<notationitem> item = NOTparamItem(params, 3, -1);
        NOTsetBool(result, item && NOTdesignItemHasProperty(item.get(), NOTidDataName));
    } else if (n == "$redrawfldlst") {
        // The design windows redraw their field lists themselves as fields change.
    } else {
        result.setLong(0);
    }
}

// A method of the registered object's instance, with parameters 3 onward as its parameters.
void callObjectMethod(void* task, const str255& name, const notationparams& params, fldval& result)
{
    std::vector<fldvalbuf> values(size_t(std::max(0, params.count() - 2)));
    std::vector<fldval*> pointers;
    for (size_t k = 0; k < values.size(); ++k) {
        params.get(int(k) + 3, values[k]);
        pointers.push_back(&values[k]);
    }
    NOTcallTaskMethod(task, name, pointers.data(), int(pointers.size()), params.context, result);
}

}  // namespace

void NOTcallTaskMethod(void* task, const strxxx& name, fldval** values, int count, const RECREF* context,
                       fldval& result)
{
    if (!task || !INSTisValid(task, 0))
        return;
    std::unique_ptr<notationitem> item(NOTinstanceItemOf(task));
    if (!item)
        return;
    notationparams block(item.get(), context, values, -int32_t(count));
    if (count == 0)
        block.countField = NOTnoParams;
    fldvalbuf method;
    method.setChar(name, 0);
    INSTrunNamedMethod(*static_cast<instlevel*>(task), item.get(), method, 0, 0, block, result);
}

void NOTqueueCommand(int32_t command, void* data, int32_t value, bool atHead)
{
    qeventqueue* queue = EVTmainQueue();
    if (!queue)
        return;
    qevent* e = CMDmake(command);
    if (!e)
        return;
    e->setCommand(command, data, value);
    if (atHead)
        queue->pushHead(e);
    else
        queue->insertAfterPending(e);
}

void NOTdesignRegister(notationparams& params, fldval& result)
{
    result.setLong(0);
    const int32_t n = constantParam(params, 1, NOTconstObjectFirst, NOTconstObjectLast);
    if (n < 0)
        return;
    str255 text, second;
    int32_t number = 0;
    bool hidden = false;
    if (n == NOTdesignObjectTool) {
        textParam(params, 2, text);
        number = NOTparamLong(params, 3);
        textParam(params, 4, second);
    } else if ((n == 0 || n == 2) && params.count() >= 2) {
        hidden = NOTparamLong(params, 2) == 1;
    }
    result.setLong(BASEregisterIdeObject(n, text, number, second, hidden) ? 1 : 0);
}

void NOTdesignSettingsAction(notationparams& params, fldval& result)
{
    const int32_t action = constantParam(params, 1, NOTconstSettingsFirst, NOTconstSettingsLast);
    int32_t answer = 0;
    switch (action) {
    case 0: NOTqueueCommand(commandDesignStart, nullptr, 1, false); answer = 1; break;
    case 1: {
        str255 text;
        CFGgetText(groupRecent, keyLastLibrary, text, str255("", STRtagInternal));
        result.setChar(text, 0);
        result.makeOwnCopy();
        return;
    }
    case 2:
        CFGsetValue(groupDesign, keyDesignOption, designOptionOff() ? 1 : 0);
        CFGsave();
        answer = 1;
        break;
    case 3: answer = fillRecentLibraries(params); break;
    case 4: CMDrun(ACMDopenLibraryDialog); answer = 1; break;
    case 5: answer = addRecentLibrary(params); break;
    case 6:
        if (int32_t command = NOTparamLong(params, 2))
            NOTqueueCommand(command, nullptr, 0, false);
        break;
    case 7: answer = designOptionOff(); break;
    default: break;
    }
    result.setLong(answer);
}

void NOTdesignServiceCall(notationparams& params, fldval& result)
{
    const int32_t n = params.count() >= 2 ? constantParam(params, 1, NOTconstObjectFirst, NOTconstObjectLast) : -1;
    if (n < 0) {
        result.setLong(0);
        return;
    }
    if (n == NOTdesignObjectService) {
        NOTdesignService(NOTparamLong(params, 2), params, result);
        return;
    }
    str255 name;
    textParam(params, 2, name);
    void* task = BASEfindIdeObject(n);
    if (!task) {
        result.setLong(0);
        return;
    }
    str255 prefix;
    RESloadString(NOTtextObjectMethodPrefix, prefix);
    if (prefix.length() > 0 && name.length() >= prefix.length() &&
        std::equal(prefix.chars(), prefix.chars() + prefix.length(), name.chars())) {
        callObjectMethod(task, name, params, result);
        return;
    }
    if (n != NOTdesignObjectAnswers) {
        result.setLong(0);
        return;
    }
    answerNamed(name, params, result);
}

void NOTdesignBrowserCall(notationparams& params, fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    result.setLong(params.count() >= 2 && s.browserCall && s.browserCall(params) ? 1 : 0);
}

// ---- parameters

int32_t NOTparamLong(const notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    return v.getLong();
}

std::unique_ptr<notationitem> NOTparamItem(const notationparams& params, int n, int32_t kind)
{
    fldvalbuf v;
    if (!params.getItem(n, v) || v.type() != fftItemRef)
        return nullptr;
    // A copy of its own: the value lets go of its item when it goes.
    std::unique_ptr<notationitem> item(v.getItemRef(true, true));
    if (!item || (kind >= 0 && item->kind() != kind))
        return nullptr;
    return item;
}

tqappfile* NOTparamLibrary(const notationparams& params, int n)
{
    std::unique_ptr<notationitem> item = NOTparamItem(params, n, NOTkindLibrary);
    return NOTlibraryOfItem(item.get());
}

bool NOTparamClass(const notationparams& params, int n, CLASSREF& out)
{
    std::unique_ptr<notationitem> item = NOTparamItem(params, n, NOTkindClass);
    if (!item)
        return false;
    out = static_cast<APPFMTclassItem*>(item.get())->ref();
    return CLASSREF::exists(out);
}

qlist* NOTparamListRef(const notationparams& params, int n, FVALREF& ref, fldval& holder)
{
    const CALCdata& data = CALCdataOps();
    if (!data.read || !params.getRef(n, ref) || ref.isNull())
        return nullptr;
    data.read(NOTcallContext(params).getTransaction(), ref, holder);
    if (holder.type() != fftList)
        return nullptr;
    return holder.getList(false, false, true);
}

void NOTputParam(const notationparams& params, int n, fldval& value) { NOTassignToParameter(params, n, value); }
