// ide/documentation/docnodes: the pages of the notation nodes: the walk from the root through the documented
// groups, one page per node with its properties and methods, the trail of links to the pages
// above it, and the section that links to its children's pages.
//
// The walk documents a sample application rather than everything that is open: below the
// libraries group only the library named "LIB" gets pages, and below a library its classes.
#pragma once

#include <string>
#include <vector>

#include "ide/documentation/docwriter.h"

class notationitem;

// The name of the library whose classes are documented and whose code classes hold examples.
inline constexpr const char* DOCsampleLibrary = "LIB";

// Walks the notation tree from the root into the pages folder; false when a page could not be
// written.
bool DOCwalkRoot(const std::string& pagesFolder);

// One node: writes its page, walks its documented children and appends their links. The path is
// the notation path above the node (empty at the root); the trail holds the file names of the
// pages above it, row d + 1 for the page at depth d.
// A group node (isGroup) walks its members, any other node the group it leads into.
bool DOCwalkNode(int depth, const std::string& path, notationitem* item, bool isGroup, const std::string& folder,
                 docentrylist& trail, docentrylist* parentEntries, std::string& pageName);

// Whether a member of a walked group gets pages: below the libraries only the sample library,
// below a class's fields the fields, lines and controls (the lines of other classes are method
// text); every class of the library.
bool DOCisDocumentedChild(int group, notationitem* member);

// The ids of the properties and methods a node's page lists, in the notation's order; the group
// the walk enters below the node is not among them, nor ids without a name.
std::vector<int> DOCmemberIdsOfItem(notationitem* item);
// Whether an attribute is a method (it is called with parameters) rather than a property.
bool DOCisMethodAttribute(int id);
int DOCcountProperties(const std::vector<int>& ids);
int DOCcountMethods(const std::vector<int>& ids);
// An attribute's name as a page shows it (a space after its first character dropped) and its
// description.
std::string DOCattributeName(int id);
std::string DOCattributeText(int id);
// Adds an attribute's entry: member kind 1 links it to its shared page (sharedPath); with
// onlyDescribed an attribute without a description gets none.
void DOCdescribeAttribute(int memberKind, docentrylist& list, const notationitem* item, int id, int depth,
                          bool onlyDescribed, const std::string& sharedPath);
// The properties and the methods sections of a node's page; a field node's properties get a
// note that they are the field's in its class.
void DOCwritePropertySection(docpage& f, notationitem* item, const std::vector<int>& ids, const docextra* extra,
                             int depth, bool fieldNode);
void DOCwriteMethodSection(docpage& f, notationitem* item, const std::vector<int>& ids, const docextra* extra,
                           int depth, bool nested);
// A page's title: the name, and for a member of a class the class's kind ("bSave (window class
// member)").
std::string DOCitemTypeText(notationitem* item, const std::string& name);
// On the page of a class's field, line or control: a link to the class's page (nothing in book
// mode).
void DOCwriteClassLink(docpage& f, int depth, notationitem* item, const docentrylist& trail);
// The description paragraphs: a class's own description, the notation's text of the node's id
// and the page's extra information.
void DOCwriteItemDescription(docpage& f, notationitem* item, const std::string& name, const docextra* extra, int depth);

// The page file of a notation path: folders below the pages folder made as needed; empty on
// failure.
std::string DOCnodePagePath(const std::string& pagesFolder, const std::string& notationPath);
// Writes the trail of links to the pages above a page at depth d.
void DOCwriteNodeTrail(docpage& f, int depth, const std::string& notationPath, const docentrylist& trail,
                       docplaceholder* placeholder);

// Standard members: 1 when the member is documented on a shared page (its path from a page
// count folders below the pages folder), else 0; the shared pages themselves.
int DOCmemberKind(const notationitem* item, int id);
void DOCsharedMemberPath(int count, int id, bool event, std::string& out);
void DOCwriteSharedPages(const std::string& pagesFolder);
// One shared page: a named item with the member ids (or the event codes) walked as a node into
// the shared folder, every member with a row of its own. False when the page could not be made.
bool DOCwriteSharedMemberPage(int title, const uint16_t* ids, const uint16_t* codes, const std::string& pagesFolder);
// The pages of what exists only as values (the members every item answers) below the pages
// folder, and on the root page the section that links to them. False when a page could not be
// written.
bool DOCwriteObjectPages(docpage& root, int depth, const std::string& pagesFolder, const std::string& rootPage);
// Whether a zero-terminated id list holds the id.
bool DOCfindId(const uint16_t* list, int id);
// 1 when the event is documented on the shared events page (never while that page is written).
int DOCisStandardEvent(int code);

// An event a node's page lists: its constant's name, its code and its description.
struct docevent {
    std::string name;
    int32_t code = 0;
    std::string text;
};
// The events of a node: a named item's event codes (their constants 900 + code). The notation
// gives no list of the events a class or field kind sends, so other items have none.
void DOCcollectEvents(notationitem* item, std::vector<docevent>& events);
void DOCwriteEventSection(docpage& f, const std::vector<docevent>& events, const docextra* extra, int depth);

// Constant groups: hidden groups get no page, hidden constants no row, plain groups own entries.
bool DOCisHiddenConstantGroup(const std::string& name);
bool DOCisHiddenConstant(const std::string& name);
bool DOCisPlainConstantGroup(const std::string& name);
// The constant group pages, below the root's folder, and their links on the root page.
bool DOCwriteConstantPages(int depth, const std::string& pagesFolder, const std::string& notationPath,
                           const docentrylist& trail, docentrylist& rootEntries);
