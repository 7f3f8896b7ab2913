// menus/menuclass: menufmt, the class format of menu classes (class kind 5).
//
// A menu class keeps its own values in the class-level row (slot 3): 1 the initialised flag, 2
// the line counter (never decreases), 3 the title calculation, 4 the menu's disabled flag, 5 its
// level exclusion mask, 6 its help text calculation, 7 its help topic. Its lines are the rows of
// the line list (slot 4), each with its id (1001 up, never reused), its name and, in column 5,
// the menu line record: 2 text calculation, 3 disabled, 4 checked, 5 the old key text, 6 cascade
// calculation, 7 level exclusion mask, 8 help text calculation, 9 help topic, 10 numeric tag,
// 11 style (0 never set, 255 none), 12 to 14 the shortcut key of platforms 0, 1 and 2, 15 set
// when the platform-2 key was set on its own.
//
// A calculation column holds a 16-bit token kind (little-endian) followed by the tokens; an
// empty column reads as kind 16 with no tokens. Texts are tokenised and shown in the class's own
// context. Line 0 stands for the menu itself wherever slot 3 has a column for it. Getters of a
// line that is not there answer empty values; setters change nothing.
//
// A format lives for one operation; nothing is cached between two formats.
#pragma once

#include <cstdint>
#include <string>

#include "library/instfmt.h"

class fldval;

inline constexpr int MNUFMTmaxLines = 500;
inline constexpr int32_t MNUFMTfirstIdent = 1001;
inline constexpr int16_t MNUFMTcalcText = 0;      // text with bracketed calculations
inline constexpr int16_t MNUFMTcalcExpression = 1;  // one calculation whose value is the text
inline constexpr int16_t MNUFMTcalcClassRef = 4;  // a class reference (cascades)
inline constexpr int16_t MNUFMTcalcNone = 16;

// A stored calculation: its kind and tokens.
struct MNUcalc {
    int16_t kind = MNUFMTcalcNone;
    std::string tokens;
    bool empty() const { return kind == MNUFMTcalcNone || tokens.empty(); }
};

// A shortcut key as the menu class keeps it: a function key 1 to 16 or a character, with modifiers.
struct MNUkey {
    bool function = false;
    uint8_t key = 0;  // 0: no key
    bool ctrl = false, shift = false, alt = false;
    bool empty() const { return key == 0; }
};

// All of a line at once.
struct MNUlineState {
    MNUcalc text;
    MNUkey key;
    uint8_t style = 0;
    bool enabled = true, checked = false;
    uint32_t levelMask = 0;
    int32_t tag = 0;
    bool hasCascade = false;
};

// Holds the base constructor's error: built before the format base, so that the base can write
// its code there.
struct menufmtStart {
    int startError_ = 0;
};

class menufmt : private menufmtStart, public INSTFMT {
public:
    // The class of a library; a new class in memory (no source); a record the caller supplies;
    // the class of an instance. Without an error out, a failure is fatal.
    menufmt(tqappfile* library, int32_t number, int* error = nullptr);
    menufmt(const crb* source, tqappfile* context, int* error = nullptr);
    menufmt(crb* record, bool owns, tqappfile* context, int* error = nullptr);
    explicit menufmt(const instlevel& level, int* error = nullptr);
    ~menufmt() override;

    // ---- lines
    int32_t lineCountOf() { return lineCount(false); }
    // A line number (below 1000) or a line id (1000 and up) to a line number; 0 when none.
    int32_t lineFromRef(int32_t ref);
    int32_t lineIdent(int32_t line) { return line >= 1 && line <= lineCountOf() ? getLineLong(line) : 0; }
    // Inserts a line before row (past the end appends): its line number, 0 when the class is full.
    int32_t addLine(int32_t row);
    void deleteLine(int32_t row);
    // Copies a line, possibly from another class; calculations that do not tokenise here are
    // stored empty.
    bool copyLine(int32_t target, menufmt& source, int32_t sourceRow, bool withMethod);

