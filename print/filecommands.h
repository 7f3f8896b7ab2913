// print/filecommands: the method commands that set the export file (the text file destination),
// the port and the import file, send text and files to them, make them the current destination
// and choose the export format of reports.
//
// Every command answers through the running method's flag. The prompting commands (4, 193, 198)
// run on the main context only (25171 elsewhere): they close their file and queue the application
// command of their dialog.
#pragma once

class seqnrec;
class strxxx;
struct RECREF;
class qcontext;

// The handler of commands 3, 4, 6, 7, 8, 192, 193, 197, 198 and 199.
int REPfileCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Commands 206 and 207: text to the text file or to the port.
int REPsendTextCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Command 208: the export format of reports by name (empty: export mode off).
int REPexportFormatCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Commands 5 and 19: the text file or the port becomes the current destination.
int REPcharDestinationCommand(seqnrec& line, RECREF& ctx, qcontext& context);

// The export format that command 208 set (0: export mode off).
int REPexportFormat();
// The position (from 1) of a format name among the texts 10001, 10002, ..., compared in upper
// case; 0 when none matches.
int PRIformatByName(const strxxx& name);

void REPregisterFileCommands();
// Opens the file of the name as the import file, closing the one open before (the import that
// reads it ends first): 0 or the file error, with no import file then.
int REPopenImportFile(const strxxx& name);
