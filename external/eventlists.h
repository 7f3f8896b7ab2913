// external/eventlists: the events the methods of a class or of one of its fields can receive, as
// the design environment shows them and the documentation generator prints them.
//
// An event code n is named by catalogue constant 900 + n (text 31900 + n, "name:value:label:
// description"); a code whose constant has no name is never listed. A component field also lists
// the events its component declares, when its library is loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class qlist;
class APPFMT;
struct extcomplib;

// Columns of an event list; the last three only with details.
enum : int { FLDevlName = 1, FLDevlCode = 2, FLDevlDescription = 3, FLDevlParameters = 4 };
// Columns of a parameter list.
enum : int { FLDevpName = 1, FLDevpType = 2, FLDevpDescription = 3 };

// FLDaddEventRow's code when the line carries none (a list without details).
inline constexpr int32_t FLDnoEventCode = INT32_MIN;

// Defines the columns of an event list on an empty list.
void FLDdefineEventList(qlist& list, bool details);

// The standard event codes of a field of a type number, in stored order; remoteForm gives those
// of a remote form's field where they differ.
std::vector<int32_t> FLDstandardEventCodes(int type, bool remoteForm = false);

// One line: its name and, with a code, the code, the description (the given one, else that of
// constant 900 + code) and the parameter list. A component event (library and event row given)
// takes its parameters from the component; with noSelectionParameter the parameter that names
// the field is left out and the line parameter carries its own description.
void FLDaddEventRow(qlist& list, const std::string& name, int32_t code, extcomplib* library, int32_t row,
                    bool noSelectionParameter, const std::string& description);

// Fills the list with the events of a class (number 0) or of its field or line number, sorted by
// name. The format is that of the class kind: wrfmt for windows (2) and remote forms (33),
// menufmt for menus (5), toolfmt for toolbars (8); none for the other kinds.
void FLDbuildEventList(qlist& out, bool details, int classKind, APPFMT* format, int32_t number);
