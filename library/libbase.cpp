// The library object base: see libbase.h.
#include "library/libbase.h"

#include <vector>

#include "core/texts.h"
#include "library/errnums.h"
#include "library/services.h"

namespace {

REGcounter serials;
libfile* firstLib = nullptr;
bool globalClose = false;
std::vector<libfile*> deferredList;
bool questionsOff = false;

constexpr int settingIconLibrary = 47;
constexpr int settingStartupTask = 36;

}  // namespace

libfile::libfile()
{
    REGenter(this, LIBtag, serials.take());
    nextObject_ = firstLib;
    if (firstLib)
        firstLib->prevObject_ = this;
    firstLib = this;
    internalName.set("", STRtagInternal);
}

libfile::~libfile()
{
    if (prevObject_)
        prevObject_->nextObject_ = nextObject_;
    else if (firstLib == this)
        firstLib = nextObject_;
    if (nextObject_)
        nextObject_->prevObject_ = prevObject_;
    for (auto& d : deferredList)
        if (d == this)
            d = nullptr;
    REGleave(this);
}

bool libfile::isRegistered(const void* object) { return object && REGisLive(object, LIBtag); }

libfile* libfile::firstObject() { return firstLib; }

void libfile::release()
{
    linkedLibrary = nullptr;
    iconLibraryCache = nullptr;
    iconLibraryKnown = false;
    support[0] = support[1] = nullptr;
}

bool libfile::canClose(libfile* library, void* task, bool force)
{
    if (!isRegistered(library))
        return true;
    const LIBservices& s = LIBserviceTable();
    if (!force && library->closing)
        return false;
    if (!s.severalTasks || !s.severalTasks())
        force = true;
    else if (task && library->owningTask && library->owningTask != task)
        return false;
    if (s.canCloseInstances && !s.canCloseInstances(*library, task, force))
        return false;
    return true;
}

bool libfile::closeWhenIdle(libfile* library, bool flagIt)
{
    if (!isRegistered(library))
        return false;
    if (flagIt)
        library->closeWhenIdleFlag = true;
    if (!library->closeWhenIdleFlag)
        return false;
    if (globalClose) {
        if (!library->deferred_) {
            library->deferred_ = true;
            deferredList.push_back(library);
        }
        return false;
    }
    const LIBservices& s = LIBserviceTable();
    if (s.instanceCount && s.instanceCount(*library) > 0)
        return false;
    delete library;
    return true;
}

void libfile::beginGlobalClose() { globalClose = true; }

void libfile::endGlobalClose()
{
    globalClose = false;
    std::vector<libfile*> waiting;
    waiting.swap(deferredList);
    for (libfile* l : waiting)
        if (l && isRegistered(l)) {
            l->deferred_ = false;
            closeWhenIdle(l, false);
        }
}

int libfile::start(libfile* library, bool startupTask, int options, const unsigned char* parameters, int32_t length)
{
    if (!isRegistered(library))
        return 0;
    const LIBservices& s = LIBserviceTable();
    library->iconLibraryKnown = false;
    library->iconLibraryCache = nullptr;
    iconLibrary(library);
    bool asked = false;
    int error = 0;
    if (startupTask) {
        str255 name;
        library->readSettingText(settingStartupTask, name);
        int32_t number = 0;
        int kind = 0;
        if (name.length() && library->findClassByName(name, number, kind, true, true) && kind == LIBkindTask) {
            if (library->accessLevel < 0 && s.askAccess) {
                asked = true;
                s.askAccess(*library);
            }
            if (isRegistered(library) && library->isOpen() && library->accessLevel >= 0 && s.openStartupTask)
                error = s.openStartupTask(*library, name, options, parameters, length);
        } else if (name.length() && library->classRowsLost()) {
            // The task may be in a row that could not be read: the library cannot start as made.
            error = LIBerrClassTableDamaged;
        } else if (name.length()) {
            // Not opened, as an open in the design environment wants it; the caller that watches
            // for nobody (server mode) learns that the start-up did not run.
            error = LIBerrNoStartupTask;
        }
    }
    if (isRegistered(library) && library->isOpen() && library->accessLevel < 0 && !asked && s.askAccess)
        s.askAccess(*library);
    return error;
}

libfile* libfile::iconLibrary(libfile* library)
{
    if (!isRegistered(library))
        return nullptr;
    if (library->iconLibraryKnown)
        return isRegistered(library->iconLibraryCache) ? library->iconLibraryCache : nullptr;
    library->iconLibraryKnown = true;
    library->iconLibraryCache = nullptr;
    str255 name;
    library->readSettingText(settingIconLibrary, name);
    if (!name.length())
        return nullptr;
    for (libfile* l = firstLib; l; l = l->nextObject_)
        if (l != library && l->isOpen() && l->owningTask == library->owningTask &&
            l->internalName.compare(name, true) == 0) {
            library->iconLibraryCache = l;
            break;
        }
    return library->iconLibraryCache;
}

int libfile::centuryBase(const libfile* library)
{
    return library && library->centuryYear > 0 ? library->centuryYear : 1980;
}

void libfile::setCenturyBase(libfile* library, int year)
{
    if (library)
        library->centuryYear = year;
}

void libfile::getWeekSettings(const libfile* library, int32_t values[3])
{
    for (int i = 0; i < 3; ++i)
        values[i] = library ? library->weekValues[i] : 0;
}

void libfile::setWeekSettings(libfile* library, const int32_t values[3])
{
    if (library)
        for (int i = 0; i < 3; ++i)
            library->weekValues[i] = values[i];
}

uint8_t libfile::firstDayOfWeek(const libfile* library) { return library ? library->firstWeekDay : 0; }

void libfile::setFirstDayOfWeek(libfile* library, uint8_t day)
{
    if (library)
        library->firstWeekDay = day;
}

void libfile::setNoQuestions(bool on) { questionsOff = on; }
bool libfile::noQuestions() { return questionsOff; }

bool libfile::confirmConversion(int message, const strxxx& path)
{
    if (questionsOff)
        return true;
    const LIBservices& s = LIBserviceTable();
    if (!s.askNoYes)
        return false;
    str255 text;
    RESloadString(message, text);
    str255 shown;
    shown.set(path.chars(), path.length(), path.tag());
    if (text.length() + shown.length() >= 251) {
        int keep = 251 - text.length() - 4;
        if (keep < 0)
            keep = 0;
        str255 cut;
        cut.set(path.chars() + (path.length() - keep), keep, path.tag());
        shown.set("...", STRtagNeutral);
        shown.concat(cut);
    }
    if (!text.insertstr(shown))
        text.concat(shown);
    if (!s.askNoYes(text))
        return false;
    if (message != 508)
        return true;
    RESloadString(507, text);
    return s.askNoYes(text);
}
