// A stored method line shown as one line of text: the per-command layout record that names a
// command and labels its parts, the text of a line built from it, the colour runs the method
// editor paints that text with, and the text functions around command names.
//
// Every word shown is a numbered text: a command's name is text 2000 + its number unless its
// layout row names another, labels are texts, and a "$" in a name or label marks where a value
// goes. While a line's text is built such a place is the byte 0, and each later part fills the
// first one it finds; places nothing filled are dropped from the finished text.
//
// Colour runs are 2-byte entries: the 1-based start position in the text (one byte) and a style
// byte with the run's kind in its low 3 bits and its length in the 5 above (0: up to the next
// entry). A run longer than 31 is written with length 0 and followed by a style-0 entry where it
// ends. Kinds: 1 command, 2 comment, 3 plain text, 4 reference, 5 flow command or notation name.
// Runs cannot start beyond the 255th character; such runs are not written.
//
// Description mode (a reader standing for a command's syntax) wraps styled stretches in the bytes
// 2 (names and labels) or 3 (placeholders) and 1; a 0 byte inside is written as 1, 0, style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/classref.h"

class seqnrec;
class seqnrec2;
class strxxx;
struct RECREF;

struct SEQlayout {
    bool valid = false;
    int32_t paramLabel = 0;  // 0: no parameter part
    int32_t refLabelA = 0;   // 0: no labelled reference part
    int32_t refLabelB = 0;
    int32_t optionLabels[8] = {};     // options 1 to 8
    int32_t altOptionLabels[3] = {};  // stand in for options 1 to 3 whose label is 0
    int32_t radioLabels[4] = {};      // number A's values 23 to 26
    int32_t nameKind = 0;             // the name list the editor offers for parameter 0
    int32_t classKinds[2] = {};       // positive: parameter 0 names a class
    int32_t namedValues = 0;          // positive: number A's values have names (texts 20461..)
    int16_t paramKind = 0;            // the kind parameter 0 is tokenized in
    int16_t numberAKind = 0;          // 0, 1, 3 (a bounded number) or 4
    int16_t numberALow = 0, numberAHigh = 0;
    int32_t nameText = 0;
    bool reverseOrder = false;  // parameter, options, reference
    bool plainParam = false;    // the parameter follows after a space, not in braces
    bool refLead1 = false;      // reference A introduced by text 2649
    bool refLead2 = false;      // ... by text 2641
    bool refFrame1 = false;     // reference A inside text 3371
    bool paramFrame = false;    // the parameter inside text 3373
    bool refFrame2 = false;     // reference A inside text 3372
};

// Fills the layout of a command (an external command's number for 510); answers the editor's
// small code (0: none).
int SEQcommandLayout(int command, int32_t externalNumber, SEQlayout& out);
// The parameter label text of a command.
int SEQcommandLabel(int command);

// A command's name (text 2000 + number, or text number itself with isText) up to its first "~";
// the help after it. Head and tail of any text alike (the tail empty without "~").
void SEQcommandName(int number, std::string& out, bool isText = false);
void SEQcommandHelp(int number, std::string& out, bool isText = false);
void SEQtextHead(int text, std::string& out);
void SEQtextTail(int text, std::string& out);

// Appends one run; start 0 means just after the text's current end.
void SEQaddRun(const std::string& text, std::vector<uint8_t>& runs, int kind, int32_t start, int32_t length);
// Runs over text placed at position at (1-based) of the line: notation names and plain text.
void SEQnameRuns(const std::string& text, int32_t at, std::vector<uint8_t>& runs);
// Bytes at which the method editor splits its text.
bool SEQisBreakByte(uint8_t b);

// The line's text is seqnrec::lineToText (linereader.h); SEQlineText gives it cut to 255 characters each, in the
// internal character set.
void SEQlineText(seqnrec& line, const CLASSREF& defaultClass, const RECREF& ctx, strxxx& text, strxxx* runs);
// Turns a line that is not a comment into a comment holding the line's text: 0, or 1 when it was
// a comment already or the text did not tokenize.
int SEQcommentOut(seqnrec2& line, const CLASSREF& defaultClass, const RECREF& ctx);

// Parameter 0's text (trimmed, upper case, names as names) against the list of texts from
// firstText on (each ending in its value): 0 with the value when one matches, else 1.
int SEQmatchNamedText(seqnrec& line, const RECREF& ctx, int firstText, int32_t& value);
// The reference tokens of a calculation parameter shown in its text: each reference's name (or
// "#???") found in the text becomes a run of kind 4; kinds 119 and 123 are left alone.
void SEQlineWithRefs(const RECREF& ctx, const uint8_t* tokens, int32_t length, const std::string& text, int32_t at,
                     std::vector<uint8_t>& runs);
