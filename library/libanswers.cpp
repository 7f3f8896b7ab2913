#include "library/libanswers.h"

#include "core/appevent.h"
#include "core/errors.h"
#include "core/keys.h"
#include "core/services.h"
#include "core/strings.h"
#include "library/instance.h"
#include "library/classref.h"
#include "library/datafiles.h"
#include "library/instbinary.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/openlibs.h"
#include "library/systables.h"

namespace {

// The kinds and icons of the kernel's message boxes that the library asks.
constexpr int boxOk = 0;
constexpr int iconWarning = 48;

}  // namespace

bool LIBaskNoYesBox(const strxxx& text) { return MSGnoYesIcon(text, MSGiconQuestion); }

void LIBshowTextBox(const strxxx& text)
{
    if (const auto& box = SVCserviceTable().commands.messageBox)
        box(text, boxOk, iconWarning);
}

void LIBshowErrorBox(int error) { MSGokTextIcon(error, MSGiconWarning); }

bool LIBaltKeyDown() { return KEYisAltDown(true); }

void LIBrunAppEvent(int code) { APPEVrunNow(code); }

int LIBinstanceCount(libfile& library) { return INSTlibraryInstanceCount(&library); }

bool LIBcanCloseInstances(libfile& library, void* task, bool force)
{
    return INSTcanCloseLibrary(&library, static_cast<appinst*>(task), force);
}

void LIBcloseInstances(libfile& library) { INSTcloseLibrary(&library, true, false); }

std::vector<void*> LIBopenLibraryList()
{
    std::vector<void*> out;
    libfile* library = nullptr;
    while (APPlibNext(library, false, nullptr))
        out.push_back(library);
    return out;
}

bool LIBanyLibraryOpen()
{
    libfile* library = nullptr;
    return APPlibNext(library, false, nullptr);
}

std::vector<std::string> LIBshownLibraryNames()
{
    std::vector<std::string> out;
    libfile* library = nullptr;
    while (APPlibNext(library, false, nullptr))
        if (!library->privateLibrary)
            out.emplace_back(reinterpret_cast<const char*>(library->internalName.chars()),
                             size_t(library->internalName.length()));
    return out;
}

bool LIBdateFormatTextOf(tqappfile& library, int n, strxxx& out)
{
    if (n < 1 || n > LIBdateFormatCount(library))
        return false;
    LIBgetDateFormat(library, n, out, true);
    return true;
}

void LIBcloseAllDataFiles() { APPcloseDataFile(nullptr, false); }

void* LIBotherOpenDataFile(void* excluding)
{
    for (DMfileRef* f = nullptr; APPnextDataFile(f);)
        if (f != excluding)
            return f;
    return nullptr;
}

bool LIBinstanceToBinary(appinst& instance, bool wholeClass, std::string& out)
{
    INSTtoBinary(instance, wholeClass, out);
    return !out.empty();
}

appinst* LIBobjectFromBinary(const unsigned char* bytes, int32_t length, bool trusted, int& error)
{
    constexpr int notAnObject = 25215;
    appinst* made = INSTfromBinary(nullptr, bytes, length, false, trusted ? INSTsource::trusted : INSTsource::outside,
                                   INSTkindObject);
    error = made ? 0 : notAnObject;
    return made;
}

appinst* LIBnewStoredInstance(const CLASSREF& cls, int kind, crb& row)
{
    return kind == INSTkindObject ? new objinst(&cls, &row, nullptr, 0, 0, nullptr) : nullptr;
}

void* LIBnewObjectNamed(void*, const strxxx& className, int& error) { return OBJnewFromName(className, error); }

bool LIBobjectClassName(void* object, strxxx& className)
{
    objinst* o = OBJfromLevel(object);
    if (!o || !o->hasClass())
        return false;
    CLASSREF::fullName(o->cls, className);
    return true;
}

bool LIBtableInstanceIsLive(void* instance) { return INSTisLive(instance, 0, false, false); }

void LIBrequestTableInstanceClose(void* instance)
{
    if (INSTisLive(instance, 0, false, false))
        static_cast<appinst*>(instance)->requestClose(true, false);
}

crb* LIBtableInstanceRow(void* instance)
{
    return INSTisLive(instance, 0, false, false) ? INSTtoRow(*static_cast<appinst*>(instance), false) : nullptr;
}

void* LIBtableInstanceFromRow(qlist&, const unsigned char* bytes, int32_t length)
{
    return INSTfromBinary(nullptr, bytes, length, true, INSTsource::outside, INSTkindTable);
}
