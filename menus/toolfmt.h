// toolfmt: the class format of toolbar classes (class kind 8), the one accessor through which the
// toolbar layer reads and changes a toolbar class.
//
// The class row (slot 3) holds the toolbar's own settings; the line list (slot 4) holds one row
// per control in display order, each with its ident (column 1), name (2), methods (3) and its
// control record (column 5, a nested record of one row). Columns never written read as empty.
// Texts and calculations are kept tokenised against the class: one encoding byte (0 a text with
// bracketed calculations, 1 a calculation) followed by the tokens; an empty column reads as
// encoding 16 without data.
//
// Control idents come from the class row's counter (ident = 1000 + counter) and are never
// reused. Numbers that name a control take either form: above 999 an ident, 1 to the line count a
// line number. A control's full id carries the superclass level of its line in the top byte.
//
// A control description (toolctrldesc) is what the toolbar window builds a control from. It owns
// copies of every token block it carries, so it stays valid after the format is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "calc/valueref.h"
#include "library/instfmt.h"
#include "rows/crb.h"

class fldval;
class notationparams;

inline constexpr int TOOLclassKind = 8;
inline constexpr int TOOLmaxLines = 500;
inline constexpr int32_t TOOLfirstIdent = 1000;  // idents are 1000 + the counter

// Columns of the class row.
enum : int {
    TOOLcolInitialised = 1,
    TOOLcolIdentCounter = 2,
    TOOLcolTitle = 3,
    TOOLcolMovable = 4,
    TOOLcolResizable = 5,
    TOOLcolDockPosition = 7,
    TOOLcolInactive = 8,
    TOOLcolLevelMask = 9,
    TOOLcolHelp = 10,
};

// The line row's column that holds the control record.
inline constexpr int TOOLlineControl = 5;

// Columns of a control record.
enum : int {
    TOOLctlKind = 2,
    TOOLctlText = 3,
    TOOLctlCalculation = 4,
    TOOLctlTooltip = 5,
    TOOLctlChecked = 6,
    TOOLctlActive = 7,
    TOOLctlIcon = 8,
    TOOLctlWidth = 9,
    TOOLctlLevelMask = 10,
    TOOLctlDataRef = 11,
    TOOLctlSecondRef = 12,
    TOOLctlContent = 13,
    TOOLctlHelp = 14,
    TOOLctlListLines = 15,
    TOOLctlDerivedList = 16,
    TOOLctlFontOption = 17,
    TOOLctlFlags = 18,
    TOOLctlNoLine = 19,
};

// Control kinds.
enum : int {
    TOOLkindSeparator = 0,
    TOOLkindButton = 1,
    TOOLkindCheck = 2,
    TOOLkindRadio = 3,
    TOOLkindMenu = 4,
    TOOLkindList = 5,
    TOOLkindDropList = 6,
    TOOLkindComboBox = 7,
    TOOLkindFontList = 8,
    TOOLkindFontSize = 9,
    TOOLkindColour = 10,
    TOOLkindLine = 11,
    TOOLkindPattern = 12,
};

// Notation properties of toolbar classes and their controls.
enum : int {
    TOOLpropName = 1,
    TOOLpropCopyControl = 9,
    TOOLpropIsControl = 10,
    TOOLpropIdent = 25,
    TOOLpropMovable = 231,
    TOOLpropResizable = 236,
    TOOLpropIcon = 250,
    TOOLpropTooltip = 262,
    TOOLpropDockPosition = 271,
    TOOLpropTitle = 400,
    TOOLpropWidth = 404,
    TOOLpropMenuName = 432,
    TOOLpropSecondRef = 435,
    TOOLpropListCalc = 436,
    TOOLpropKind = 441,
    TOOLpropDataRef = 443,
    TOOLpropText = 444,
    TOOLpropActive = 506,
    TOOLpropListLines = 511,
    TOOLpropChecked = 571,
    TOOLpropLevels = 575,
    TOOLpropContent = 743,
    TOOLpropHelp = 759,
    TOOLpropEvents = 956,
    TOOLpropDerivedList = 1035,
    TOOLpropFontOption = 1088,
    TOOLpropLineValue = 1091,
    TOOLpropFlags = 1105,
    TOOLpropNoLine = 1157,
};

// The catalogue constants of the control kinds: the constant whose value is kind + 1.
inline constexpr int TOOLconstFirstKind = 457, TOOLconstLastKind = 469;
// Numbered texts: the prefix the kinds' constant names share (left out of default line names)
// and the descriptions of properties.
inline constexpr int TOOLtextKindPrefix = 25050;
inline constexpr int TOOLtextTitle = 1954, TOOLtextActive = 1955, TOOLtextMenuName = 1956;
inline constexpr int TOOLtextControlLevels = 1957, TOOLtextClassLevels = 1958, TOOLtextKind = 257;
// The default icons of the palette buttons (kinds 10, 11 and 12).
inline constexpr int32_t TOOLiconColour = 1842, TOOLiconLine = 1844, TOOLiconPattern = 1843;
// The width the class notation gives field controls without one.
inline constexpr int TOOLdefaultFieldWidth = 70;
inline constexpr int TOOLdefaultListLines = 5;

// A tokenised text value: its encoding (16: absent) and its tokens.
struct TOOLtokens {
    int encoding = 16;
    std::string data;
    bool empty() const { return encoding == 16 || data.empty(); }
};

// The description of one control line, built for the toolbar window.
struct toolctrldesc {
    int32_t fullId = 0;
    int32_t kind = 0;
    std::string text;  // at most 80 characters
    TOOLtokens tooltip;
    bool checked = false;
    bool active = false;
    bool fontOption = false;
    int32_t icon = 0;
    int32_t levelMask = 0;
    FVALREF secondRef;
    FVALREF dataRef;
    TOOLtokens calculation;  // column 4, copied
    int16_t width = 0;
    int16_t listLines = TOOLdefaultListLines;
    std::string content;  // the list contents without a data reference
    std::string help;     // at most 255 characters
    int32_t flags = -1;   // the complemented label flags as stored (a new control: all set)
    bool noLine = false;
};