    // ---- calculations
    MNUcalc getTextCalc(int32_t line) { return calcAt(line, 2, 3); }
    void setTextCalc(int32_t line, const MNUcalc& calc, bool followName);
    MNUcalc getCascadeCalc(int32_t line) { return calcAt(line, 6, 0); }
    void setCascadeCalc(int32_t line, const MNUcalc& calc) { setCalcAt(line, 6, 0, calc); }
    MNUcalc getHelpCalc(int32_t line) { return calcAt(line, 8, 6); }
    void setHelpCalc(int32_t line, const MNUcalc& calc) { setCalcAt(line, 8, 6, calc); }
    // Text to tokens in the class's context (false when it does not tokenise) and back.
    bool tokenise(const std::string& text, int16_t kind, MNUcalc& out);
    std::string detokenise(const MNUcalc& calc);
    bool setTextFromText(int32_t line, const std::string& text, bool followName);

    // ---- flags and values
    bool isEnabled(int32_t line);
    void setEnabled(int32_t line, bool on);
    bool isChecked(int32_t line);
    void setChecked(int32_t line, bool on);
    uint32_t levelMask(int32_t line);
    void setLevelMask(int32_t line, uint32_t mask);
    std::string levelText(int32_t line);
    void setLevelText(int32_t line, const std::string& digits);
    void getHelpTopic(int32_t line, fldval& out);
    void setHelpTopic(int32_t line, fldval& value);
    int32_t tag(int32_t line);
    void setTag(int32_t line, int32_t value);
    // 0 never set, 255 no style.
    uint8_t style(int32_t line);
    void setStyle(int32_t line, uint8_t value);

    // ---- shortcut keys (platform 0, 1 or 2; 1 is the one this system runs on)
    MNUkey getKey(int32_t line, int platform);
    bool setKey(int32_t line, int platform, const MNUkey& key);
    std::string keyText(int32_t line, int platform);
    bool setKeyText(int32_t line, int platform, const std::string& text);
    int32_t keyInteger(int32_t line, int platform);
    bool setKeyInteger(int32_t line, int platform, int32_t value);
    bool canHaveKey(int32_t line);
    MNUlineState readLineState(int32_t line);

    // ---- notation
    // Class-level and line properties: operation 0 get, 9 set (value), 10 may assign, 2 the
    // description text; false for what is not answered here.
    bool classAttribute(int id, int operation, fldval* value, fldval& result);
    bool lineAttribute(int32_t line, int id, int operation, fldval* value, fldval& result);
    void readLineProperty(int32_t line, int id, bool exists, fldval& result);
    bool assignLineProperty(int32_t line, int id, fldval* value);
    bool classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result) override;
    bool lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                      fldval& result) override;
    bool lineExists(int32_t ident) override { return lineFromRef(ident) != 0; }

    // The record of a line (column 5 of its row) for reading or change; null when the line is not there.
    crb* lineRecord(int32_t line, bool forChange);
    // Suppresses the class-change announcement (a menu instance forwarding a property).
    bool quiet = false;

private:
    int finish(int* error, int line);
    int firstUse();
    crb* classRow(bool forChange);
    MNUcalc calcAt(int32_t line, int column, int classColumn);
    void setCalcAt(int32_t line, int column, int classColumn, const MNUcalc& calc);
    // The record holding a line's value: the line record, or slot 3 for line 0 where it has the column.
    crb* holder(int32_t line, int classColumn, bool forChange);
    void announce();

    crb* readCache_ = nullptr;
};

// Decodes the old key text of older libraries (read from its end): the key and the style bits.
MNUkey MNUFMTparseOldKey(const std::string& text, uint8_t& style);
// Encodes a key for a platform: false when the modifiers are not allowed there.
bool MNUFMTencodeKey(const MNUkey& key, int platform, uint32_t& out);
MNUkey MNUFMTdecodeKey(uint32_t code);

// The format of a menu class (kind 5) for the library's class-format factory; null for other kinds.
APPFMT* MNUFMTnewFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error);
