// ide/documentation/docreference: what the function and command references share: the index page, the group
// folders and pages, the reference page of one entry, the cells of its property table, the
// working message between pages, and the example taken from the sample library.
//
// Layout of a reference folder F: F/index page, F/groups folder, F/groups/group.htm a group
// page, F/groups/group/name.htm an entry page (all names made safe).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ide/documentation/docwriter.h"

class fldval;

bool DOCwriteIndexPage(int fileText, int titleText, const std::string& folder, std::string& path);
bool DOCmakeGroupsFolder(const std::string& folder, std::string& out);
bool DOCmakeGroupFolder(const std::string& groupsFolder, const std::string& group, std::string& folder,
                        std::string& safeName);
// Writes and closes a group page (folder + ".htm"); safeName gets ".htm" and the index its entry.
bool DOCwriteGroupPage(const std::string& groupFolder, const std::string& group, std::string& pagePath,
                       std::string& safeName, int indexFileText, int indexTitleText, docentrylist& index);
bool DOCopenReferencePage(docpage& f, const std::string& groupFolder, const std::string& name, const std::string& title,
                          std::string& fileName, std::string& pagePath);
// Carries out "insert" with the page file's own name.
void DOCinsertPageFile(docpage& f, int depth);

void DOCwriteCell(bool last, docpage& f, const std::string& text, bool bold);
void DOCwriteHeaderRow(bool last, docpage& f, std::initializer_list<int> texts);
void DOCwriteGroupCell(bool last, docpage& f, const std::string& group, const std::string& safeGroupFile);
void DOCwriteBooleanCell(bool last, docpage& f, bool value, const std::string& indexFile = {},
                         const std::string& anchor = {});
// kind 0 or 1: false or true; 2: text 16848; extra appends text 16886.
void DOCwriteClientCell(bool last, docpage& f, int kind, bool extra);
void DOCwriteFunctionClientCell(docpage& f, int32_t id, const std::string& name, bool applies);

// Shows the working message of text n for a name; false when the user asked to stop.
bool DOCprogress(int text, const std::string& name);

// The example section: the method named like the entry in the sample library's code class of the
// group ("ccmd_" for commands, which give their command text, "cfunc_" for functions).
void DOCwriteExample(docpage& f, const std::string& group, const std::string& name, const std::string* commandText,
                     int depth);
std::string DOCexampleClassName(const std::string& group, bool command);

// A list value of character columns named by texts, with the rows given.
void DOCtextList(fldval& out, std::initializer_list<int> columns, const std::vector<std::vector<std::string>>& rows);
