// The window targets' shared set-up: see screen.h.
#include "fuzz/screen.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "core/queue.h"
#include "core/registry.h"
#include "core/strings.h"
#include "fields/field.h"
#include "fuzz/harness.h"
#include "libbuild/libsource.h"
#include "library/classcache.h"
#include "library/classrecords.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/input.h"
#include "os/message.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/appinit.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "rows/crb.h"

namespace {

// Runs what the window system holds, at most `limit` messages: a damaged class must not keep a
// window posting to itself for ever.
void runMessages(int limit)
{
    os::Msg m;
    for (int n = 0; n < limit && os::msgPeek(m); ++n)
        os::msgDispatch(m);
}

// Takes messages off without dispatching them, so no window procedure runs. A paint message has
// its window validated instead, since a window left invalid can go on asking to be painted; the
// count ends the loop in any case.
void dropMessages()
{
    os::Msg m;
    for (int n = 0; n < 10000 && os::msgPeek(m); ++n)
        if (m.id == os::msg::paint)
            os::winValidateRect(m.win, nullptr);
}

// The stored records of every class of the source libraries, as built.
std::map<std::pair<tqappfile*, int32_t>, std::string>& originals()
{
    // Allocated once and not deleted, so the map outlives static destruction. The key pairs the
    // library with the class number because two libraries can use the same number.
    static auto* m = new std::map<std::pair<tqappfile*, int32_t>, std::string>;
    return *m;
}

// Walks the classes from number 0 and stores each record in packed form. A class whose record
// cannot be fetched gets no entry, and FUZZoriginalRecord then answers an empty string for it.
void keepOriginals(tqappfile& lib)
{
    int32_t number = 0;
    str255 name;
    int kind = 0;
    while (lib.nextClass(number, name, kind, true, true)) {
        crb* record = nullptr;
        if (lib.getClassRecord(number, record, false) == 0 && record) {
            std::string bytes;
            LIBpackRecord(*record, bytes);
            originals()[{&lib, number}] = bytes;
            lib.releaseClassRecord(number);
        }
    }
}

}  // namespace

// The order matters: the runtime and the queue come first, the window class is registered before
// the frame is created from it, and WND_init is given the finished frame.
void FUZZstartDisplay()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FUZZstartRuntime();
        if (!EVTmainQueue())
            EVTcreateMainQueue();
        appshell shell;
        FUZZcheck(APPregisterClasses(shell) == 0);
        os::ClassInfo c;
        c.name = "ZvFuzzFrame";
        c.proc = os::winDefProc;
        os::classRegister(c);
        os::CreateInfo ci;
        ci.className = "ZvFuzzFrame";
        ci.style = os::ws::popup | os::ws::visible;
        ci.width = 800;
        ci.height = 600;
        os::Win frame = os::winCreate(ci);
        APPshell().frame = frame;
        os::activeSet(frame);
        GDI_init(nullptr, nullptr, 0, nullptr);
        WND_init(nullptr, nullptr, frame);
        FLDresetGlobals();
    });
}

// The name alone is the key: a second call with the same name returns the first library and
// ignores its sources.
tqappfile* FUZZsourceLibrary(const char* name, const std::vector<std::string>& sources)
{
    static std::map<std::string, tqappfile*> made;
    auto it = made.find(name);
    if (it != made.end())
        return it->second;
    FUZZstartRuntime();
    namespace fs = std::filesystem;
    const fs::path root = fs::path(FUZZfolder()) / name;
    // Clears what an earlier run left, so that the folder read below holds only these sources.
    fs::remove_all(root);
    fs::create_directories(root / "src");
    int n = 0;
    // Sources become c1.cls, c2.cls and so on. Each stream is a temporary, closed at the end of
    // its statement, so the files are complete before LSreadFolder reads them.
    for (const std::string& text : sources)
        std::ofstream(root / "src" / ("c" + std::to_string(++n) + ".cls"), std::ios::binary) << text;
    std::vector<LSclass> classes;
    LSerror error;
    FUZZcheck(LSreadFolder((root / "src").string(), classes, error));
    const fs::path file = root / "lib.lbs";
    FUZZcheck(LSbuildLibrary(classes, file.string(), error) == 0);
    tqappfile* lib = nullptr;
    LIBopenOptions options;
    FUZZcheck(APPopenLibrary(lib, str255(file.c_str(), STRtagOs), FILEfolder(), options) == 0 && lib);
    // Must come before a target replaces a record, or the damaged bytes would be kept as the
    // original.
    keepOriginals(*lib);
    made[name] = lib;
    return lib;
}

