// fields/statusbar: the status bar, a strip of up to 20 panes along a window's edge. Each pane has
// a width, an alignment group (left, right, centred), optional stretching into the spare width, a
// border and a separator, a text, a colour and an optional progress display. Pane 1 carries the
// window's help and status messages.
//
// The panes come from the field's text, a list of specifications "width{KEYWORD|KEYWORD}"
// separated by ","; the keywords are the first words of texts 24710 to 24714.
//
// Invariants: at most 20 panes; every pane operation ignores pane numbers outside 1 to the count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/textcalc.h"

inline constexpr int32_t FLDkindStatusBar = 1067;
inline constexpr int SBARmaxPanes = 20;

// Pane flags.
enum : uint32_t {
    SBARbordered = 0x40000000,
    SBARborderMask = 0x0F,  // 0 plain, 1 sunken, 2 raised, others no frame
    SBARstretchMask = 0x70,
    SBARstretch = 0x10,  // the pane takes the bar's spare width
    SBARgroupMask = 0x380,
    SBARgroupShift = 7,
};
enum : int { SBARgroupLeft = 0, SBARgroupRight = 1, SBARgroupCentred = 2 };
// The keywords' texts and the flags they add.
inline constexpr int SBARfirstKeywordText = 24710;
inline constexpr uint32_t SBARkeywordFlags[] = {0x40000000, 0x40000001, 0x40000002, 0x10, 0x80};
// A pane added by property 895: sunken and bordered, 60 wide.
inline constexpr uint32_t SBARaddedFlags = 0x40000001;
inline constexpr int32_t SBARaddedWidth = 60, SBARdefaultWidth = 10;
inline constexpr uint32_t SBARdefaultColour = 0x80000008;
// The colour a pane outside the bar answers.
inline constexpr uint32_t SBARnoPaneColour = 0x8000000F;

struct SBARpane {
    uint32_t flags = 0;
    int32_t width = 0;
    bool separator = false;
    // The text: square-bracket calculations, read in the bar's context and evaluated each time the
    // pane is drawn or its text is read.
    FLDtextCalc text;
    uint32_t colour = SBARdefaultColour;
    int32_t minimum = 0, maximum = 0, value = 0;
    int32_t icon = -1;
    int32_t justification = 0;  // 0 left, 1 right, other centred
    bool progress = false;
    bool cut = false;

    int group() const { return int((flags & SBARgroupMask) >> SBARgroupShift); }
    bool stretches() const { return flags & SBARstretchMask; }
};

// What a progress pane shows: the filled width and the text.
struct SBARprogress {
    int32_t percent = 0;
    int32_t filled = 0;
    std::string text;
};

class fldstatusbar : public fldbasic {
public:
    explicit fldstatusbar(const FLDCREATE* record);
    void createWindow(FLDCREATE& record) override;
    void setDefaultStyle() override;
    bool eraseBackground(os::Win, os::Dc*) override { return true; }
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    // Reads the pane specifications of a text (the field's text when its window is made).
    void readSpecification(const std::string& text);
    // Grows the panes to index (-1: one more) with the width and flags, or cuts them to index.
    void addPanes(int index, int32_t width, uint32_t flags);
    int count() const { return int(panes.size()); }
    SBARpane* pane(int n) { return n >= 1 && n <= count() ? &panes[size_t(n - 1)] : nullptr; }
    // The pane's rectangle in a client rectangle; all -1 when it is not shown.
    qrect paneRect(int n, const qrect& client);
    // Stores a pane's text already tokenized in the bar's context (a text with calculations in
    // square brackets) and redraws the pane: at once, or only invalidated. False when the pane is
    // not there.
    bool setPaneText(int n, const uint8_t* bytes, int32_t length, bool now);
    // Invalidates a pane's rectangle; with now the bar is painted at once.
    void redrawPane(int n, bool now);
    // While the window shows a temporary message: the pane that shows it (the current pane, else
    // pane 1) keeps its own text, put back afterwards. Saving again before the text is put back
    // keeps the first text; putting back without a saved text changes nothing.
    int messagePane();
    void saveCurrentText();
    void restoreCurrentText();
    // A pane's settings back to their defaults: the default colour, no progress (minimum, maximum
    // and value 0), no icon, left justified, no text.
    void resetPane(int n);
    // The pane settings. Every one ignores a pane outside 1 to the count: the getters then answer
    // 0 (the colour 0x8000000F, the icon and the flags -1); with redraw a setter redraws the pane.
    void setColour(int n, uint32_t colour, bool redraw);
    uint32_t getColour(int n);
    void setIcon(int n, int32_t icon, bool redraw);
    int32_t getIcon(int n);
    void setJustification(int n, int32_t justification, bool redraw);
    int32_t getJustification(int n);
    void setProgressMin(int n, int32_t minimum, bool redraw);
    int32_t getProgressMin(int n);
    void setProgressMax(int n, int32_t maximum, bool redraw);
    int32_t getProgressMax(int n);
    // A new value always redraws the pane.
    void setProgressValue(int n, int32_t value);
    int32_t getProgressValue(int n);
    // Switching progress on sets minimum 0, maximum 100 and centred text.
    void setProgress(int n, bool on, bool redraw = false);
    bool isProgress(int n);
    // The pane's flags (-1 outside); new flags redraw the whole bar.
    int32_t getPaneFlags(int n);
    void setPaneFlags(int n, uint32_t flags);
    SBARprogress progressOf(int n, int32_t paneWidth);
    // The current pane starts without progress; with redraw the bar is drawn again.
    void setCurrentPane(int n, bool redraw = false);
    // Whether any pane has a frame.
    bool hasBorderedPane() const;
    // The line along the edge that faces the window (the bar's top edge, or its bottom edge when
    // the bar is at the window's top): 0 none, 1 one line, 3 and 6 two lines; the bar's border
    // makes room for it.
    void setEdgeStyle(int16_t style);
    // Pane 1 edited in place: with an edit target and the parent's consent (message 1025 code 2),
    // an entry field over the pane takes the keyboard with the pane's text; Return or Enter keeps
    // what was typed (as a help message with code 1 does: the pane takes it and the parent hears
    // of it), Escape leaves the pane as it was, and the focus moving away keeps the text too.
    // False when nothing opened.
    bool editFirstPane();
    // The open editor, or null.
    flded* paneEditor() const;
    // Ends the edit: keeping the editor's text or not.
    void finishEdit(bool keep, bool giveFocusBack);

