// ide/fileclasses/fcetypes: the value type of a column or variable as the design environment shows it: a
// type entry and a subtype entry of two drop lists, the short texts beside them, and the lists
// the drop lists hold.
//
// Type entries are the parts of text 3218 in order (1 character ... 14 reference); the file class
// editor offers all but the last part. Number subtype entries are the parts of texts 3219 to 3235,
// date subtype entries those of texts 3240 to 3245 followed by one entry per date format of the
// library. Every list text ends each part with "+"; an empty last part adds no entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rows/recdef.h"

class tqappfile;

// The "no subtype" mark of numbers, integers and dates.
inline constexpr int16_t TYPEnoSubtype = 254;
// An integer subtype with this bit is one byte (0 to 255); without it a 32-bit integer.
inline constexpr int16_t TYPEshortIntegerBit = 32;

// The descriptor of the type and subtype entries (entries 3 and 5 use the subtype entry); any
// other entry leaves it unchanged.
void TYPEfromMenu(fftdesc& type, int typeEntry, int subtypeEntry);
void TYPEnumberFromMenu(fftdesc& type, int entry);
void TYPEdateFromMenu(fftdesc& type, int entry);
// The type and subtype entries of a descriptor (subtype entry 0 unless the type has one).
void TYPEtoMenu(const fftdesc& type, int& typeEntry, int& subtypeEntry);
int TYPEnumberToMenu(int subtype);
int TYPEdateToMenu(int subtype);
// The type's name (its text number is answered); with emptyAsNone the empty type is text 24989.
int TYPEname(std::string& out, const fftdesc& type, bool emptyAsNone);
// The subtype or length shown beside the type name; noDetail gives text 14026 for every type.
void TYPEdetailText(std::string& out, const fftdesc& type, tqappfile* library, bool noDetail);

// A drop list's lines and its current line (0: none), as the lists below fill it.
struct FCEchoiceList {
    std::vector<std::string> lines;
    int current = 0;
    bool owned = false;      // the field frees the list with itself
    int dropDownLines = 0;   // lines the drop-down shows at most
    bool touched = false;    // the last fill changed the list
};

// Splits a list text at "+"; the empty piece after a final "+" is no entry.
std::vector<std::string> TYPEsplitList(const std::string& text);
// The type list: the parts of text 3218, the last one left out unless keepAll.
void NEWFMODfillTypeList(FCEchoiceList& field, bool keepAll);
// The subtype list of a type entry (3 numbers, 5 dates, 10 object classes, 8 and 9 list and row
// classes with classFlag); other entries leave the list as it was.
void NEWFMODfillSubtypeList(FCEchoiceList& field, int typeEntry, tqappfile* library, const std::string* current,
                            bool classFlag);
// The icon a subtype text is drawn with (0 none).
int32_t NEWFMODsubtypeIcon(const std::string* text, int valueType);
// The library separator character (the fourth character of text 712).
char FCElibrarySeparator();

class strxxx;
// A text of the text module, and a system text, as internal-character-set strings.
std::string FCEloadedText(int number);
std::string FCEplainText(const strxxx& s);
