// windows/prompt: the two modal windows of the program's own: the message window with a check box
// that turns a notice off for the future (window 1528), and the prompt window that asks for one
// value (window 680) and stores it into a variable of the caller or a value.
//
// Both run modally on the main context: the window is built from its template and a modal loop
// waits until it closes; timers and the painting of other windows go on meanwhile, other windows
// get no input. Only one prompt window exists at a time. Where nobody can answer (server mode,
// or no display that takes input), the prompt closes at once as its Cancel would: the variable
// keeps its value and the accept flag is false; the message window answers 0.
//
// The prompt text is "message/title/icon/maximum length"; "//" in the message breaks the line.
// Flags: 1 Cancel button, 2 beep, 4 upper case, 8 password (the entry shows "*"), 16 stacked
// layout, 32 the request comes from a method line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/strings.h"
#include "windows/dialogfields.h"

class qevent;
class qcmdevent;

inline constexpr uint32_t MISCmessageWindowId = 1528, MISCpromptWindowId = 680;
inline constexpr int32_t MISCpromptCommand = 680;
inline constexpr int MISCcheckLabelText = 15024;
enum : uint32_t {
    MISCflagCancel = 1,
    MISCflagBeep = 2,
    MISCflagUpper = 4,
    MISCflagPassword = 8,
    MISCflagStacked = 16,
    MISCflagMethodLine = 32,
};
// Fields of the two windows.
enum : int32_t {
    MISCfieldMessage = 1,
    MISCfieldFirst = 2,
    MISCfieldSecond = 3,
    MISCfieldCheck = 4,
    MISCfieldSingle = 5,
    MISCfieldEntry = 10,
    MISCfieldIcon = 11,
    MISCfieldPromptText = 12,
};

struct MISCmessageRequest {
    MISCmessageRequest(const strxxx& text, int labelNumber);
    std::string text;  // OS character set
    int labelNumber = MISCcheckLabelText;
    int result = 0;  // 0 none, 1 first button, 2 second
    int checked = 0;
    bool singleButton = false;
};

struct MISCpromptRequest {
    // From a method line: the prompt text, the variable and the line's options 1 to 5 (1 beep,
    // 2 Cancel, 3 upper case, 4 password, 5 stacked).
    static std::unique_ptr<MISCpromptRequest> fromLine(const strxxx& text, const FVALREF& target, uint32_t options);

    std::string text;  // OS character set
    FVALREF target;
    bool hasTarget = false;
    // Instead of a variable: the value that receives the answer (the caller's).
    fldval* value = nullptr;
    uint32_t flags = 0;
    std::function<bool(const std::string& value)> validate;
    uint8_t* accepted = nullptr;
    fldbasic* owner = nullptr;
};

// The parts of a prompt text: the message lines, the title, the icon and the maximum length
// (below 1: 100000000).
struct MISCpromptParts {
    std::vector<std::string> lines;
    std::string title;
    int32_t icon = 0;
    int32_t maxLength = 100000000;
};
MISCpromptParts MISCsplitPrompt(const std::string& text);

// The prompt window while it is open (tests and the modal loop).
class miscpromptwindow : public fldDialogWindow {
public:
    explicit miscpromptwindow(const FLDCREATE* record);
    ~miscpromptwindow() override;
    std::unique_ptr<MISCpromptRequest> request;
    MISCpromptParts parts;
    std::string entry;  // what the entry holds (OS character set)
    bool selected = false;  // the entry's text is selected (typing replaces it)
    bool cancelVisible = false;
    bool done = false;
    bool acceptedValue = false;
    int refusals = 0;
    fldbasic* entryField = nullptr;
    fldbasic* messageField = nullptr;
    // The user's actions (the modal loop turns keys and clicks into these).
    void type(char ch);
    void backspace();
    void ok();
    void cancel();
    void showEntry();
};
miscpromptwindow* MISCpromptWindow();

int MISCrunModalWindow(MISCmessageRequest& request, fldbasic* owner);
// 1 when a prompt window is open already (the request is freed), else 0 once it has closed.
int MISCrunPromptWindow(std::unique_ptr<MISCpromptRequest> request);
// The prompt command's queued request (application command 680 carrying the request).
qevent* MISCpromptEvent(const strxxx& text, const FVALREF& target, uint32_t options);
// Application command 680: runs the prompt it carries; false for other commands.
bool MISCrunPromptCommand(qcmdevent& command);
// The window layer's application commands: 680 here, the others to the window instances.
int MISCappCommand(qcmdevent& command);
// Deletes the top field of a window object that goes: the program's own windows' and window
// instances' (others have owners of their own).
void WNDdestroyRoot(fldbasic* root);
// The accept flag of the last prompt from a method line (the method's flag).
bool MISClastPromptAccepted();

// Whether a person can answer a modal window here: false in server mode. Tests may force it.
void MISCsetInteractive(int state);  // -1 as the program decides, 0 no, 1 yes
bool MISCinteractive();
