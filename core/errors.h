// Error reporting: the one reporter through which every subsystem reports a failure by number,
// the message of an error number, run-time errors of library code, and the lists of error
// handlers that running methods register.
//
// Error numbers: 0 no error; 100 to 65535 the text of that number, 101 standing for the composed
// text (ERRcomposedText, with the number it stands for beside it); other numbers up to 100000 show
// text 1499 with the number; n + 100000 is error n as a method's error code.
//
// A message that no window can show goes to the standard error stream, its "//" line breaks made
// real ones; in server mode it is also an error record of the event log: "Error" and the number,
// then the message's lines (the fourth text holds the lines from the third on).
//
// A fatal report shows its message (or logs it when nothing can show it), cleans up and ends the
// process with exit code -1; it never returns. Tests install a fatal handler that throws instead.
// A non-fatal report shows its message and answers the stored error code (number + 100000 for
// numbers below 100000, larger numbers unchanged). Reports never nest: one raised while another is
// being shown is not shown, but still stores its code or ends the process.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/errnums.h"
#include "core/strings.h"

// file and line name the source of an internal error: file is the reporting module's short tag
// ("DMCRB", "XGDI", "FLDVAL"; one tag per module, never a file name or a path) and line a line
// of it. objectText, when given and not empty, is shown in place of the number's text.
int ERRreport(const char* file, int line, bool fatal, int number, const strxxx* objectText = nullptr,
              bool cleanUp = false);

// For the window layer's OK box where nobody can answer one (server mode, the headless display):
// when the text is the message of an error report being shown, it is written as if no window
// layer could show it, and the answer is true; false for any other text.
bool ERRwriteUnanswered(const strxxx& text);
// Whether the reporter is showing a report's message (through the window layer's OK box).
bool ERRreportShowing();

// ERRreport with no file name, line 0 and no clean-up.
int ERRreportNoLocation(bool fatal, int number, const strxxx* objectText = nullptr);

// Running out of memory: fatal error ERRnoMemory from the source's line. Every layer reports it
// here, naming itself by its module tag (e.g. "DMCRB").
[[noreturn]] void ERRoutOfMemory(const char* source, int line);

// The message of an error: the object text when given and not empty, else by the number.
void ERRgetText(int number, const strxxx* objectText, strxxx& out);

// Icons of the shell's message boxes.
inline constexpr int MSGiconStop = 16;
inline constexpr int MSGiconQuestion = 32;
inline constexpr int MSGiconWarning = 48;
// An OK message box with the message of a text or error number and an icon, through the shell's
// box (core services); nothing is shown without a shell.
void MSGokTextIcon(int number, int icon);
// A No/Yes question (No is the default button) with an icon, through the same box; true only
// for Yes, false without a shell.
bool MSGnoYesIcon(const strxxx& text, int icon);

// The composed text: code that reports error 101 builds its message here first and keeps the
// error number it stands for beside it.
extern str255 ERRcomposedText;
void ERRsetComposed(const strxxx& text, int number);
int ERRcomposedNumber();

// Set by the first fatal report and never cleared: the process is ending.
bool ERRfatalReported();
// How many non-fatal errors were reported so far: a caller compares two counts to learn whether
// work it ran reported one.
int ERRreportCount();

// What ends the process after a fatal report. The handler gets the error number; when it returns,
// the process still ends. An empty handler restores the real exit.
void ERRsetFatalHandler(std::function<void(int number)> handler);

// An error that library code met while running: logged once per distinct error in server mode,
// else written to the trace log and the error file.
void RTreportRuntimeError(const char* file, int line, int number, const strxxx* objectText = nullptr);
// The run-time errors logged so far, oldest first: message, detail, method and line, as the
// program's texts hold them.
std::vector<std::array<std::string, 4>> ERRloggedErrors();