int32_t FUZZclassIn(tqappfile& lib, const char* name)
{
    int32_t number = 0;
    int kind = 0;
    FUZZcheck(lib.findClassByName(str255(name, STRtagInternal), number, kind, true, true));
    return number;
}

// Changes the cached record only; the library file keeps its own. The unpacking error is not
// looked at: damaged bytes are expected, and only a null record fails the check.
void FUZZreplaceClassRecord(tqappfile& lib, int32_t number, std::string_view bytes)
{
    lib.setClassChanged(number, false);
    lib.dropClass(number);
    int error = 0;
    crb* record = LIBunpackRecord(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()), error);
    FUZZcheck(record != nullptr);
    // As the library's loader does: the flags slot follows the class table's row.
    record->growColumns(LIBslotFlags);
    const int32_t flags = lib.getClassFlags(number);
    if (record->getLong(LIBslotFlags) != flags)
        record->setLong(LIBslotFlags, flags);
    // Comes after the flags are set, so that this adjustment does not count as a change to the
    // record.
    record->clearChangedDeep();
    str255 name;
    lib.getClassName(number, name);
    LIBcache::get().add(&lib, number, &name, record);
}

const std::string& FUZZoriginalRecord(tqappfile& lib, int32_t number)
{
    static const std::string none;
    auto it = originals().find({&lib, number});
    return it == originals().end() ? none : it->second;
}

void FUZZrestoreClass(tqappfile& lib, int32_t number)
{
    FUZZreplaceClassRecord(lib, number, FUZZoriginalRecord(lib, number));
    // The replacement above cleared the changed mark, so it is set here for the write-back and
    // cleared again afterwards.
    lib.setClassChanged(number, true);
    FUZZcheck(lib.writeBackClass(number, nullptr) == 0);
    lib.setClassChanged(number, false);
}

void FUZZpumpWindows()
{
    runMessages(2000);
    if (EVTmainQueue())
        EVTmainQueue()->process();
    // The windows are gathered first, because painting runs window code that may change the list
    // being enumerated.
    std::vector<os::Win> tops;
    os::winEnumTop([&](os::Win w) {
        tops.push_back(w);
        return true;
    });
    for (os::Win w : tops) {
        os::winInvalidateRect(w, nullptr, true);
        os::winUpdate(w);
        os::winEnumChildren(
            w,
            [](os::Win child) {
                os::winUpdate(child);
                return true;
            },
            true);
    }
    runMessages(2000);
}

void FUZZclearWindows()
{
    XWNDcloseAll();
    XWNDfreePending();
    // The design environment's windows too (editors, browsers, design windows): closing one may
    // close others, so each is checked to be there still.
    std::vector<std::pair<xwnd*, uint32_t>> open;
    // The serial is kept beside the pointer so that REGisLive can be asked before the pointer is
    // followed; the closed flag is read only after that.
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        open.emplace_back(o, o->serial);
    for (auto [o, serial] : open)
        if (REGisLive(o, XWNDtag, serial) && !o->closed)
            XWNDclose(o, 1, 0);
    XWNDfreePending();
    INSTcloseAll();
    runMessages(2000);
    if (EVTmainQueue())
        EVTmainQueue()->clear();
    // Closing instances and running messages can leave further windows pending, hence another
    // pass.
    XWNDfreePending();
    os::captureRelease();
    os::inputFlush();
    dropMessages();
    xwnd* left = nullptr;
    FUZZcheck(!XWNDnextWindow(left));
}
