// Command parameter lists: the text a developer types after a command, turned into the tokens a
// method line stores by the command's parameter syntax kind, and back.
//
// Syntax kinds and their stored forms:
//   0, 14      text with embedded calculations (tokenizer.h)
//   1, 28      one calculation;  2 nothing;  16 the characters as they are
//   21         keys separated by blanks (21, 0, two bytes a key) or a calculation (21, 1, tokens)
//   32         SQL text, in the SQL layer's form (its tokenizer, services.h)
//   43         numbers or event constant names: per entry 0 and a 16-bit number, or the name with
//              a length byte below 255, or 255, a 16-bit length and the name
//   3, 7, 9, 10, 11, 60, 61, 64   items separated by the parameter separator
//   4, 5, 6, 8, 62, 63, 65        a head, optionally followed by a list in parentheses
// List kinds are stored as a packed item list (tokens.h), one item per entry. Entries of 3, 10
// and 60 are column references with modifiers (item kind 12: "/" and a number for 3, "/Q" for 10
// and 60, "/N" and "/NN" for 61, and quoted names of the fixed name list, text 3340, for 10); 7
// gives clauses of the search syntax (kind 13); 64 texts (kind 0); 9, 11 and the parenthesised
// lists calculations (kind 1, or 2 when the calculation is one reference). The head is a text for
// 4 and 63, a calculation for 5, 6 and 8, a notation name with an optional prefix (kind 44) for
// 65, and absent for 62. A kind-63 head item carries an option byte after its header: 40, 39, 41
// or 42 for a head that ends with "/" and the word of text 8210, 8211, 8212 or 8217, else 38.
//
// Multi-byte numbers are big-endian. Items of 65536 bytes or more are dropped; a list holds at
// most 255 items. On error the output is empty and the error's span is given.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/valueref.h"

class strxxx;
class CALCtextOut;

// Tokenizes a whole parameter (text of character-set tag; other tags than 1 are converted) into
// out, which is emptied first. 0 or the error with its span.
int TOKtokenizeParameter(const RECREF& ctx, int syntaxKind, int tag, const uint8_t* text, int32_t length, handle& out,
                         int32_t& errorStart, int32_t& errorEnd);
// The text of a parameter, replacing out's bytes (followed by 4 zero bytes the length does not
// count). A syntax kind k of 129 or above shows item k - 128 of a packed item list by its own kind.
void TOKdetokenizeParameter(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t length, handle& out);
// The token map of a whole parameter: one class code per token byte (detokenizer.h), in out.
void TOKparameterMap(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t length, handle& out);

// The list-forming kinds and every other kind from start: the text ends at end, or outside
// parentheses and quotes at a character of the terminators (end then moves there). Appends to out.
int TOKtokenizeParams(const RECREF& ctx, int syntaxKind, const uint8_t* text, int32_t start, int32_t& end,
                      const strxxx* terminators, int32_t& errorStart, int32_t& errorEnd, tokbuf& out);
// Tokenizes a text by its syntax kind and appends it to a packed item list as one item of that
// kind.
int TOKappendParam(const RECREF& ctx, int syntaxKind, int tag, const uint8_t* text, int32_t length, tokbuf& list,
                   int32_t& errorStart, int32_t& errorEnd);
// The buffer becomes a list of one clause item: the keyword code, the form byte and the data (at
// most 250 bytes; longer data is cut).
void TOKmakeClauseItem(int code, int form, const uint8_t* data, int32_t length, tokbuf& buffer);
// Shows (or maps) the tokens of a syntax kind from start; end gets where it stopped.
void TOKdetokenizeParams(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t start, int32_t& end,
                         CALCtextOut& out);
// The separator character the list texts are shown with (0: the locale's parameter separator),
// for the length of one call by the caller.
void TOKsetShownSeparator(char separator);

// A reference named by the column references of a parameter list, with its modifier value: the
// number of "/" and a number, 1 for "/N", 2 for "/NN", 3 for "/Q", 0 for none.
struct TOKfieldRef {
    FVALREF ref;
    int modifier = 0;
};
// The modifier at the start of a kind-12 item's data (d[p], n bytes): 1 "/N", 2 "/NN", 3 "/Q", the
// number of "/" and a number, or 0 for none; p moves past it.
int TOKreadModifier(const uint8_t* d, int32_t n, int32_t& p);
// The one reference an item of a list names (of kind 12: after its modifier, in the plain form; of
// another kind: its data): false when it names none.
bool TOKitemReference(const RECREF& ctx, int itemKind, const uint8_t* d, int32_t length, FVALREF& out);
// Collects the references that the kind-12 items of a list name: plain references are added at the
// end (an entry with the same reference is removed first unless append is set), "-" entries
// remove theirs, ranges add each column from one end to the other, and a reference to a whole
// group adds its columns from the first (at most 400; columns without a name only with
// allColumns). checkTypes is for callers that match plain references against their own fields;
// nothing is checked here. countFromContext reads the item count the last tokenizing left.
void TOKcollectFieldRefs(const RECREF& ctx, const void* caller, const uint8_t* list, int32_t length,
                         std::vector<TOKfieldRef>& out, bool allColumns, bool append, bool checkTypes,
                         bool countFromContext);

// A whole packed parameter list shown: the shower the calculation services carry (functions 87
// to 91 and 100, and the item kinds of other syntaxes); TOKtokenizeParams is their tokenizer.
void TOKshowParamList(const RECREF& ctx, int syntaxKind, const uint8_t* list, int32_t length, CALCtextOut& out);

// Kind-12 forms and modifier codes.
enum : uint8_t {
    TOKmodifierFlag = 0x24,
    TOKmodNumber = 26,
    TOKmodN = 29,
    TOKmodNN = 30,
    TOKmodQ = 31,
    TOKformPlain = 2,
    TOKformMinus = 22,
    TOKformCaret = 23,
    TOKformRange = 24,
    TOKformListColumn = 25,
    TOKformFixedName = 27,
};
// Kind-13 operand forms.
enum : uint8_t {
    TOKclauseText = 0,
    TOKclauseCalculation = 1,
    TOKclauseList = 4,
    TOKclauseCondition = 11,
    TOKclauseQuoted = 17,
    TOKclauseDoubleQuoted = 18,
    TOKclauseGroup = 19,
};