// Appends "text: detail" and a line end, in UTF-8, to "INTERROR.TXT" in the program's folder when
// that file exists.
void ERRappendToErrorFile(const strxxx& text, const strxxx& detail);

// A registered error handler: its owner, two numbers that name it within the owner, whether it
// takes errors of any owner, and the range of numbers it handles (both 0: every error).
struct ERRowner {
    uintptr_t object = 0;
    uint32_t serial = 0;
    bool operator==(const ERRowner&) const = default;
};
struct ERRhandler {
    ERRowner owner;
    uint16_t number1 = 0;
    uint16_t number2 = 0;
    uint8_t anyOwner = 0;
    int32_t lowest = 0;
    int32_t highest = 0;
    // The extended form carries a text and a value.
    bool extended = false;
    str255 text;
    int32_t value = 0;
    ERRhandler* next = nullptr;
};

struct ERRhandlerSnapshot;

class ERRhandlerList {
public:
    ERRhandlerList() = default;
    ~ERRhandlerList();
    ERRhandlerList(const ERRhandlerList&) = delete;
    ERRhandlerList& operator=(const ERRhandlerList&) = delete;

    static constexpr int16_t maxEntries = 32767;

    // An entry equal to one already listed (owner, numbers and range; the flag is not compared) is
    // dropped and answers true. A highest of 0 is stored as the lowest. False when full.
    bool add(const ERRowner& owner, uint16_t number1, uint16_t number2, bool anyOwner, int32_t lowest, int32_t highest,
             const strxxx* text = nullptr, int32_t value = 0);
    // Steps from the head: cursor 0 starts; false (and cursor 0) at the end.
    bool next(ERRowner& owner, uint16_t& number1, uint16_t& number2, int& cursor) const;
    static bool matches(const ERRhandler& entry, int32_t number);
    // The first entry that handles the number and belongs to the owner or takes any owner (unless
    // the owner refuses shared handlers); the outs are cleared when there is none.
    bool findFirst(int32_t number, const ERRowner& owner, bool ownerRefusesShared, ERRowner& foundOwner,
                   uint16_t& number1, uint16_t& number2) const;
    // After the entry named by owner and numbers, the 1-based position of the next one that
    // handles the number and belongs to the owner (or takes any); 0 with cleared outs when none.
    int findNext(int32_t number, const ERRowner& owner, uint16_t number1, uint16_t number2, ERRowner& foundOwner,
                 uint16_t& foundNumber1, uint16_t& foundNumber2) const;
    bool contains(const ERRowner& owner, uint16_t number1, uint16_t number2) const;
    // As contains; the entry found becomes the current one.
    bool findEqual(const ERRowner& owner, uint16_t number1, uint16_t number2);
    // Removes every entry with that owner and those numbers; true when one was removed.
    bool remove(const ERRowner& owner, uint16_t number1, uint16_t number2);
    // Removes the first extended entry with that owner and those numbers, giving its value and text.
    bool take(const ERRowner& owner, uint16_t number1, uint16_t number2, int32_t& value, strxxx& text);
    // Removes every entry (object 0) or those whose owner object is the one given.
    void removeAll(uintptr_t object);
    // A copy of every entry, to put back after a method returns.
    ERRhandlerSnapshot* snapshot() const;
    bool restore(const ERRhandlerSnapshot* copy);
    static void freeSnapshot(ERRhandlerSnapshot* copy);
    // Frees every entry; a count that does not come out at 0 is fatal error 8224.
    void clear();

    int16_t count() const { return count_; }
    const ERRhandler* head() const { return head_; }
    const ERRhandler* current = nullptr;

private:
    using Key = std::tuple<uintptr_t, uint32_t, uint16_t, uint16_t, int32_t, int32_t>;
    static Key keyOf(const ERRhandler& e);
    void unlink(ERRhandler** link);

    int16_t count_ = 0;
    ERRhandler* head_ = nullptr;
    std::set<Key> keys_;  // what add compares, so that adding does not walk the chain
};
