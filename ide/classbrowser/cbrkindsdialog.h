// ide/classbrowser/cbrkindsdialog: the kinds dialog of the class browser (window 1501, one for the program):
// a check list of the class kinds by name (first, under the design option, the line for the
// classes flagged apart), each checked while the library's filter shows it. "All" and "None"
// check or clear every line; OK sets the filter built from the checked lines, from 0; Cancel and
// closing leave it. The dialog belongs to one library and closes when that library closes.
#pragma once

class tbrowserlist;
class tclassbrowser;

// Opens the dialog for the list's library, or brings the open one to the front.
void CBRopenKindsDialog(tbrowserlist* list, tclassbrowser* browser);
// The open dialog's library closed: the dialog closes (nothing when it is another's).
void CBRkindsDialogLibraryClosed(const void* library);
