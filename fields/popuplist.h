// fields/popuplist: the popup list field. It shows one line of a list in a button-like box; a
// press of the left button pops up a menu of the list's lines (at most 255, the current line or,
// with multiple selection, the selected lines checked), and the line chosen there becomes the
// list's current line and is reported as a click (event 5) carrying the line. With multiple
// selection the choice toggles the line's selection and is reported even when it is the current
// line; with single selection choosing the current line again says nothing.
//
// fldplistbase holds its own list; the window-class popup list (fldplist) is bound to a list
// variable by its data name and takes its line texts from an optional calculation, evaluated with
// the line as the list's current line (column 1 of the line without one). The popup itself belongs
// to the menu layer above and is reached through FLDservices::trackPopupLines (services.h).
//
// A press within the double-click time after any field's popup closed does not open it again
// (the press that closed the popup over the field).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "fields/field.h"
#include "fields/services.h"
#include "fields/textcalc.h"
#include "rows/lsthandle.h"

// The most lines a popup offers.
inline constexpr int32_t PLISTmaxLines = 255;
// Flags of a popup list.
enum : uint8_t { PLISTrefetch = 0x01, PLISTowns = 0x02, PLISTshownSelected = 0x04, PLISTpressed = 0x08 };
// Properties of popup lists: 463 multiple selection, 500 the list (a copy; read only); 436 and 444
// the line calculation, 443 the data name, 494 the border kind (as the popup menu field's).
inline constexpr int PLISTpropMultiple = 463, PLISTpropList = 500, PLISTpropCalc = 436, PLISTpropText = 444,
                     PLISTpropDataName = 443;

class fldplistbase : public fldbasic {
public:
    explicit fldplistbase(const FLDCREATE* record);
    ~fldplistbase() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    void setDefaultStyle() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;

    // The text of a line: column 1 of it here.
    virtual std::string lineText(int32_t line);
    // The popup's lines (at most 255); current gets the current line when it is among them, else 0.
    virtual std::vector<FLDpopupLine> buildLines(int32_t& current);
    // Fetches the list again (nothing here).
    virtual void refreshList() {}

    // Takes another list (the old one freed when owned; none with owns makes a new empty list).
    void setList(qlist* other, bool owns);
    // The list, fetched first when it must be.
    qlist* getList();
    // Redraws the box when the current line (or its selection) is not the one last drawn.
    void checkChanged();
    // Makes a line the current line as a choice from the popup: the selection toggles with
    // multiple selection, and event 5 with the line is sent when the line changed or with
    // multiple selection. False when the line is not one of the list's.
    bool chooseLine(int32_t line);

    bool multiple = false;
    lsthandle list;
    int32_t shownLine = 0;
    uint8_t plFlags = PLISTowns;

private:
    void fetchIfFlagged();
    // The hover look of the system popup button: the mouse is held while the pointer is over the
    // box and let go when it leaves (or a press opens the popup).
    void trackHover(os::Win win, qpoint point);
    void endHover();
    // Opens the popup below the field; answers the ticks at which it closed (0: it did not open).
    uint32_t openPopup(bool fromMouse);
};

class fldplist : public fldplistbase {
public:
    explicit fldplist(const FLDCREATE* record);

    std::string lineText(int32_t line) override;
    void refreshList() override;
    void refreshData(bool redraw) override;
    void updateState() override
    {
        bool gate = false;
        FLDapplyEntryRule(this, FLDwindowEntryMode(this, gate) == 2);
    }
    // Code 112 (a queued click with a line) chooses that line, as the popup would.
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // Binds the field to a list variable (an empty reference: none); the list is fetched again.
    void setDataRef(const FVALREF& ref);
    // The line texts' calculation, read in the field's context; false (nothing changed) when the
    // text does not read as one. An empty text takes the calculation away.
    bool setCalculation(const std::string& text);

    const FVALREF* getDataRef() override { return dataRef.isNull() ? nullptr : &dataRef; }
    FVALREF dataRef;
    RECREF context;
    FLDtextCalc calc;
};

// Whether a field shows a column of the current line of the list of that name (its data name is
// the list's name, a dot and more).
bool FLDshowsLineOf(fldbasic* field, const std::string& listName);
// The fields after a field in tab order that show a line of the list show their data again, up to
// the first that does not; answers how many did.
int FLDrefreshLineFollowers(fldbasic* field, const std::string& listName);
// The text of column 1 of a line of a list (OS characters); empty for a line it does not have.
std::string FLDlineFirstColumn(qlist* list, int32_t line);
// The popup list a field is, or null.
fldplistbase* FLDasPopupList(fldbasic* field);
// The border kind of a field's window (0 without one).
int16_t FLDwindowBorderKind(const fldbasic* field);
// The colour of the system popup look: that of the nearest field at or above that is not
// transparent (its foreground for pattern 1, else its background).
uint32_t FLDsystemLookColour(fldbasic* field);
// The properties of popup lists (463, 500, 436, 444, 443 and 494); false for others.
bool FLDpopupListAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
