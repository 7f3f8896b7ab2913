// The lists of child ids: see childlists.h.
#include "notation/childlists.h"

#include <algorithm>
#include <vector>

#include "core/locale.h"
#include "core/strings.h"
#include "notation/errnums.h"
#include "notation/item.h"

namespace {

// The common head, in its stored order.
#define NOT_COMMON_HEAD                                                                                                \
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 12, 31, 16, 17, 18, 19, 28, 20, 21, 22, 23, 24, 25, 26, 27, 42, 47, \
        40, 41, 44, 45, 46, 49, 50, 51, 53, 52, 830, 54, 690, 57

uint16_t commonList[] = {0, NOT_COMMON_HEAD, 0};
uint16_t rootList[] = {0,    NOT_COMMON_HEAD,
                       72,   73,
                       491,  146,
                       156,  106,
                       158,  71,
                       87,   68,
                       69,   70,
                       81,   82,
                       78,   85,
                       950,  951,
                       981,  1010,
                       74,   75,
                       61,   77,
                       89,   88,
                       62,   84,
                       86,   63,
                       64,   65,
                       66,   76,
                       79,   80,
                       83,   67,
                       327,  850,
                       863,  155,
                       127,  319,
                       245,  953,
                       958,  34,
                       1081, 1111,
                       35,   36,
                       0};
uint16_t sharedList[] = {0, NOT_COMMON_HEAD, 153, 146, 140, 320, 321, 323, 324, 162, 329, 325, 326, 76, 328, 0};
uint16_t list151[] = {0, NOT_COMMON_HEAD, 55, 56, 0};
uint16_t list350[] = {0, NOT_COMMON_HEAD, 620, 0};
// A print destination: its names, flags and the methods that open, feed and close it.
uint16_t list127[] = {0, NOT_COMMON_HEAD, 400, 250, 446, 820, 323, 128, 129, 130, 923, 131, 132, 133, 909, 910, 0};
uint16_t list784[] = {0, NOT_COMMON_HEAD, 611, 612, 613, 614, 197, 198, 199, 200, 401, 402, 403, 404, 0};
uint16_t list788[] = {0, NOT_COMMON_HEAD, 615, 616, 617, 618, 53, 0};
// A window's status bar: its panes, current pane, shown state, place, font and style.
uint16_t list800[] = {0, NOT_COMMON_HEAD, 801, 803, 804, 1100, 465, 466, 887, 0};
// A window's place and size: what follows a window handle and the geometry item it leads to.
uint16_t list584[] = {0, NOT_COMMON_HEAD, 402, 401, 404, 403, 589, 593, 594, 608, 0};
// The toolbars of an open window: the last one docked, the one docked in front of another.
uint16_t list118[] = {0, NOT_COMMON_HEAD, 43, 48, 0};

#undef NOT_COMMON_HEAD

// The highest notation id.
inline constexpr int lastNotationId = 1178;

// The full list: the head, the named member methods it leaves out, then every id from 58 up that
// has a name in the text module (the names an object can own, wherever they lie among the ids),
// then the unnamed ids from 58 up until there are 900. Every named id has its place: when the
// names outnumber the 900, the list grows to hold them all rather than drop the last ones.
uint16_t* buildFullList()
{
    static std::vector<uint16_t> list;
    std::vector<bool> taken(lastNotationId + 1, false);
    list.assign(1, 0);
    for (int i = 1; i <= NOTcommonHeadCount; ++i) {
        list.push_back(commonList[i]);
        taken[commonList[i]] = true;
    }
    str255 name;
    // The member methods the head leaves out (a docking area's own), when they have names.
    for (int id = NOTidFindName; id <= NOTidCount; ++id)
        if (!taken[size_t(id)] && NOTgetItemName(id, name) > 0) {
            list.push_back(uint16_t(id));
            taken[size_t(id)] = true;
        }
    for (int id = 58; id <= lastNotationId; ++id)
        if (!taken[size_t(id)] && NOTgetItemName(id, name) > 0) {
            list.push_back(uint16_t(id));
            taken[size_t(id)] = true;
        }
    for (int id = 58; id <= lastNotationId && int(list.size()) - 1 < NOTfullListCount; ++id)
        if (!taken[size_t(id)]) {
            list.push_back(uint16_t(id));
            taken[size_t(id)] = true;
        }
    list.push_back(0);
    return list.data();
}

// A name as the sort compares it: upper case, internal set.
void sortKey(int id, str255& out)
{
    NOTgetItemName(id, out);
    out.convertCharset(STRtagInternal);
    out.upper();
}

}  // namespace

uint16_t* NOTcommonChildList() { return commonList; }
uint16_t* NOTfullChildList()
{
    static uint16_t* list = buildFullList();
    return list;
}
uint16_t* NOTrootChildList() { return rootList; }
uint16_t* NOTsharedChildList() { return sharedList; }

uint16_t* NOTdefaultChildList(int id)
{
    switch (id) {
    case NOTidObj:
    case NOTidCObject:
    case NOTidCInst:
    case NOTidCField:
    case NOTidCSubField:
    case NOTidCInstTask:
    case NOTidEventField:
    case 150:
    case 572:
    // A tree list's current node and a node's parent node: a name after them is the node's.
    case 754:
    case 762:
    case NOTidSession:
    case NOTidStatement: return NOTfullChildList();
    case 151: return list151;
    case NOTidCDest: return list127;
    case NOTidAllRows: return list350;
    case 784:
    case 785:
    case 786: return list784;
    case 788: return list788;
    case 800: return list800;
    case 118: return list118;
    case 584:
    case 597:
    case 906: return list584;
    default: return commonList;
    }
}

uint16_t* NOTownChildList(std::vector<uint16_t>& store, std::initializer_list<uint16_t> own)
{
    if (store.empty()) {
        store.push_back(0);
        for (int i = 1; i <= NOTcommonHeadCount; ++i)
            store.push_back(uint16_t(NOTchildAt(commonList, i)));
        for (uint16_t id : own)
            store.push_back(id);
        store.push_back(0);
    }
    return store.data();
}

void NOTsortChildList(uint16_t* list)
{
    if (!list || list[0] != 0)
        return;
    int n = 0;
    while (list[n + 1] != 0)
        ++n;
    // Each name's key made once; a stable sort of the positions keeps equal names in their
    // stored order (the keys are large: moving them about cost the start-up a good share).
    std::vector<str255> keys(size_t(n) + 1);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        sortKey(list[i], keys[size_t(i)]);
        order[size_t(i - 1)] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const str255& x = keys[size_t(a)];
        const str255& y = keys[size_t(b)];
        return LOCcompareBytes(x.chars(), x.length(), y.chars(), y.length()) < 0;
    });
    std::vector<uint16_t> ids(list + 1, list + 1 + n);
    for (int i = 1; i <= n; ++i)
        list[i] = ids[size_t(order[size_t(i - 1)] - 1)];
    list[0] = uint16_t(n);
}

void NOTsortChildLists()
{
    NOTsortChildList(NOTcommonChildList());
    NOTsortChildList(NOTfullChildList());
    NOTsortChildList(NOTrootChildList());
    NOTsortChildList(NOTsharedChildList());
}

int NOTchildCount(uint16_t* list)
{
    if (!list)
        return 0;
    NOTsortChildList(list);
    return list[0];
}

int NOTchildAt(uint16_t* list, int n) { return n >= 1 && n <= NOTchildCount(list) ? list[n] : 0; }

int NOTchildPosition(uint16_t* list, int id)
{
    int n = NOTchildCount(list);
    for (int i = 1; i <= n; ++i)
        if (list[i] == id)
            return i;
    return 0;
}
