// print/reportcommands: the method commands of reports: choosing the report class, setting the
// print parameters of the next run, and printing a report record by record (prepare, print
// record, end print) or whole (print report). Every command answers through the running method's flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class seqnrec;
struct RECREF;
class qcontext;
struct CLASSREF;
struct repprintparams;

// Commands 187, 200, 201, 202 and 203.
int REPcommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Commands 209 to 215 and 1830: margins, column width, row spacing, record copies, columns.
int REPsettingsCommand(seqnrec& line, RECREF& ctx, qcontext& context);

// The report class the commands work on (the context's current report class), and the
// parameters the next run copies: the running context's own (print/threadprint.h).
CLASSREF REPcurrentReportClass();
repprintparams& REPthreadParams();
// Makes a report class the current one, its print parameters filled from the class's settings.
void REPsetCurrentReportClass(const CLASSREF& cls);
// The text of a command's parameter, without leading and trailing spaces.
std::string REPparamText(seqnrec& line, RECREF& ctx, int& error);
// A whole number of a settings command's text within a range: false when it is none.
bool REPwholeNumber(const char* text, int low, int high, int& out);

// Undoes a report command when the reversible block it ran in is undone: the page setup the
// class's took the place of (156), the report class that was current (187), or the destination
// (and, for the preview and the screen, its two window flags) a destination command replaced.
void REPcommandReversal(const RECREF& ctx, qcontext* context, intptr_t command, intptr_t value,
                        const std::vector<uint8_t>& saved);
// Inside a reversible block: notes that the destination command undoes to the current destination.
int REPnoteDestinationReversal(RECREF& ctx, int command);
// The window flags (bits 0 and 1 of the settings' second flag byte) a destination reversal restores.
inline constexpr std::uint8_t REPdestinationFlagsKept = 0x03;

void REPregisterReportCommands();
