// The password prompt of a library: see libpassword.h.
#include "windows/libpassword.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "core/command.h"
#include "core/errnums.h"
#include "core/texts.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/display.h"
#include "windows/prompt.h"

namespace {

constexpr int textPromptTitle = 25109;  // "$" stands for the library's name
constexpr int passwordLevels = 9;
constexpr int longestPassword = 15;

// The level whose password the text is, or -1.
int levelOf(tqappfile& library, const std::string& typed)
{
    std::string upper = typed;
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    str255 text;
    text.set(upper.data(), int(std::min<size_t>(upper.size(), 255)), STRtagOs);
    for (int n = 0; n < passwordLevels; ++n) {
        if (upper.empty()) {
            // Nothing typed equals a level that has no password.
            str255 stored;
            library.getPasswordName(n, stored);
            if (stored.length() == 0)
                return n;
        } else if (library.passwordMatches(n, text)) {
            return n;
        }
    }
    return -1;
}

}  // namespace

int LIBPWDprompt(libfile* lib)
{
    if (!lib || !APPlibIsOpen(lib))
        return 1;
    auto* library = static_cast<tqappfile*>(lib);
    const int16_t heldIndex = library->passwordIndex;
    const int16_t heldLevel = library->accessLevel;
    // No level while the prompt is open: the library's methods wait and nothing changes it.
    APPlogOffLibrary(library);
    str255 title;
    RESloadString(textPromptTitle, title);
    title.insertstr(library->internalName);
    title.convertCharset(STRtagOs);
    std::string name(reinterpret_cast<const char*>(title.chars()), size_t(title.length()));
    for (char& ch : name)
        if (ch == '/')
            ch = ' ';
    auto request = std::make_unique<MISCpromptRequest>();
    request->text = name + "/" + name + "/0/" + std::to_string(longestPassword);
    request->flags = MISCflagCancel | MISCflagUpper | MISCflagPassword;
    int granted = -1;
    request->validate = [library, &granted](const std::string& typed) {
        granted = levelOf(*library, typed);
        if (granted < 0)
            os::displayBeep();
        return granted >= 0;
    };
    if (MISCrunPromptWindow(std::move(request)) != 0) {
        // A prompt is open already: this library keeps the level it had.
        library->passwordIndex = heldIndex;
        library->accessLevel = heldLevel;
        return 0;
    }
    if (!APPlibIsOpen(lib))
        return 0;
    if (granted >= 0) {
        APPsetPassword(library, granted);
        return 0;
    }
    // Given up: the library closes, its waiting methods with it.
    APPcloseLibrary(library, false);
    return 0;
}

void LIBPWDaskAccess(libfile& library) { LIBPWDprompt(&library); }

bool LIBPWDrunCommand(qcmdevent& command)
{
    if (command.command != ACMDlibraryPassword)
        return false;
    LIBPWDprompt(static_cast<libfile*>(command.library));
    return true;
}
