// ide/documentation/docobjects: the pages of what exists only as values. The members every item of
// the notation answers, whatever it stands for, are documented once as a named item walked into
// the objects folder; the root page links to it.
#include <memory>
#include <string>

#include "ide/documentation/docitems.h"
#include "ide/documentation/docnodes.h"
#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"

namespace {

// The members of every item, in the order the page lists them.
const uint16_t everyItemMembers[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 12,
                                     31, 16, 17, 18, 19, 28, 20, 21, 22, 23, 24, 25, 26, 0};

}  // namespace

bool DOCwriteObjectPages(docpage& root, int depth, const std::string& pagesFolder, const std::string& rootPage)
{
    docrunstate& s = DOCstate();
    const std::string folderName = DOClower(DOCtext(DOCtextObjectsFolder));
    const std::string folder = pagesFolder + "/" + folderName;
    if (!DOCfolderExists(folder) && !DOCcreateFolder(folder, DOCtextCannotMakeFolder))
        return false;
    std::unique_ptr<docnameditem> item(
        DOCnewNamedItem(DOCtext(DOCtextEveryItem), everyItemMembers, nullptr, nullptr, 0));
    // The objects' pages lie one folder below the root page, whose file the trail names.
    docentrylist trail;
    DOCsetEntryText(trail, rootPage, 1);
    std::string page;
    s.objectPageMode = true;
    const bool ok = DOCwalkNode(depth + 1, "", item.get(), false, folder, trail, nullptr, page);
    s.objectPageMode = false;
    if (!ok)
        return false;
    if (!s.bookMode) {
        DOCwriteHeading2(root, DOCtextObjects);
        DOCparaStart(root);
        DOCwriteText(root, DOCtext(DOCtextObjectsIntro));
        DOCwriteBreak(root);
        DOCwriteBreak(root);
        std::string target = page;
        DOCwriteLinkLine(root, DOCtextEveryItem, "./" + folderName + "/", target);
        DOCparaEnd(root);
    }
    return true;
}