    // A pane's content inside its frame: its progress display, or its text evaluated now in its
    // colour and justification, clipped to the pane and the client rectangle.
    void drawPane(os::Dc* dc, int n, const qrect& paneArea, const qrect& client);

private:
    void drawFrame(os::Dc* dc, const SBARpane& p, const qrect& r);
    void paintDesignMarks(os::Dc* dc, int n, const qrect& r);
    bool drawText(os::Dc* dc, const std::string& shown, int32_t justification, uint32_t colour, const qrect& area,
                  const qrect& clipTo);
    void drawProgress(os::Dc* dc, int n, const qrect& inner);
    int32_t edgeRoom() const;
    void paintEdge(os::Dc* dc, const qrect& r);

public:

    std::vector<SBARpane> panes;
    // The object for which pane 1 may be edited in place (set by the owner; none by default): with
    // one, pane 1's text shows as the bar's tip when it did not fit.
    void* editTarget = nullptr;
    // Where the panes' calculations find their names: the window instance (set by the owner).
    RECREF context;

    // The editor of pane 1 (made on first use, hidden while no edit runs).
    flded* editor = nullptr;
    uint32_t editorSerial = 0;
    bool editing = false;
    fldbasic* focusBefore = nullptr;
    uint32_t focusBeforeSerial = 0;
    // The message pane's own text (its tokens) while a temporary message shows.
    bool textSaved = false;
    std::string savedText;

    int16_t edgeStyle = 0;
    bool barAtTop = false;

    int16_t currentPane = 0;
    int16_t selectedPane = 0;
    int16_t gap = 5;
    int16_t verticalInset = 1;
    int16_t horizontalInset = 3;
};

fldstatusbar* FLDasStatusBar(fldbasic* field);
// Message 1025: code 1 a help or status message (the text's address in the last word), code 2 the
// question whether pane 1 may be edited in place (the edit target's address in the last word).
inline constexpr uint32_t SBARmHelp = 1025;
inline constexpr uintptr_t SBARhelpText = 1, SBARmayEdit = 2;
// Line n of a list-line field (a status bar's pane): the text (OS characters) is tokenized in the
// field's context and stored, and the pane redrawn (at once, or only invalidated). False, with the
// pane unchanged, for another field, a pane outside 1 to the count or a text that does not
// tokenize.
bool FLDlistLine(fldbasic* field, int n, const std::string& text, bool now);
// The text of line n with its calculations evaluated now; empty for another field, a pane outside
// 1 to the count or a pane without text.
std::string FLDlistLineText(fldbasic* field, int n);
// The status bar's properties: 895 the pane count (in design mode and at run time).
bool FLDstatusBarAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
