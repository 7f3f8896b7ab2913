// The Java machine's hook table: see javahooks.h.
#include "external/javahooks.h"

#include <vector>

#include "external/compstore.h"
#include "external/extnums.h"
#include "platform/shell.h"
#include "platform/wnd.h"

namespace {

ECOslot* hooks = nullptr;
thread_local intptr_t environment = 0;

// Slot numbers.
enum : int {
    slotAccepts = 1,
    slotNewEnvironment = 4,
    slotRelease = 16,
    slotRunning = 20,
    slotClassPath = 21,
    slotStart = 24,
    slotOptions = 31
};

template <typename F>
F hook(int slot)
{
    return hooks && hooks[slot] ? reinterpret_cast<F>(hooks[slot]) : nullptr;
}

// A text as the slots take it: NUL-terminated OS characters and their count with the terminator.
bool textHook(int slot, const std::string& text)
{
    auto f = hook<uint8_t (*)(const char*, int32_t)>(slot);
    if (!f)
        return false;
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return f(buffer.data(), int32_t(buffer.size())) != 0;
}

}  // namespace

ECOslot* JAVAhooks() { return hooks; }
void JAVAsetHooks(ECOslot* table) { hooks = table; }

bool JAVAaccepts(os::Win win)
{
    auto f = hook<uint8_t (*)(os::Win)>(slotAccepts);
    return f && f(win) != 0;
}

intptr_t JAVAnewEnvironment()
{
    auto f = hook<intptr_t (*)()>(slotNewEnvironment);
    return f ? f() : 0;
}

void JAVAreleaseEnvironment(intptr_t* word)
{
    if (auto f = hook<void (*)(intptr_t*)>(slotRelease); f && word && *word)
        f(word);
}

bool JAVAisRunning()
{
    auto f = hook<uint8_t (*)()>(slotRunning);
    return f && f() != 0;
}

bool JAVAsetClassPath(const std::string& path) { return textHook(slotClassPath, path); }
bool JAVAsetOptions(const std::string& options) { return textHook(slotOptions, options); }

bool JAVAstartMachine()
{
    auto f = hook<uint8_t (*)()>(slotStart);
    return f && f() != 0;
}

intptr_t JAVAframeMessage()
{
    os::Win frame = APPshell().frame;
    return frame ? WNDsendMessage(frame, EXTmsgFrameExtension, 0, 0) : 0;
}

intptr_t JAVAenvironment(os::Win win)
{
    if (!JAVAaccepts(win))
        return 0;
    // A machine that does not run yet is started by the frame window, on the user-interface thread.
    if (!JAVAisRunning() && JAVAframeMessage() == 0)
        return 0;
    if (!environment)
        environment = JAVAnewEnvironment();
    return environment;
}

void JAVAforgetEnvironment()
{
    JAVAreleaseEnvironment(&environment);
    environment = 0;
}

std::string JAVAclassPath(const std::string& folder)
{
    std::string path;
    for (const char* part : {"java/JavaCode", "java/JavaCode/JavaCore.jar", "XCOMP/JAVA/CLASSES"})
        path += folder + part + ":";
    return path;
}

std::string JAVAoptions() { return "-Xincgc "; }

intptr_t JAVAstart()
{
    JAVAsetOptions(JAVAoptions());
    JAVAsetClassPath(JAVAclassPath(EXTCOMPprogramFolder()));
    return JAVAstartMachine() ? 1 : 0;
}

int32_t ARRfindNumber(int32_t count, const int32_t* list, int32_t number)
{
    if (!list || count <= 0)
        return 0;
    int32_t low = 1, high = count;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const int32_t at = list[middle - 1];
        if (at == number)
            return middle;
        if (number > at)
            low = middle + 1;
        else
            high = middle - 1;
    }
    for (int32_t k = 1; k <= count; ++k)
        if (list[k - 1] == number)
            return k;
    return 0;
}
