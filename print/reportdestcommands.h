// print/reportdestcommands: the commands that choose where output goes (the printer, the
// clipboard, a DDE conversation, the export file and the port), that prepare the printer for
// several jobs and end that, that set a report's main file and its list, and that print print
// files. While the printer is prepared for several jobs no other destination may be chosen: the
// preparation ends and the command fails.
#pragma once

#include <cstdint>

#include "core/strings.h"

struct PRIsettings;
struct PRIjob;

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

// Windows and dialogs as destinations.
inline constexpr int REPcmdPromptDestination = 2;
inline constexpr int REPcmdPreviewCurrent = 70;
inline constexpr int REPcmdWindowCurrent = 116;
inline constexpr int REPcmdDestinationText = 137;
inline constexpr int REPcmdScreenCurrent = 190;
inline constexpr int REPcmdPromptPageSetup = 219;
inline constexpr int REPcmdScreenFieldCurrent = 463;
inline constexpr int REPerrNoSuchWindow = 8186;  // the name names no open window
// Bits of the settings' flag bytes that the window destinations record.
inline constexpr std::uint8_t REPwinFlagMode2 = 0x20;    // first byte: an open window of the name
inline constexpr std::uint8_t REPwinFlagMode1 = 0x40;    // first byte: a window of its own
inline constexpr std::uint8_t REPwinFlagOption1 = 0x80;  // first byte: option 1 of the line
inline constexpr std::uint8_t REPwinFlagModal = 0x01;    // second byte: the window waits for the user
inline constexpr std::uint8_t REPwinFlagStay = 0x02;     // second byte: the window stays open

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

// Commands 70, 116, 190 and 463: the preview or the screen, in a window of its own or an open one.
int REPwindowDestinationCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Commands 2, 137 and 219: the destination dialog, the destination text, the page setup dialog.
int REPdialogCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// The name commands 70 and 190 gave: print files take it as their document name.
str255& REPdocumentName();

// The destination dialog on the settings (only the destination's parameters with the option):
// 0, with ok telling whether the user confirmed.
int PRIdestinationDialog(PRIsettings& settings, bool parametersOnly, bool& ok);
// The destination dialog on the thread's settings: the error in the high byte, the OK flag in the low.
int PRIdestinationCommand();
// The printer setup dialog on a job (none: the global job, the default printer settings): 0 or
// the error, with whether the user confirmed a change.
int PRIsetupDialog(PRIjob* job, bool& changed);
// The page setup dialog of a command or a design window: as PRIsetupDialog, and when the user
// changed the set-up every open window hears it (notification 36 without a class).
int PRIpageSetupCommand(PRIjob* job, bool& changed);

void REPregisterDestinationCommands();
