// print/printdialogs: the page setup window (98) and the destination dialog (90), modal windows of
// the program's own.
//
// The page setup window chooses the printer (the machine's print queues), its paper, the
// orientation, the copies and the pages to print; the destination dialog chooses where output
// goes among the destinations offered to the user and the file it writes (the print file, the
// export file, or the PDF file the printer prints into instead of its queue). Both edit a copy
// and give it back only when the user confirms. Keys: Tab moves between the lists and entries,
// the arrows move in a list, Return confirms and Escape cancels. Where nobody can answer (server
// mode, a display that takes no input) they answer as cancelled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows/dialogfields.h"

struct PRIjob;
struct PRIportSettings;
struct PRIsettings;
class priobj;

inline constexpr std::uint32_t PRIwindowPageSetup = 98;
inline constexpr std::uint32_t PRIwindowDestination = 90;
// Fields of the page setup window.
enum : std::int32_t {
    PRIpsPrinterLabel = 1,
    PRIpsPaperLabel = 2,
    PRIpsCopiesLabel = 3,
    PRIpsPrinters = 100,
    PRIpsCopies = 104,
    PRIpsAllPages = 105,
    PRIpsSomePages = 106,
    PRIpsPageText = 107,
    PRIpsPapers = 110,
    PRIpsOrientation = 111,
};
// Fields of the destination dialog; its settings button opens the chosen destination's settings
// window (the port's).
enum : std::int32_t { PRIddListLabel = 1, PRIddFileLabel = 2, PRIddList = 4, PRIddFileName = 101, PRIddSettings = 102 };
inline constexpr std::uint32_t PRIwindowPortSettings = 97;
// Fields of the port settings window: the port list, the rates, the groups of options (data
// bits, stop bits, parity, handshake: one field each) and the port profiles.
enum : std::int32_t {
    PRIpwPorts = 100,
    PRIpwRates = 110,
    PRIpwSevenBits = 114,
    PRIpwEightBits = 115,
    PRIpwOneStop = 116,
    PRIpwTwoStops = 117,
    PRIpwParityNone = 118,
    PRIpwParityEven = 120,
    PRIpwHandshakeNone = 121,
    PRIpwHandshakeHardware = 123,
    PRIpwProfiles = 1060,
};
// The text output window of the clipboard and the text file: paged output with a form feed and
// a page length, lines cut at a width, and the character cell as characters and lines per inch.
// An option alone in its group turns on and off; the form feed is there only with paged output.
inline constexpr std::uint32_t PRIwindowTextOutput = 96;
enum : std::int32_t {
    PRItoPaged = 311,
    PRItoFormFeed = 312,
    PRItoPageLength = 313,
    PRItoPageLengthLabel = 1050,
    PRItoCutLines = 321,
    PRItoPageWidth = 322,
    PRItoPageWidthLabel = 1054,
    PRItoCellWidthLabel = 5,
    PRItoCellHeightLabel = 6,
    PRItoCharsPerInch = 11,
    PRItoLinesPerInch = 12,
};
inline constexpr int PRItextNoProfile = 242, PRItextPortRates = 10350;
inline constexpr std::int32_t PRIdlgOk = 254, PRIdlgCancel = 255;
inline constexpr int PRItextPortrait = 29012, PRItextLandscape = 29013;

// A list of lines in a dialog: one chosen, chosen by a click or the arrows.
class fldprintchoices : public fldbasic {
public:
    using fldbasic::fldbasic;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void setLines(std::vector<std::string> lines, std::int32_t chosen);
    void choose(std::int32_t line);
    std::int32_t chosen() const { return chosen_; }  // 0-based; -1 none
    const std::vector<std::string>& lines() const { return lines_; }
    // The line at a point of the field's client area, or -1.
    std::int32_t lineAt(std::int32_t y) const;
    bool focused = false;

private:
    std::vector<std::string> lines_;
    std::int32_t chosen_ = -1;
};

// A line of typed text in a dialog.
class fldprinttyped : public fldbasic {
public:
    using fldbasic::fldbasic;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void setValue(const std::string& text);
    const std::string& value() const { return value_; }
    void type(char c);
    void backspace();
    bool focused = false;
    bool digitsOnly = false;

private:
    std::string value_;
};

