// libfile: the base of every library object. It holds what does not depend on the library's
// file: the registry of all library objects, the library's place in the chain of open libraries
// and its settings, its access level, the checks and the deferred close when it is to close, its
// start (the start-up task), the icon library, the century base and the week settings.
//
// A library object is registered (tag "LIBF") from construction to destruction, so holders can
// ask libfile::isRegistered before they use a pointer they kept. While a global close of
// libraries runs, libraries that become ready to close wait on the deferred close list and are
// deleted when it ends.
#pragma once

#include <cstdint>

#include "core/registry.h"
#include "core/strings.h"

inline constexpr uint32_t LIBtag = REGtag("LIBF");

// The settings of an open library: one field per slot of the library record (libsettings.cpp
// loads and writes them back).
struct LIBsettings {
    bool flag2 = false, flag4 = false, flag5 = false, flag6 = false, flag7 = false;
    uint8_t byte3 = 0;
    bool flags8to11[4] = {};
    bool flag17 = false, flag19 = false, flag22 = false, flag35 = false, flag44 = false;
    int16_t value18 = 0;
    int16_t values20and21[2] = {};
    int32_t value32 = 0;
    unsigned char stamp33[12] = {};
    uint8_t byte34 = 0;
    int32_t value43 = 0;
    bool flags51and52[2] = {};
    bool flag54 = false, flag55 = false, flag57 = false, flag58 = false;
    int16_t value56 = 96;
    int16_t working56 = 96;
};

class libfile {
public:
    libfile();
    virtual ~libfile();
    libfile(const libfile&) = delete;
    libfile& operator=(const libfile&) = delete;

    // ---- the registry of library objects
    static bool isRegistered(const void* object);
    // The first registered library object, and the next one (the global list).
    static libfile* firstObject();
    libfile* nextObject() const { return nextObject_; }

    // ---- what the library file answers (libfile.h); the base answers "nothing"
    // Releases the support objects and the linked library.
    virtual void release();
    virtual int refuseHiddenClass(const strxxx&) { return 0; }
    virtual int beginWork() { return 0; }
    virtual void endWork(bool) {}
    virtual bool isOpen() const { return false; }
    // A library setting (a slot of the library record) as text, for the start.
    virtual void readSettingText(int, strxxx& out) { out.set("", STRtagInternal); }
    // The number and kind of a class name (show hidden, show all); false when none.
    virtual bool findClassByName(const strxxx&, int32_t&, int&, bool, bool) { return false; }
    // Whether a lookup by name passed over rows of the class table it could not read (a damaged
    // file): a class it did not find may be one of them.
    virtual bool classRowsLost() const { return false; }

    // ---- closing
    // Whether the library may close: asked of every task and instance of it (not when forced).
    static bool canClose(libfile* library, void* task, bool force);
    // Flags the library to close (when asked) and deletes it when no instance of it is left;
    // true when it was deleted.
    static bool closeWhenIdle(libfile* library, bool flagIt);
    // A global close: libraries ready to close wait until endGlobalClose deletes them.
    static void beginGlobalClose();
    static void endGlobalClose();

    // ---- the start: reads setting 47 (the icon library) and opens the start-up task. 0, or the
    // error that kept the start-up task the library names from opening: its class could not be
    // read (a damaged library), or the name names no task class of it (LIBerrNoStartupTask:
    // nothing is opened then, and a caller with a user to see the library may ignore it).
    static int start(libfile* library, bool startupTask, int options, const unsigned char* parameters, int32_t length);
    // The open library that setting 47 names (among those of the same owning task), found once.
    static libfile* iconLibrary(libfile* library);

    // ---- the century base for two-digit years: the stored year when positive, else 1980
    static int centuryBase(const libfile* library);
    static void setCenturyBase(libfile* library, int year);

    // The week settings of the date functions: three values together, and the first day.
    static void getWeekSettings(const libfile* library, int32_t values[3]);
    static void setWeekSettings(libfile* library, const int32_t values[3]);
    static uint8_t firstDayOfWeek(const libfile* library);
    static void setFirstDayOfWeek(libfile* library, uint8_t day);

    // The confirmation before a conversion: message n with the file's path (cut at its start
    // when too long); for 508 a yes asks 507 too. Yes at once while no questions are asked.
    static bool confirmConversion(int message, const strxxx& path);
    static void setNoQuestions(bool on);
    static bool noQuestions();

    // ---- fields of an open library (openlibs.h)
    str255 internalName;
    libfile* next = nullptr;  // the chain of open libraries
    bool keepOpen = false;
    void* owningTask = nullptr;
    void* startupTask = nullptr;
    bool privateLibrary = false;
    bool closing = false;
    bool closeWhenIdleFlag = false;
    bool openedInteractively = false;
    int16_t passwordIndex = -1;
    int16_t accessLevel = -1;
    int16_t accessCompanion = -1;
    LIBsettings settings;
    uint8_t namesAsTyped = 1;
    int centuryYear = 0;
    int32_t weekValues[3] = {};
    uint8_t firstWeekDay = 0;
    libfile* linkedLibrary = nullptr;
    libfile* iconLibraryCache = nullptr;
    bool iconLibraryKnown = false;
    void* support[2] = {nullptr, nullptr};  // the two auxiliary objects (placeholder, DDE)
    // Design settings the notation reads and sets while the library is open (not stored): two
    // bytes of the design environment's own, and whether its class lists show hidden classes.
    uint8_t designByte1 = 0;
    uint8_t designByte2 = 0;
    uint8_t showHiddenClasses = 0;
    // The Help menu command of the library's help line (0: it has none).
    int32_t helpMenuId = 0;

private:
    libfile* nextObject_ = nullptr;
    libfile* prevObject_ = nullptr;
    bool deferred_ = false;
};
