// fields/richtext: styled text and the rich-text entry field fldedrch.
//
// Styled text is text with 11-byte marks between its characters: the escape byte 27, a kind, a
// 32-bit value as eight upper-case hexadecimal digits (most significant first) and "#". Kind 1 is
// the text colour from there on, kind 2 the font style bits (1 bold, 2 italic, 4 underline), kind
// 8 an object that counts as one character. Other kinds pass through untouched and are skipped
// like colours and styles. The colour or style in force at a position is the value of the last
// mark of that kind before it, else the field's own.
//
// The rich-text field is a multi-line field over such text: the caret and deletion step over
// marks as if they were not there (an object mark is one character), marks take no width and are
// never split by a line break, and a pending colour or style applies to the next typed text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/memory.h"
#include "fields/multiline.h"

inline constexpr int RTmarkLength = 11;
inline constexpr unsigned char RTescape = 27;
enum : int { RTkindColour = 1, RTkindStyle = 2, RTkindObject = 8 };

// ---- the stored form
std::string RTmark(int kind, uint32_t value);
// Whether a whole, well-formed mark starts at the position; kind and value when it does.
bool RTmarkAt(const std::string& text, int32_t position, int* kind = nullptr, uint32_t* value = nullptr);
// The mark that covers a position (its start), or -1.
int32_t RTmarkCovering(const std::string& text, int32_t position);
// The colour (or style) in force at a position: the last mark of the kind before it, else fallback.
uint32_t RTinForce(const std::string& text, int32_t position, int kind, uint32_t fallback);
// The text prepared for storing: of the marks at the very start only the last colour and the last
// style stay, colour and style marks at the very end go (objects stay), and marks that repeat the
// colour or style in force go.
std::string RTcompact(const std::string& text);

// What converting text of the older form needs from the library: the colour of colour reference
// n (from 0), the font style of style reference n, and entry n of the colour map; each false when
// there is none.
struct RToldStyleLookup {
    std::function<bool(int n, uint32_t& colour)> colourRef;
    std::function<bool(int n, uint32_t& style)> styleRef;
    std::function<bool(int n, uint32_t& colour)> colourMap;
};
// Fault injection: the next conversion runs out of memory.
void RTfailNextConversion();

class fldedrch : public fldedmul {
public:
    // The visible characters only.
    static std::string stripMarks(const std::string& text);
    static void stripMarks(handle& text);
    // Rewrites text of the older form (byte 15 n: colour reference n - 1; byte 14 n: style
    // reference n - 1; byte 16 and a big-endian 16-bit n: colour map entry n - 17; a colour without
    // a reference is system colour 8). An incomplete sequence at the end ends the conversion. 0, or
    // 1109 when memory runs out, the text then as it was.
    static int convertOldStyles(handle& text, const RToldStyleLookup& lookup);

    explicit fldedrch(const FLDCREATE* record);
    explicit fldedrch(int32_t wrapWidth);

    void createWindow(FLDCREATE& record) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void typeChar(uint32_t ch) override;
    void replaceRange(const char* data, int32_t count, int32_t from, int32_t to) override;
    int32_t lineLength(const std::string& text, int32_t from) override;
    int32_t runWidth(const char* data, int32_t count) override;
    void drawTextRun(os::Dc* dc, const qrect& r, const char* data, int32_t count, int32_t selStart,
                     int32_t selEnd) override;
    int32_t positionFromX(const char* data, int32_t count, int32_t x) override;
    bool moveByKey(uint8_t vchar, bool shift, bool ctrl, bool alt) override;

    // With no selection the colour (kind 1) or style bit (kind 2) waits for the next typed text;
    // with one it is applied to the selection.
    void applyStyle(int kind, uint32_t styleBit, uint32_t colour, bool set);
    // The colour in force over the selection (-1 when it changes) and the style (255 when it does).
    void styleOfSelection(int64_t& colour, int& style);
    void insertObject(uint32_t value);
    void compact();
    // A line's text without its ending, and the colour and style in force at its start; false for
    // a line that does not exist.
    bool lineText(int32_t line, int32_t& start, int32_t& length, uint32_t& colour, uint8_t& style);
    // The widest line's width and the lines' height together, from (0, 0).
    void extent(qrect& out);

    // Runs measured from now on may lie in this text: the style marks before a run then count
    // for its width (a null text: a run starts in the field's own style).
    void measureWithin(const char* text, int32_t size);

    uint32_t pendingColour = 0;
    uint8_t pendingStyle = 0;
    bool colourPending = false;
    bool stylePending = false;

private:
    // The width of a run that starts in a font style, each segment in the style its marks give.
    int32_t styledWidth(const char* data, int32_t count, uint8_t style);
    const char* measureBase = nullptr;
    int32_t measureSize = 0;

    // The position one visible character to the left (right) of a position, over marks.
    int32_t stepLeft(const std::string& t, int32_t at) const;
    int32_t stepRight(const std::string& t, int32_t at) const;
};
