// ide/documentation/docshared: the standard members, which many kinds of item share. Each is documented once,
// on a shared page in its own folder below the pages folder; on an item's own page such a member
// gets a link to that page instead of a row of its own.
#include <memory>
#include <string>

#include "calc/constants.h"
#include "core/strings.h"
#include "ide/documentation/docitems.h"
#include "ide/documentation/docnodes.h"
#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"
#include "notation/item.h"
#include "notation/names.h"

namespace {

// The standard member lists; 0 ends each.
const uint16_t standardProperties[] = {
    25,  401,  402,  403, 404,  887, 1015, 597, 584,  880, 692,  693,  694, 695,  956, 1091, 441, 440, 446,
    514, 506,  470,  438, 881,  882, 508,  548, 549,  509, 262,  759,  760, 723,  722, 507,  473, 465, 466,
    467, 721,  468,  537, 464,  416, 720,  417, 1019, 443, 494,  505,  409, 410,  498, 499,  469, 1,   143,
    161, 164,  1052, 141, 142,  124, 121,  145, 180,  160, 2,    122,  957, 140,  154, 861,  862, 321, 450,
    983, 1090, 554,  915, 1022, 550, 551,  4,   5,    6,   1107, 1130, 565, 1071, 0};
const uint16_t secondStandard[] = {327, 323, 324, 996, 0};
const uint16_t standardGroupMethods[] = {45, 46, 50, 51, 52, 54, 53, 42, 47, 40, 41, 0};
const uint16_t standardEvents[] = {3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19, 20,
                                   21, 22, 26, 27, 37, 38, 39, 40, 41, 50, 51, 58, 83, 85, 0};

// The shared page's title text of a member; 0 when it has none.
int sharedPageOf(int id)
{
    if (DOCfindId(standardProperties, id))
        return DOCtextStandardProperties;
    if (DOCfindId(secondStandard, id))
        return DOCtextSecondStandard;
    if (DOCfindId(standardGroupMethods, id))
        return DOCtextStandardGroupMethods;
    return 0;
}

std::string sharedFileName(int title)
{
    std::string file = DOCtext(title) + ".htm";
    DOCsafeFileName(file);
    return DOClower(file);
}

}  // namespace

bool DOCfindId(const uint16_t* list, int id)
{
    for (; list && *list; ++list)
        if (*list == id)
            return true;
    return false;
}

int DOCisStandardEvent(int code) { return !DOCstate().sharedMode && DOCfindId(standardEvents, code) ? 1 : 0; }

bool DOCwriteSharedMemberPage(int title, const uint16_t* ids, const uint16_t* codes, const std::string& pagesFolder)
{
    static const uint16_t none[] = {0};
    const std::string folder = pagesFolder + "/" + DOCtext(DOCtextSharedFolder);
    if (!DOCfolderExists(folder) && !DOCcreateFolder(folder, DOCtextCannotMakeFolder))
        return false;
    docrunstate& s = DOCstate();
    s.sharedMode = true;
    std::unique_ptr<docnameditem> item(DOCnewNamedItem(DOCtext(title), ids ? ids : none, codes, nullptr, 0));
    docentrylist trail;
    std::string page;
    // The shared pages lie one folder below the pages folder.
    const bool ok = DOCwalkNode(1, "", item.get(), false, folder, trail, nullptr, page);
    s.sharedMode = false;
    return ok;
}

int DOCmemberKind(const notationitem* item, int id)
{
    if (DOCstate().sharedMode || id < 0)
        return 0;
    if (!sharedPageOf(id))
        return 0;
    // A few group methods of some items behave as their own: $member (41) of a window's background
    // objects (152), $first (42) of kind 78 and $count (53) of kind 27.
    if (id == 41 && item->kind() == NOTkindPlain && item->id() == 152 && item->parent() &&
        (item->parent()->kind() == 24 || item->parent()->kind() == 25))
        return 0;
    if ((id == 42 && item->kind() == 78) || (id == 53 && item->kind() == 27))  // see above: 42, 53
        return 0;
    return 1;
}

void DOCsharedMemberPath(int count, int id, bool event, std::string& out)
{
    out.clear();
    int title = event ? DOCtextStandardEvents : sharedPageOf(id);
    if (!title)
        return;
    for (int i = 0; i <= count; ++i)
        out += "../";
    out += DOCtext(DOCtextPagesFolder) + "/" + DOCtext(DOCtextSharedFolder) + "/" + sharedFileName(title);
}

void DOCwriteSharedPages(const std::string& pagesFolder)
{
    if (DOCwriteSharedMemberPage(DOCtextStandardProperties, standardProperties, nullptr, pagesFolder) &&
        DOCwriteSharedMemberPage(DOCtextSecondStandard, secondStandard, nullptr, pagesFolder) &&
        DOCwriteSharedMemberPage(DOCtextStandardGroupMethods, standardGroupMethods, nullptr, pagesFolder))
        DOCwriteSharedMemberPage(DOCtextStandardEvents, nullptr, standardEvents, pagesFolder);
}