// One option of a group in a dialog, drawn as a round box and its label: choosing it clears the
// others of its group (the fields numbered first to last).
class fldprintoption : public fldbasic {
public:
    using fldbasic::fldbasic;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void setOn(bool on);
    bool on() const { return on_; }
    std::string label;
    std::int32_t first = 0, last = 0;

private:
    bool on_ = false;
};

// The window of either dialog: its fields by number, the focus among its lists and entries, and
// what confirming and cancelling do.
class fldprintdialog : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    ~fldprintdialog() override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // A key of the modal loop: true when the dialog used it.
    bool key(const os::Msg& message);
    void click(os::Win target, std::int32_t y);
    void focus(fldbasic* field);
    fldprintchoices* list(std::int32_t number) const;
    fldprinttyped* entry(std::int32_t number) const;
    // The user confirms or cancels: the window closes when the choice is taken.
    virtual bool confirm() = 0;
    void cancel();
    // Ends the dialog: its loop stops and its window closes.
    void finish(bool ok);
    // A list's or a group's choice changed (the destination dialog shows the file of the
    // destination chosen).
    virtual void chosenChanged(std::int32_t) {}
    fldprintoption* option(std::int32_t number) const;
    // Chooses an option of a group: the others of its group are cleared.
    void chooseOption(std::int32_t number);
    // The option chosen of the group first to last, or 0.
    std::int32_t chosenOption(std::int32_t first, std::int32_t last) const;
    void setFocusOrder(std::vector<fldbasic*> order) { focusOrder_ = std::move(order); }
    std::vector<fldprintoption*> options;  // the options of its groups, which take clicks
    bool done = false;
    bool confirmed = false;
    bool nested = false;  // opened from another dialog, whose loop goes on
    bool* doneFlag = nullptr;

protected:
    std::vector<fldbasic*> focusOrder_;
    fldbasic* focused_ = nullptr;
};

// The page setup window on a job (none: the global job) for a print object (none: no page
// range): true when the user confirmed; the job then holds the printer and settings chosen.
bool PRIrunPageSetup(PRIjob* job, priobj* object, bool& changed);
// The destination dialog on a copy of the settings: true when confirmed and the settings took the
// choice (a destination that refuses them keeps the dialog open after its message).
bool PRIrunDestinationDialog(PRIsettings& settings, bool parametersOnly);
// The port settings window on the settings of a port: true when confirmed and the settings took
// the choice.
bool PRIrunPortSettings(PRIportSettings& settings);
// The text output window on settings (opened from the destination dialog): true when the user
// confirmed; the settings then hold the paging and the widths chosen.
bool PRIrunTextOutputSettings(PRIsettings& settings);
// The port settings window's parts: its fields made (the lists filled with the ports and the
// rates), the settings shown in it and read back from it, the profile list filled and read, and
// which fields may be used for the port and profile chosen.
void PRIOUTinitPortWindow(fldprintdialog& window);
void PRIOUTshowPortSettings(fldprintdialog& window, const PRIportSettings& settings);
void PRIOUTreadPortSettings(fldprintdialog& window, PRIportSettings& settings);
void PRIOUTfillProfileList(fldprintdialog& window, const PRIportSettings& settings);
void PRIOUTreadProfileName(fldprintdialog& window, PRIportSettings& settings);
void PRIOUTupdatePortFields(fldprintdialog& window);
// The rates the port settings offer (text 10350), and the row of a rate among them: its own, or
// the row before the first greater rate.
std::vector<std::int32_t> PRIportRates();
std::int32_t PRIportRateRow(const std::vector<std::int32_t>& rates, std::int32_t rate);
// The dialog that is open now (any of them), for whoever answers it; null when none.
fldprintdialog* PRIopenPrintDialog();
// The page setup on a job (none: the global job) for a print object: 0, with whether it changed.
int PRIpageSetup(PRIjob* job, priobj* object, bool& changed);
// The print set-up: the same window, the printer's part of the job being chosen there too.
int PRIprintSetup(PRIjob* job, bool& changed);