struct toolfmtStart {
    int startError = 0;
};

class toolfmt : private toolfmtStart, public INSTFMT {
public:
    // A class of a library; a copy of a record (null: a new empty toolbar class); a record the
    // caller supplies; the class of an instance (its own record when it holds one). Without an
    // error out, a failure of the base is fatal.
    toolfmt(tqappfile* library, int32_t number, int* error = nullptr);
    toolfmt(const crb* source, tqappfile* context, int* error = nullptr);
    toolfmt(crb* record, bool owns, tqappfile* context, int* error = nullptr);
    explicit toolfmt(const instlevel& level, int* error = nullptr);

    // ---- the base's operations
    int remapReferences(void* linkTable, bool flag) override;
    bool classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result) override;
    bool lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                      fldval& result) override;
    // The stem of a new line's default name: the class name, "_" and the kind's name.
    void lineNameStem(int lineRef, strxxx& out) override;
    // True unless the line is a separator; outside the list, whether the number is not 0.
    bool isControlLine(int line);

    // ---- lines (numbers from 1)
    int lineCount();
    // The new line's number, or 0 when the class already has 500 lines.
    int addLine(int position);
    void deleteLine(int line);
    // Moves a line with its ident, properties and methods.
    void moveLine(int from, int to);
    // Makes line a copy of a line of any toolbar format (texts tokenised again for this class).
    void copyLine(int line, toolfmt& source, int sourceLine, bool withMethod);
    int lineOfId(int32_t number);
    int32_t fullIdOfLine(int line);
    int lineOfFullId(int32_t fullId);
    int32_t identOf(int line);
    // The control record of a line (null outside the list); for writing the class is marked changed.
    crb* controlRecord(int line, bool forWriting);

    // ---- class settings
    TOOLtokens title();
    void setTitle(const TOOLtokens& tokens);
    bool movable();
    void setMovable(bool on);
    bool resizable();
    void setResizable(bool on);
    int dockPosition();
    void setDockPosition(int position);
    bool active();
    void setActive(bool on);
    int32_t levelMask();
    void setLevelMask(int32_t mask);
    // Help text: line 0 the class's, else the control's.
    void getHelp(int line, fldval& out);
    void setHelp(int line, fldval& value);

    // ---- control columns (lines outside the list read 0 or empty and are not written)
    int kind(int line);  // outside the list: the number itself
    void setKind(int line, int kind);
    int32_t controlLong(int line, int column);
    void setControlLong(int line, int column, int32_t value);
    TOOLtokens controlTokens(int line, int column);
    void setControlTokens(int line, int column, const TOOLtokens& tokens);
    // Sets the control's text; with nameFromText an unnamed line is named after the text.
    void setTextCalc(int line, const TOOLtokens& tokens, bool nameFromText);
    int listLines(int line);
    int32_t labelFlags(int line);  // the flags as read: the complement of the stored number
    void setLabelFlags(int line, int32_t flags);
    bool controlRef(int line, int column, FVALREF& out);
    void setControlRef(int line, int column, const FVALREF& ref);
    void getContent(int line, std::string& out);
    void setContent(int line, const std::string& text);

    // ---- texts: tokenising against the class and back
    bool tokenize(const std::string& text, int encoding, TOOLtokens& out);
    std::string detokenize(const TOOLtokens& tokens);
    // The text evaluated with its bracketed calculations (encoding 0), or the calculation's result.
    std::string evaluate(const TOOLtokens& tokens);

    // The description of a line; null beyond the list. Design form shows texts as written.
    std::unique_ptr<toolctrldesc> buildControlDesc(int line, bool designForm);

    // Level exclusion masks and their digit texts.
    static std::string levelText(int32_t mask);
    static int32_t levelMaskOf(const std::string& digits, int32_t previous);

private:
    void finish(int* error, int line);
    void initialise();
    RECREF context();
    crb* classRow(bool forWriting);
    TOOLtokens readTokens(crb* record, int column);
    void writeTokens(crb* record, int column, const TOOLtokens& tokens);
    bool lineInRange(int line) { return line >= 1 && line <= lineCount(); }
    // Properties of a control line (lineAttribute); line already resolved to a line number.
    bool controlProperty(void* item, int line, bool byLineNumber, int id, int operation, notationparams* params,
                         fldval& result);
    struct controlRequest;
    int controlColumnProperty(controlRequest& r);
    int controlTokenProperty(controlRequest& r);
    bool controlNameProperty(controlRequest& r);
    bool controlIsControlProperty(controlRequest& r);
    bool controlIdentProperty(controlRequest& r);
    bool controlCopyProperty(controlRequest& r);
    bool controlRefProperty(controlRequest& r);
    bool controlKindProperty(controlRequest& r);
    bool controlListLinesProperty(controlRequest& r);
    bool controlLevelsProperty(controlRequest& r);
    bool controlContentProperty(controlRequest& r);
    bool controlHelpProperty(controlRequest& r);
    bool controlEventsProperty(controlRequest& r);
    bool controlLineValueProperty(controlRequest& r);
    bool controlFlagsProperty(controlRequest& r);
    bool controlNoLineProperty(controlRequest& r);
    std::unique_ptr<crb> readCache_;
};

// The toolbar format of a class record or of a class, when the kind is a toolbar class: the
// factory of the class format base calls it (menus/provides.cpp).
APPFMT* TOOLFMTnewFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error);
