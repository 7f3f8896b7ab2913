// external/compprint: the component of a report's component field, asked to print. A report has
// no window for it: for each exchange the host makes an instance of the component without a
// window, constructs it, sends the print messages and destructs it again, holding a use of its
// library meanwhile. The print layer names the component by its library and component names and
// hands over its document, print object or device context (print/reportcomponent.h).
//
// While the field prints: the print query (0x240000), then whether the component prints its
// object itself (0x340000); when it does, it prints it (0x320000). As the page is output: the
// component draws the object into the page's device context (0x230000) with the field's value.
// Both records tell the component whether the page goes to the printer. The value type a
// component prints is the low byte of the first of its properties marked as its value (0x1000).
#include "external/compprint.h"

#include <memory>
#include <vector>

#include "external/compapi.h"
#include "external/compdescribe.h"
#include "external/compfield.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "fields/tree.h"
#include "print/reportcomponent.h"
#include "values/fldval.h"

namespace {

// The instance for one exchange: null when the library or the component is not loaded, or the
// library cannot be used.
std::unique_ptr<extcompinst> instanceFor(const std::string& library, const std::string& component)
{
    str80 libraryName, componentName;
    libraryName.set(library.data(), int(library.size()), STRtagInternal);
    componentName.set(component.data(), int(component.size()), STRtagInternal);
    extcomplib* lib = libraryName.isEmpty() ? nullptr : EXTCOMPfindLibrary(libraryName, true, false, false);
    std::int32_t id = 0;
    extcompentry* entry =
        lib && EXTCOMPfindComponentByName(*lib, componentName, id) ? EXTCOMPgetComponent(*lib, id, false, true) : nullptr;
    if (!entry)
        return nullptr;
    auto instance = std::make_unique<extcompinst>(lib, id, entry, nullptr);
    if (!instance->construct(0))
        return nullptr;
    return instance;
}

void destruct(extcompinst& instance)
{
    instance.send(eECOmessDestruct, 0, 0);
    instance.destructed = true;
}

}  // namespace

int EXTCOMPprintReportField(PRIcomponentPrint& request)
{
    std::unique_ptr<extcompinst> instance = instanceFor(request.library, request.component);
    if (!instance)
        return -1;
    ECOprintRecord record{request.document, request.object, request.toPrinter ? 1 : 0};
    request.queryAnswer = instance->send(eECOmessPrintMode, 0, 0) != 0 ? 1 : 0;
    int answer = 0;
    if (instance->send(eECOmessPrintPrepare, 0, reinterpret_cast<intptr_t>(&record)) != 0) {
        instance->send(eECOmessPrintField, 0, reinterpret_cast<intptr_t>(&record));
        answer = 1;
    }
    destruct(*instance);
    return answer;
}

int EXTCOMPdrawReportField(PRIcomponentDraw& request)
{
    std::unique_ptr<extcompinst> instance = instanceFor(request.library, request.component);
    if (!instance)
        return -1;
    request.printMode = instance->entry ? instance->entry->flags & 0x3f : 0;
    ECOdcDrawRecord record{request.dc, std::uint8_t(request.toPrinter ? 1 : 0), request.pixels.left, request.pixels.top, request.pixels.right,
                           request.pixels.bottom};
    std::vector<std::pair<int, fldval*>> params;
    if (request.value) {
        auto* value = new fldval;
        value->assign(*request.value);
        value->makeOwnCopy();
        params.emplace_back(1, value);
    }
    const int32_t drew =
        instance->send(eECOmessDrawToDC, request.flag ? 1 : 0, reinterpret_cast<intptr_t>(&record), params);
    destruct(*instance);
    return drew != 0 ? 1 : 0;
}

std::int32_t EXTCOMPreportValueType(const std::string& library, const std::string& component, int& flags)
{
    flags = 1;
    str80 libraryName, componentName;
    libraryName.set(library.data(), int(library.size()), STRtagInternal);
    componentName.set(component.data(), int(component.size()), STRtagInternal);
    extcomplib* lib = libraryName.isEmpty() ? nullptr : EXTCOMPfindLibrary(libraryName, true, false, false);
    std::int32_t id = 0;
    if (!lib || !EXTCOMPfindComponentByName(*lib, componentName, id) || !EXTCOMPloadLibrary(*lib))
        return 0;
    if (!(lib->flags & ECOflagActive)) {
        EXTCOMPreadTables(*lib, true);
        EXTCOMPregisterConstants(EXTCOMPstore(), lib);
        EXTCOMPregisterEventParams(EXTCOMPstore(), lib);
        FLDbroadcast(EXTnotifyComponents, EXTnotifyComponentsCode, 0);
    }
    std::int32_t type = 0;
    if (extcompentry* entry = EXTCOMPgetComponent(*lib, id, false, true)) {
        flags = entry->flags & 0x3f;
        type = EXTCOMPdeclaredValueType(*lib, *entry);
    }
    EXTCOMPfreeLibrary(*lib, false);
    return type;
}
