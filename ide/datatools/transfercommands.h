// ide/datatools/transfercommands: the method commands of data import and export, the program's one import
// reader and one export writer, the import sources, and the drivers that move a list or a data
// file through a channel.
//
// A prepare command replaces the channel of its direction (a failed one leaves none). Channels
// made by commands never close their file or port: closing those is the file commands' job, and
// closing one ends the channel that uses it. The running method's flag tells each command's
// result; the value 4 is the time-out state of an import that could not start because the port
// timed out, which the next read or list import turns into error 8243.
#pragma once

#include <memory>

#include "ide/datatools/transferchannels.h"

class seqnrec;
class qcontext;
class qlist;

// The current import reader and export writer (null when none).
xfrchannel* XFRimporter();
xfrchannel* XFRexporter();
void XFRsetImporter(std::unique_ptr<xfrchannel> reader);
void XFRsetExporter(std::unique_ptr<xfrchannel> writer);

// The file object of an import source kind (null for DDE), and whether it is ready: 0, or 8164,
// 8162, 1239.
qfile* XFRsourceObject(int kind);
int XFRcheckSource(int kind);
// Deletes the importer or exporter when it reads from or writes to this file object.
void XFRendImport(const qfile& file);
void XFRendExport(const qfile& file);
// Frees both channels and the design windows' column set.
void XFRcloseAll();

// Commands 84, 89 to 91, 94 to 96, 453 to 456, 498 and 499.
int XFRcommand(seqnrec& line, RECREF& ctx, qcontext& context);
void XFRregisterCommands();

// A list through a channel: 0 when at least one record came in (1 when none), or an error.
int XFRimportList(xfrchannel& reader, qlist& list);
int XFRexportList(xfrchannel& writer, qlist& list);

// The data file drivers (transferfiles.cpp): the main file of the column set exported in the order
// of a column (none: the set's key column; neither, or one that cannot order the main file: the
// order the records were added), only its current record when flag A is set and it has one; or
// records imported into the data files of the columns (insert or update by the reader's mode).
// trace: report to the trace log instead of asking. 0, 3 when cancelled, or an error.
int XFRexportFile(xfrchannel& writer, const FVALREF* orderColumn, bool trace);
int XFRimportFile(xfrchannel& reader, bool trace);
// The columns that the line of command 498 or 499 names, into the channel's set (the first one's
// file class becomes the main file): 0, 19249, 19250 or 19251.
int XFRsetLineColumns(seqnrec& line, RECREF& ctx, xfrchannel& channel);
// The checks of a column set before a transfer (mode 0 export, 1 insert, 2 update).
int XFRcheckColumns(xfrcolumns& columns, int mode);
// Whether a column has an index in its data file.
bool DMisIndexedColumn(const FVALREF& column);
// Whether the column has an index that can order the file: an indexed column of that file.
bool DMisIndexFor(const FVALREF& column, const FVALREF& file);
