// print/reportdestcommands: the commands that choose where output goes (the printer, the
// clipboard, a DDE conversation, the export file and the port), that prepare the printer for
// several jobs and end that, that set a report's main file and its list, and that print print
// files. While the printer is prepared for several jobs no other destination may be chosen: the
// preparation ends and the command fails.
#pragma once

class seqnrec;
struct RECREF;
class qcontext;

inline constexpr int REPcmdPrepareFromList = 103;
inline constexpr int REPcmdDdeCurrent = 179;
inline constexpr int REPcmdPrinterCurrent = 189;
inline constexpr int REPcmdClipboardCurrent = 191;
inline constexpr int REPcmdMainFile = 216;
inline constexpr int REPcmdBeginJobs = 227;
inline constexpr int REPcmdEndJobs = 228;
inline constexpr int REPcmdPrintFile = 1831;
inline constexpr int REPcmdPrintFileData = 1832;

inline constexpr int REPerrJobsBegun = 1287;       // the printer is prepared for several jobs already
inline constexpr int REPerrJobsNotBegun = 1288;    // the printer is not prepared for several jobs
inline constexpr int REPerrJobsRunning = 1293;     // no other destination while the printer is prepared
inline constexpr int REPerrNotAListRef = 2865;     // the reference does not name a list
inline constexpr int REPerrBadFileName = 8139;     // the name is no file class
inline constexpr int REPerrNoValue = 6;            // the reference has no value

// Commands 5, 19, 179, 189 and 191: a destination made current.
int REPdestinationCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Commands 227 and 228: the printer prepared for several jobs, and the end of that.
int REPjobsCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Commands 103 and 216: where the next report's records come from.
int REPsourceCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Commands 1831 and 1832: a print file, or print file data held in a value, printed.
int REPprintFileCommand(seqnrec& line, RECREF& ctx, qcontext& context);

void REPregisterDestinationCommands();
