// The commands on the current list of the running thread and the catalogue commands that fill it.
//
// Every command resolves the thread's current list first (8178 when there is none; setting it and
// emptying the built-in lists excepted). A row refuses the line commands: the flag is cleared and
// nothing happens. Line numbers of 0 or less stand for the current line; without one the command
// clears the flag and ends. Values are listed calculations in column order, or, when none are
// listed, the column variables of the list's definition. A list that is full stops the command
// with a false flag and no error; errors below 100 other than a user break (3) only clear the
// flag. Inside a reversible block, setting the current list and the commands that redefine or
// empty it put back what they changed when the block's call ends.
//
// No layer sets a current search calculation yet, and without one every line matches: the merge
// command's search option keeps every line and the search command finds every line. Nor does any
// set the thread's sort fields, so sorting the current list keeps its order.
#pragma once

#include <cstdint>
#include <vector>

// Class kinds of the catalogue commands 270 to 274.
inline constexpr int LISTkindFile = 1;
inline constexpr int LISTkindWindow = 2;
inline constexpr int LISTkindReport = 3;
inline constexpr int LISTkindSearch = 4;
inline constexpr int LISTkindMenu = 5;

struct FVALREF;
struct RECREF;
class qcontext;
class seqnrec;

// The handlers, by the commands they take.
// 260-268, 278 and 359: the current list, its definition and its lines.
int CMDlistCommands(seqnrec& line, RECREF& ctx, qcontext& context);
// 104-115: the selection of lines.
int CMDlistSelection(seqnrec& line, RECREF& ctx, qcontext& context);
// 269: lines from the main file's records.
int CMDbuildListFromFile(seqnrec& line, RECREF& ctx, qcontext& context);
// 9, 117, 119, 270-276 and 330: catalogue lists.
int CMDcatalogue(seqnrec& line, RECREF& ctx, qcontext& context);
// 16, 17, 74, 75, 277 and 279: between lists, sorting and searching.
int CMDlistTransfer(seqnrec& line, RECREF& ctx, qcontext& context);

// Sets the flag to whether the error is 0 and answers the error a command passes on: a user break
// (3) and errors above 99, a full list (8187) excepted.
int CMDsetFlagFromError(int error);
// Inside a reversible block, the list the reference names is put back as it is now when the
// block's call ends (its value is kept by the call).
int CMDsaveListForUndo(RECREF& ctx, const FVALREF& ref);
// The undo entry of setting the current list: puts back the reference it was given (had 0: none).
void CMDlistUndo(const RECREF& ctx, qcontext* context, intptr_t had, intptr_t saved, const std::vector<uint8_t>& data);

// Whether a list may keep a reference as the source of a column, so that the column's variable
// takes and gives the values of lines: the hash variables, class and task variables and file
// class columns, which live as long as their library. Instance and local variables, parameters
// and references bound to notation items may be gone before the list is, and are not kept.
bool LISTCMDisLastingSource(const FVALREF& ref);

// Puts the handlers into the command table.
void LISTCMDcontribute();
