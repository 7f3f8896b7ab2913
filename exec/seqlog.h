// The sequence log: a diagnostic file that records every method line run, one fixed-size record
// per line.
//
// The file is "SEQLOG" n ".TXT" in the program's folder, n the first number from 0 to 997 whose
// file does not exist yet; it is chosen on the first record of a run, and when every number is
// taken the log stays off for the run. Records are 200 bytes: the running record number left-
// aligned in 8 characters, the line's text, spaces, and the line separator at the end; record k
// lies at byte k * 200. With a limit L the file is a ring of L + 1 records (indexes 0 to L).
//
// Switching (codes of the root object's system function): 3000 on with a limit of 500, 3002 on
// with no limit, 3001 off, 3003 every line logged, 3004 lines of excluded instances skipped again.
// Used only by the thread that holds the baton; the file is open only while a record is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class methodcall;
class strxxx;

inline constexpr int SEQLOGrecordSize = 200;
inline constexpr int SEQLOGlastFileNumber = 997;

// A switching code (3000 to 3004): true when it was one.
bool SEQLOGcontrol(int code);
bool SEQLOGisOn();
// Appends a record with the text (cut to fit).
void SEQLOGappend(const strxxx& text);
// Logs the call's current line: skipped for an instance whose parent is excluded, unless every
// line is logged; the text is the line's place followed by its text.
void SEQLOGwriteLine(methodcall& call, const strxxx& lineText);
// The text of a line as the log keeps it: the password an Open library line carries after its
// second separator, and the whole text of a Set SQL password line, show as "********".
void SEQLOGmaskSecret(int command, strxxx& lineText);

// What the log asks of its surroundings (tests set their own): the line separator of the text
// file print destination (at most 15 characters; "\n" when not set) and the folder (empty: the
// program's). Whether an instance is excluded is the services' (EXECcalls::excludedFromLog).
void SEQLOGsetLineSeparator(const std::string& separator);
void SEQLOGsetFolder(const std::string& folder);
// The file in use (empty before the first record or when none could be made), the next record
// index, and a fresh state for a new run.
std::string SEQLOGpath();
int32_t SEQLOGnextIndex();
bool SEQLOGfailed();
void SEQLOGreset();
