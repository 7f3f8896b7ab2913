// The method text compiler: plain method text to stored method lines.
//
// Each line's command is recognised by its name (a numbered text), and the rest of the line is
// matched against the command's syntax template: the name followed by words and placeholders
// built from the command's descriptor (its layout row, linetext.h). Placeholders are "%" and a
// letter: F and G the first and second reference, D a named value, B an option list in
// parentheses, C a calculation, E a calculation that may be wrapped in braces, Z a calculation
// that starts one character after the name, I "=" and a calculation, K a trailing ";;" comment.
// Matching backtracks over the word spans of the elements and keeps the best scoring parse.
//
// A whole text compiles in up to two passes: the second runs when the first met an error, so a
// line that uses a variable which a later line declares compiles. In keep-bad-lines mode a line
// that fits no command becomes a comment holding its text; in strict mode it becomes a line of
// command 388 holding the error text, and the compilation stops at it in its last pass.
//
// The name tables and the mode are process-wide: compilations must not run concurrently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "library/classref.h"

class seqnrec2;
class seqnrecbuf;
class strxxx;
class handle;
class recdef;
class tqappfile;

inline constexpr int COMPerrTooManyLines = 24055;
inline constexpr int COMPerrNoCommand = 24060;
inline constexpr int COMPerrLeftOver = 24061;
inline constexpr int COMPerrNoFit = 24062;
inline constexpr int COMPmaxElements = 10;

// Command numbers that can be recognised in text: 1 to 499 and 1800 to 1999.
bool INSTFMT2isTextCommand(int command);
// Whether a line of text may be compiled to the command: a text command that runs something
// when its line runs (a line naming a method compiles to the call that runs it, not to 40).
bool INSTFMT2compilesFromText(int command);

// The syntax template of a command (empty when the command has no name text); nameOnly stops
// after the name. The template is in the internal character set.
void INSTFMT2buildTemplate(int command, bool nameOnly, std::string& out);

// Whether a text passes the syntax check of a parameter kind: 0 and 16 always; 2 a name; any
// other kind a calculation (quotes closed, parentheses balanced).
bool INSTFMT2checkText(int kind, const std::string& text);
// Option names compared word by word without regard to case or repeated spaces.
bool INSTFMT2wordsEqual(const std::string& a, const std::string& b);
// The text without its accelerator marks ("&", "&&" stands for "&").
std::string INSTFMT2dropAccelerators(const std::string& text);
// The next word from the cursor: characters up to 32 are passed over, then characters above 32
// are taken up to and including a ";" (so that a ";;" comment mark ends a word). False, nothing
// read, when no such character is left; the word is upper-cased when asked.
bool INSTFMT2readWord(const std::string& text, size_t& cursor, std::string& word, bool upperCase);

// One line of text (internal character set) into one method line in the context. Answers 0 (a
// line that fits no command then holds the error line and errorText its message when it was
// empty), or an error number that ends the compilation (1109). strict: 1 strict, 0
// keep-bad-lines, -1 the mode of the compilation running (keep-bad-lines outside one).
// detail (when given) gets what is wrong with a line that fits no command, naming the word at
// fault, and where that word begins in the line.
struct COMPdetail {
    std::string message;  // empty when nothing more than the error text can be said
    int32_t column = 0;   // 1-based; 0: no word in particular
};
int INSTFMT2parseLine(const RECREF& ctx, const std::string& lineText, seqnrec2& out, std::string& errorText,
                      int strict = -1, COMPdetail* detail = nullptr);

// The outcome of compiling a text: the first error's text and the number of its joined line
// (0: none), the lines stored.
struct COMPresult {
    std::string errorText;
    int errorLine = 0;
    int sourceLine = 0;    // the line of the text where the failing joined line began, or where
                           // the word at fault is
    int sourceColumn = 0;  // the word's column in that line, spaces at its start not counted (0: none)
    std::string detail;    // the error's detail, naming the word at fault (empty: none)
    std::string errorWord;  // the word at fault as written, where no column says where it is
    int lines = 0;
    std::vector<int> sourceLines;  // the line of the text each stored line began on
};

// Compiles a text (internal character set; lines end at CR or LF) into the buffer, in the context
// of a method call whose variables are the method's own: 0, COMPerrTooManyLines, 1109, or 1
// when only an error text arose. lastLine (when given) ends holding the last line stored.
int INSTFMT2compileLines(const RECREF& ctx, const std::string& text, bool keepBadLines, seqnrecbuf& out,
                         COMPresult& result, seqnrec2* lastLine = nullptr);

// Compiles a text as class method 0 of a new class that lives only in the class cache of the
// library (made with the model's superclass, task class and variables when a model is given;
// the code buffer's local variables start the method's). The text is converted from its
// character set. cls gets the new class (released and cleared on error). Answers as
// INSTFMT2compileLines, or an error of the class cache or of writing the method.
int INSTFMT2compileText(tqappfile* library, int tag, const std::string& text, CLASSREF& cls, COMPresult& result,
                        const CLASSREF* model, seqnrecbuf* codeBuffer, seqnrec2* lastLine, bool keepBadLines);

// Compiles a text with the variables of a class and one of its methods (local variables the
// method already has, plus those the text declares): the method's lines into code, its
// variables into variables (a definition the caller owns; null when it has none). The class is
// not changed. Answers as INSTFMT2compileLines.
int INSTFMT2compileForClass(const CLASSREF& cls, const recdef* locals, const std::string& text, bool keepBadLines,
                            handle& code, recdef*& variables, COMPresult& result);

// The checks a library build makes of a compiled method (its code and variables, as
// INSTFMT2compileForClass gave them) once every class and method of the library is there: the
// flow-control blocks open and close in order, and the file classes and methods that lines name
// as written exist (names computed when the line runs, and notation, are left to the run). 0, or
// 1 with the first fault: its text (errorText and detail alike), its stored line (errorLine; for
// a block left open, the line that opened it) and the word at fault (errorWord; empty for the
// command itself). Unless events sent by name can reach the library (namedEvents: it holds
// component fields or remote forms), an On line names only event constants and numbers.
int INSTFMT2checkMethod(const CLASSREF& cls, const recdef* variables, const handle& code, COMPresult& result,
                        bool namedEvents = false);

// The conversion that method lines use to parse their text (EXECcompiler.textToLines): strict
// mode in the context of the class; 0, or the error.
int INSTFMT2textToLines(const strxxx& text, const CLASSREF& cls, handle& block);

// Frees the name tables (shut-down); the next use builds them again.
void INSTFMT2freeTables();
