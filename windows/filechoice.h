// windows/filechoice: the file dialogs of each purpose, and what each does with the chosen file:
// the data file dialogs (open: the file must exist; new: asking before one is replaced), the
// library dialogs (new, open, save as), the import dialogs, the picture dialog, paste from a file,
// and plain open and save dialogs with a caller's texts.
//
// A routine whose operation fails with an error above 99 shows the error and asks again (1285:
// the operation dealt with it, nothing shown). Cancelling answers WINfileCancelled and clears the
// running method's flag; success sets it. On the headless display and in server mode nobody can
// answer the dialogs, and they answer cancelled (platform/filedialog.h).
#pragma once

#include <cstdint>
#include <string>

class strxxx;
class tqappfile;

inline constexpr int WINfileChosen = 0, WINfileCancelled = 1;

// Starts from the given name; false when the user cancels. The chosen name is the system's text.
bool WINchooseDataFile(const strxxx& start, bool save, strxxx& out);
// The file dialog for a library to open (the method command that asks for one).
bool WINchooseLibraryFile(const strxxx& start, strxxx& out);

// A new library: created and opened (with the other libraries kept open when keepOthers).
int DLGnewLibrary(bool keepOthers);
// An open library (the file must exist).
int DLGopenLibrary(bool keepOthers);
// The library written whole to a new file, which replaces an existing one only once written.
int DLGsaveLibraryAs(tqappfile& library);
// Plain dialogs with the caller's title, filter (a text of "|"-separated pairs, or a ready list
// of NUL-ended strings for the second) and default extension: the chosen name in out.
int DLGsaveFile(int titleText, int filterText, int extensionText, std::string& out);
int DLGsaveFileWithFilter(const std::string& title, const std::string& readyFilter, std::string& out);
int DLGopenFile(int titleText, int filterText, int extensionText, std::string& out);
// The file an import reads (kind 0: any; 1 to 5 the import kinds with their filters and
// extensions); the import itself belongs to the data tools, which take the name.
int DLGopenImportFile(std::string& out);
// The import file dialog of data import: the chosen file becomes the import file (flag: chosen).
int DLGaskImportFile();
int DLGopenImportFileOfKind(int kind, std::string& out);
int DLGopenPicture(std::string& out);
// A file read whole onto the clipboard, by the chosen filter: 0 as text; 1 a bitmap, 3 and 4
// metafiles as pictures of their kind; 2 a PNG picture decoded into a 24-bit bitmap. The paste
// command (4) is queued afterwards. The dialog starts at the PNG filter for picture fields
// (focusKind 400, 401, 1040, or forcePicture), at the bitmaps for kind 1028, else at text.
int DLGpasteFromFile(int focusKind, bool forcePicture);
// The application commands of the file dialogs: 20 and 1529 open a library (its start-up task
// runs: the dialog has no check box to leave it out), 23 and 1528 make a new one (the open ones
// stay open), 65 pastes from a file. Answers 0: the routines show their own errors.
class qcmdevent;
int DLGfileCommand(qcmdevent& command);
// The clipboard entry a file's bytes make under a filter (0 to 4): its kind and block; an error
// number (8920: no PNG) when they make none.
int DLGpasteBlock(int filter, const std::string& bytes, int& kind, std::string& block);
