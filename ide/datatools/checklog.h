// ide/datatools/checklog: the program-wide check log. Every finding of a data file check comes here as an
// event record and becomes a line: the state text, a tab stop and the event's text. The lines of
// one data file are headed by its name; the repair of a data file settles its pending lines; a
// data file that closes takes its lines with it.
//
// Each line keeps, beside its text, the packed event record (36 bytes, byte order below) it was
// made from, so that the pending findings of a data file can be found again. The record names
// its data file by a number of this log (DXMfileId), never by an address: a number is given to a
// data file when its first line is logged and forgotten when the data file closes.
//
// Packed event record, every field little-endian:
//   0  data file number (32 bits)   4  event type      8  state      12 slot number
//   16 index number                 20 count A         24 count B
//   28 record position: P1 (16 bits), P2 (16 bits), P3 (32 bits)
//
// The log is touched only on the thread that runs the data file engine's calls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strings.h"

class dmdatafile;
class DMfileRef;
struct DMproblem;

// A record position: a segment (P1), a place in the block (P2) and a block (P3). Written
// "P1:P3:P2".
struct DXMrecordPos {
    uint16_t p1 = 0;
    uint16_t p2 = 0;
    uint32_t p3 = 0;
};

struct DXMevent {
    uint32_t file = 0;  // the data file's number in the log (DXMfileId); 0: none
    int32_t type = 0;   // 1 to 20
    int32_t state = 0;  // DXMstate*
    int32_t slot = 0;
    int32_t index = 0;
    int32_t countA = 0;
    int32_t countB = 0;
    DXMrecordPos pos;
};

inline constexpr int DXMeventBytes = 36;
using DXMpacked = std::array<uint8_t, DXMeventBytes>;

DXMpacked DXMpackEvent(const DXMevent& event);
// False (event unchanged) for a record of another length.
bool DXMunpackEvent(const uint8_t* bytes, int32_t length, DXMevent& event);

// The data file's number in the log, given on first use; 0 for none.
uint32_t DXMfileId(dmdatafile* file);
// The data file of a number; null once it closed.
dmdatafile* DXMfileOfId(uint32_t id);

// A new event of a type for a data file: pending for the types that a repair mends, else with
// no state; every other field 0.
void DXMinitEvent(DXMevent& event, dmdatafile* file, int type);
bool DXMisPending(const DXMevent& event);
bool DXMrecordPosEquals(const DXMrecordPos& a, const DXMrecordPos& b);

// Appends the event's line (after a heading line when the lines before belong to another data
// file, and followed by the lines that some types bring); the event's type.
int DXMlogEvent(const DXMevent& event);
// Settles the pending lines of the event's data file and type that the event names.
void DXMsettleEvents(const DXMevent& event);
// From the line after position (1-based; 0 starts at the first): the next line with an event of
// the data file that event names on entry, copied into event, position moved to it; false, with
// position 0, at the end.
bool DXMnextEvent(int& position, DXMevent& event);
// Removes every line of the data file (its headings too) and forgets its number.
void DXMforgetDataFile(dmdatafile* file);

// ---- the lines
int DXMlineCount();
// Line n (1-based): its text and its event; false out of range (or, for the event, when the
// line keeps none).
bool DXMlineText(int n, str255& out);
bool DXMlineEvent(int n, DXMevent& out);
// Rewrites the text of line n from its event (the check log window's "write back").
void DXMrefreshLine(int n);
// Removes lines first to last (1-based, inclusive), or every line.
void DXMremoveLines(int first, int last);
void DXMclearLog();

// ---- what the maintenance commands ask of it
// Whether the log holds a pending line of the data file.
bool DXMhasPending(dmdatafile* file);
// Repairs what the log holds pending for the data file and, when the repair ends without an
// error, settles those lines: 0 or the engine's error.
int DXMrepairDataFile(DMfileRef* file);

// The engine's finding as an event of the log (the data file engine calls it for each finding).
void DXMlogProblem(dmdatafile* file, const DMproblem& problem);

// The two columns a printed log shows: the part of each line before its tab stop (the state) and
// the part after it; a line without a tab stop goes whole into the first.
std::vector<std::pair<std::string, std::string>> DXMprintRows();
// Prints them as a list to the current destination: false after an error was reported.
bool DXMprintLog();
