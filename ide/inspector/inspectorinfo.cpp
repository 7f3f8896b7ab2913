// ide/inspector/inspectorinfo: the attribute records, constant ranges and property lists of the inspector.
//
// The attribute table is sparse: each row names an id and its record, and the ids in no row read
// as the all-zero record. The lists of class kinds all begin with the same general class
// properties, so that every class shows its name, description and catalogue facts first.
#include "ide/inspector/inspectorinfo.h"

#include <algorithm>
#include <array>

#include "core/strings.h"
#include "core/texts.h"
#include "external/compfield.h"
#include "external/compinspector.h"
#include "fields/fldnums.h"

namespace {

// These short names keep a table row on one line. A row can join several with |, as 584 does with
// runtime | ro; the result must still fit the 16-bit attributes member.
constexpr uint16_t ro = PRPattrReadOnlyEntry;
// In the table below only the row for 956 carries this bit, together with ro.
constexpr uint16_t setText = PRPattrSetText;
// Rows 145 and 440 carry this bit.
constexpr uint16_t single = PRPattrSingleOnly;
// The table only marks such a property. The id lists below are not filtered by this bit:
// PROPwindowFieldList holds 474 and 759 although both rows have it, so the choice by mode has to
// be made where a list is used.
constexpr uint16_t runtime = PRPattrRuntime;
constexpr uint16_t design = PRPattrDesignOnly;
// Only 441 carries this bit, and it also has an entry in PRPconstantRanges, 30 to 469.
constexpr uint16_t named = PRPattrNamedFromRange;
// Set on the four number rows 401 to 404 and on no others.
constexpr uint16_t sized = PRPattrRedrawOnSize;
// Only row 465 has this bit. Although its kind is PRPkindConstant, it has no entry in
// PRPconstantRanges, so PRPconstantRange answers false for it.
constexpr uint16_t objList = PRPattrObjectList;
constexpr uint16_t hiddenValue = PRPattrHiddenValue;

// Tab groups used by the rows below.
constexpr uint8_t general = PRPtabGeneral;
// Group numbers, not just labels: NOTpropertyInfo hands them out as tabGroup, and
// PRPtabCaptionText adds a group number to 21200 to find its caption. Renumbering a group
// therefore needs its text moved as well.
constexpr uint8_t looks = 2;
constexpr uint8_t text = 3;
constexpr uint8_t action = 4;
// Every row in this group is of kind PRPkindMethod with the attribute PRPattrMethodName, and no
// row outside it is; a new method row should keep the three together.
constexpr uint8_t methods = PRPtabMethods;

// The rows below fill this struct by position. Tab, kind and flags have the same type, so swapping
// two of them here or in a row would still compile and give wrong records.
struct row {
    int16_t id;
    uint8_t tab;
    // Decides how the value is treated, and is what PRPidValueKind returns. It does not decide
    // whether a constant range exists: 509 and 548 are numbers here, yet both have one.
    uint8_t kind;
    // Either 0 or PRPflagPopup in the rows below.
    uint8_t flags;
    // The rows are constant initialisers in braces, so a combination of bits that does not fit 16
    // bits is rejected when compiling instead of being cut off.
    uint16_t attributes;
};

// clang-format off
// The properties that only a component field has.
constexpr int16_t propComponentLibrary = 861, propComponentName = 862, propComponentField = 1090;

// Rows are grouped by where the properties occur, not sorted by id (990 stands before 400, 789
// after 1108), so lookups have to scan. If an id stood twice, the first row would count. A row
// only describes a property; it is shown for an object only when one of the lists further down, or
// a component's own list, names its id. For example, 441 reads as the general tab, a constant with
// a pop-up, and the attributes ro | named.
constexpr row table[] = {
    // what every class shows
    {1, general, PRPkindText, 0, 0},
    {2, general, PRPkindText, 0, 0},
    {4, general, PRPkindConstant, PRPflagPopup, 0},
    {5, general, PRPkindConstant, PRPflagPopup, 0},
    {6, general, PRPkindNumber, 0, 0},
    {25, general, PRPkindNumber, 0, ro},
    {102, general, PRPkindText, 0, ro},
    {140, general, PRPkindConstant, PRPflagPopup, ro},
    {141, general, PRPkindPlain, 0, ro},
    {142, general, PRPkindPlain, 0, ro},
    {143, general, PRPkindText, 0, 0},
    {145, general, PRPkindBoolean, 0, single},
    {154, general, PRPkindPlain, 0, hiddenValue},
    {164, general, PRPkindBoolean, 0, 0},
    {180, general, PRPkindNumber, 0, ro},
    {246, general, PRPkindNumber, 0, 0},
    {957, general, PRPkindConstant, PRPflagPopup, 0},
    {990, methods, PRPkindMethod, 0, PRPattrMethodName},
    {1052, general, PRPkindText, 0, 0},
    {1091, general, PRPkindText, 0, 0},
    // windows and their fields
    {400, text, PRPkindCalculation, 0, 0},
    {401, general, PRPkindNumber, 0, sized},
    {402, general, PRPkindNumber, 0, sized},
    {403, general, PRPkindNumber, 0, sized},
    {404, general, PRPkindNumber, 0, sized},
    {405, looks, PRPkindConstant, PRPflagPopup, 0},
    {406, looks, PRPkindBoolean, 0, 0},
    {407, looks, PRPkindBoolean, 0, 0},
    {408, looks, PRPkindBoolean, 0, 0},
    {415, looks, PRPkindBoolean, 0, 0},
    {416, looks, PRPkindColour, 0, 0},
    {417, looks, PRPkindPattern, 0, 0},
    {418, looks, PRPkindBoolean, 0, design},
    {419, looks, PRPkindBoolean, 0, design},
    {421, looks, PRPkindNumber, 0, design},
    {422, looks, PRPkindNumber, 0, design},
    {424, general, PRPkindBoolean, 0, 0},
    {426, general, PRPkindBoolean, 0, 0},
    {431, general, PRPkindBoolean, 0, 0},
    {432, text, PRPkindText, 0, 0},
    {435, general, PRPkindText, 0, 0},
    {436, general, PRPkindCalculation, 0, 0},
    {440, general, PRPkindNumber, 0, single},
    {441, general, PRPkindConstant, PRPflagPopup, ro | named},
    {443, general, PRPkindText, 0, 0},
    {444, text, PRPkindText, 0, 0},
    {464, looks, PRPkindColour, 0, 0},
    {465, text, PRPkindConstant, PRPflagPopup, objList},
    {466, text, PRPkindNumber, 0, 0},
    {467, text, PRPkindBitSet, PRPflagPopup, 0},
    {468, text, PRPkindConstant, PRPflagPopup, 0},
    {469, looks, PRPkindLineStyle, 0, 0},
    {720, looks, PRPkindColour, 0, 0},
    {723, general, PRPkindBoolean, 0, design},
    {805, looks, PRPkindIcon, 0, 0},
    {880, looks, PRPkindCursor, 0, 0},
    {956, action, PRPkindPlain, PRPflagPopup, setText | ro},
    {1019, looks, PRPkindConstant, PRPflagPopup, 0},
    // menu lines
    {506, general, PRPkindBoolean, 0, 0},
    {571, general, PRPkindBoolean, 0, 0},
    {574, general, PRPkindText, PRPflagPopup, 0},
    {576, general, PRPkindNumber, 0, 0},
    {577, general, PRPkindConstant, PRPflagPopup, 0},
    {578, text, PRPkindText, 0, 0},
    // the properties of the kinds of fields
    {21, general, PRPkindText, 0, 0},
    {212, general, PRPkindBoolean, 0, 0},
    {250, looks, PRPkindIcon, 0, 0},
    {262, action, PRPkindText, 0, 0},
    {265, general, PRPkindText, 0, runtime},
    {266, general, PRPkindBoolean, 0, 0},
    {267, general, PRPkindBoolean, 0, 0},
    {268, general, PRPkindBoolean, 0, 0},
    {269, general, PRPkindBoolean, 0, 0},
    {272, general, PRPkindBoolean, 0, 0},
    {273, general, PRPkindBoolean, 0, 0},
    {274, general, PRPkindBoolean, 0, 0},
    {275, general, PRPkindBoolean, 0, 0},
    {276, general, PRPkindNumber, 0, 0},
    {277, general, PRPkindNumber, 0, 0},
    {278, action, PRPkindBoolean, 0, 0},
    {279, methods, PRPkindMethod, 0, PRPattrMethodName},
    {287, looks, PRPkindColour, 0, 0},
    {327, methods, PRPkindMethod, 0, PRPattrMethodName},
    {366, general, PRPkindText, 0, 0},
    {409, general, PRPkindBoolean, 0, 0},
    {410, general, PRPkindBoolean, 0, 0},
    {437, text, PRPkindBoolean, 0, 0},
    {438, general, PRPkindBoolean, 0, 0},
    {446, general, PRPkindBoolean, 0, 0},
    {448, general, PRPkindBoolean, 0, 0},
    {450, general, PRPkindBoolean, 0, 0},
    {451, general, PRPkindBoolean, 0, 0},
    {452, general, PRPkindBoolean, 0, 0},
    {453, general, PRPkindBoolean, 0, 0},
    {454, general, PRPkindBoolean, 0, 0},
    {455, general, PRPkindBoolean, 0, 0},
    {456, general, PRPkindBoolean, 0, 0},
    {457, general, PRPkindBoolean, 0, 0},
    {458, general, PRPkindBoolean, 0, 0},
    {460, general, PRPkindConstant, PRPflagPopup, 0},
    {461, general, PRPkindBoolean, 0, 0},
    {462, general, PRPkindBoolean, 0, 0},
    {463, general, PRPkindBoolean, 0, 0},
    {470, general, PRPkindConstant, PRPflagPopup, 0},
    {471, text, PRPkindBoolean, 0, 0},
    {473, general, PRPkindText, 0, ro},
    {475, general, PRPkindBoolean, 0, 0},
    {494, general, PRPkindConstant, PRPflagPopup, 0},
    {498, general, PRPkindNumber, 0, runtime},
    {499, general, PRPkindNumber, 0, runtime},
    {500, general, PRPkindText, 0, runtime},
    {501, general, PRPkindNumber, 0, runtime},
    {502, general, PRPkindNumber, 0, runtime},
    {503, general, PRPkindNumber, 0, runtime},
    {504, general, PRPkindNumber, 0, runtime},
    {505, general, PRPkindBoolean, 0, runtime},
    {507, general, PRPkindBoolean, 0, runtime},
    {508, action, PRPkindConstant, PRPflagPopup, 0},
    {509, general, PRPkindNumber, 0, 0},
    {510, general, PRPkindBoolean, 0, runtime},
    {511, general, PRPkindNumber, 0, 0},
    {514, general, PRPkindBoolean, 0, 0},
    {519, general, PRPkindNumber, 0, 0},
    {538, general, PRPkindConstant, PRPflagPopup, 0},
    {548, general, PRPkindNumber, 0, 0},
    {549, general, PRPkindNumber, 0, 0},
    {550, general, PRPkindNumber, 0, 0},
    {551, general, PRPkindNumber, 0, 0},
    {554, general, PRPkindBoolean, 0, 0},
    {564, text, PRPkindNumber, 0, 0},
    {584, general, PRPkindText, 0, runtime | ro},
    {597, general, PRPkindText, 0, runtime | ro},
    {598, general, PRPkindConstant, PRPflagPopup, 0},
    {599, methods, PRPkindMethod, 0, PRPattrMethodName},
    {619, action, PRPkindText, 0, 0},
    {622, general, PRPkindNumber, 0, runtime},
    {623, general, PRPkindNumber, 0, 0},
    {657, general, PRPkindText, 0, 0},
    {692, action, PRPkindBoolean, 0, 0},
    {693, action, PRPkindBoolean, 0, 0},
    {694, action, PRPkindBoolean, 0, 0},
    {695, action, PRPkindBoolean, 0, 0},
    {717, general, PRPkindNumber, 0, runtime},
    {718, general, PRPkindNumber, 0, runtime},
    {721, looks, PRPkindColour, 0, 0},
    {722, general, PRPkindText, 0, ro},
    {725, text, PRPkindText, 0, 0},
    {727, text, PRPkindText, 0, 0},
    {739, general, PRPkindNumber, 0, 0},
    {740, general, PRPkindNumber, 0, 0},
    {741, general, PRPkindNumber, 0, 0},
    {742, general, PRPkindNumber, 0, 0},
    {743, general, PRPkindText, 0, 0},
    {744, general, PRPkindBoolean, 0, 0},
    {745, general, PRPkindBoolean, 0, 0},
    {746, general, PRPkindBoolean, 0, 0},
    {747, general, PRPkindConstant, PRPflagPopup, 0},
    {748, looks, PRPkindIcon, PRPflagPopup, 0},
    {749, looks, PRPkindIcon, PRPflagPopup, 0},
    {750, general, PRPkindNumber, 0, 0},
    {751, general, PRPkindNumber, 0, 0},
    {752, general, PRPkindNumber, 0, 0},
    {753, general, PRPkindPlain, PRPflagPopup, 0},
    {757, general, PRPkindNumber, 0, 0},
    {758, general, PRPkindNumber, 0, 0},
    {760, action, PRPkindText, 0, 0},
    {767, general, PRPkindConstant, PRPflagPopup, 0},
    {1034, general, PRPkindBoolean, 0, 0},
    {1108, looks, PRPkindConstant, PRPflagPopup, 0},
    {789, methods, PRPkindMethod, 0, PRPattrMethodName},
    {814, general, PRPkindNumber, 0, 0},
    {815, general, PRPkindNumber, 0, 0},
    {831, general, PRPkindText, 0, 0},
    {832, looks, PRPkindColour, 0, 0},
    {833, looks, PRPkindColour, 0, 0},
    {834, looks, PRPkindColour, 0, 0},
    {835, looks, PRPkindColour, 0, 0},
    {836, general, PRPkindBoolean, 0, 0},
    {818, looks, PRPkindColour, 0, 0},
    {837, general, PRPkindNumber, 0, 0},
    {838, general, PRPkindNumber, 0, 0},
    {839, general, PRPkindNumber, 0, 0},
    {861, general, PRPkindText, 0, 0},
    {862, general, PRPkindText, 0, 0},
    {864, general, PRPkindNumber, 0, runtime},
    {881, looks, PRPkindCursor, 0, 0},
    {882, looks, PRPkindCursor, 0, 0},
    {887, general, PRPkindText, 0, 0},
    {902, looks, PRPkindColour, 0, 0},
    {903, general, PRPkindBoolean, 0, 0},
    {904, looks, PRPkindColour, 0, 0},
    {905, general, PRPkindBoolean, 0, 0},
    {914, general, PRPkindConstant, PRPflagPopup, 0},
    {915, general, PRPkindBoolean, 0, 0},
    {952, general, PRPkindNumber, 0, 0},
    {965, general, PRPkindBoolean, 0, 0},
    {986, general, PRPkindConstant, PRPflagPopup, 0},
    {987, general, PRPkindBoolean, 0, 0},
    {993, general, PRPkindBoolean, 0, 0},
    {1015, general, PRPkindBoolean, 0, 0},
    {1016, text, PRPkindBoolean, 0, 0},
    {1022, general, PRPkindBoolean, 0, 0},
    {1067, general, PRPkindNumber, 0, 0},
    {1068, general, PRPkindNumber, 0, 0},
    {1075, general, PRPkindNumber, 0, 0},
    {1076, general, PRPkindNumber, 0, 0},
    {1080, general, PRPkindNumber, 0, 0},
    {1084, general, PRPkindBoolean, 0, 0},
    {1085, text, PRPkindNumber, 0, 0},
    {1086, general, PRPkindNumber, 0, 0},
    {1090, general, PRPkindBoolean, 0, ro},
    {1101, general, PRPkindBoolean, 0, 0},
    {1102, general, PRPkindText, 0, 0},
    {1103, general, PRPkindBoolean, 0, 0},
    {1104, methods, PRPkindMethod, 0, PRPattrMethodName},
    {1107, general, PRPkindBoolean, 0, 0},
    {1117, text, PRPkindBoolean, 0, 0},
    // running objects only
    {474, general, PRPkindBoolean, 0, runtime},
    {759, general, PRPkindPlain, 0, runtime},
};
// clang-format on

struct range {
    // Ids may share a range or have overlapping ones: 5, 600 and 631 all use 50 to 84, which lies
    // inside the 30 to 469 of 441. An id may also have a range without having a row in the
    // attribute table, as 472 and 529 do.
    int16_t id;
    int32_t first;
    // Belongs to the range itself, so 405 with 130 to 139 has ten constants and the bit set 467
    // with 160 to 163 has four.
    int32_t last;
};

// clang-format off
// The choices of a constant-valued property and the bits of a bit-set property: property id,
// first and last catalogue constant (first match).
constexpr range PRPconstantRanges[] = {
    {4, 30, 49}, {5, 50, 84}, {441, 30, 469}, {460, 140, 159}, {468, 170, 179}, {472, 0, 0}, {494, 1401, 1420},
    {529, 273, 289}, {535, 485, 490}, {537, 0, 0}, {558, 200, 229}, {559, 230, 239}, {561, 240, 249},
    {570, 250, 269}, {580, 290, 299}, {600, 50, 84}, {671, 365, 389}, {140, 14, 29}, {271, 450, 454},
    {405, 130, 139}, {467, 160, 163}, {470, 180, 199}, {508, 331, 334}, {509, 337, 349}, {538, 730, 738},
    {875, 160, 162}, {876, 160, 162}, {877, 160, 162}, {878, 160, 162}, {879, 160, 162}, {726, 790, 793},
    {577, 780, 783}, {703, 470, 472}, {433, 87, 129}, {548, 390, 393}, {812, 449, 453}, {283, 1400, 1420},
    {284, 1400, 1420}, {285, 1400, 1420}, {286, 1400, 1420}, {747, 820, 822}, {630, 30, 49}, {631, 50, 84},
    {802, 681, 682}, {810, 170, 172}, {257, 457, 469}, {843, 674, 678}, {842, 679, 680}, {898, 1402, 1404},
    {250, 830, 833}, {716, 626, 632}, {767, 825, 827}, {829, 846, 849}, {654, 1401, 1420}, {655, 1401, 1420},
    {656, 1401, 1420}, {817, 842, 844}, {880, 365, 389}, {881, 365, 389}, {882, 365, 389}, {197, 880, 899},
    {312, 637, 639}, {313, 640, 642}, {314, 643, 644}, {315, 645, 646}, {165, 495, 497}, {166, 500, 599},
    {914, 1070, 1074}, {681, 1076, 1079}, {957, 1080, 1087}, {986, 1088, 1096}, {998, 170, 172},
    {999, 1361, 1364}, {1019, 1370, 1378}, {1055, 1088, 1098}, {1070, 1395, 1397}, {1095, 1430, 1434},
    {1100, 1440, 1442}, {1105, 1446, 1455}, {1108, 1456, 1460}, {1048, 610, 612}, {1118, 1490, 1494},
    {1119, 1474, 1476}, {932, 602, 605}, {1141, 796, 798}, {1148, 1500, 1549}, {1149, 1500, 1549},
    {1162, 1550, 1559}, {1170, 1560, 1565},
};
// clang-format on

constexpr int16_t generalIds[] = {1, 102, 2, 140, 141, 142, 180, 145, 154, 164, 957, 990, 143, 1052, 1091, 25};

// Puts the 16 general ids first and the class kind's own after them, in the order given. Nothing
// removes duplicates here, unlike in fieldKindList, so the own ids must not repeat a general one
// or the property would be listed twice.
std::vector<int16_t> withGeneral(std::initializer_list<int16_t> own)
{
    std::vector<int16_t> out(std::begin(generalIds), std::end(generalIds));
    // For the menu list this gives 16 + 2 = 18 ids, with 400 and 956 at the end.
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

}  // namespace

// Looks up the static record of an id. It knows nothing of the inspected object, so negative ids,
// which stand for component properties, get the empty record here; PRPpropertyInfo is the function
// that also asks the component.
PRPinfo NOTpropertyInfo(int id)
{
    PRPinfo out;
    // Ends the search early for 0, negative and too large ids. PRPmaxPropertyId must not be below
    // the highest id in the table, now 1117, or the rows above the limit could never be found.
    if (id < 1 || id > PRPmaxPropertyId)
        return out;
    // A linear scan over the whole table for an id without a row. The table is not in id order, so
    // a binary search would miss rows.
    for (const row& r : table)
        if (r.id == id) {
            // The members are copied one by one; a member added to the row struct reaches callers
            // only when it is copied here too.
            out.tabGroup = r.tab;
            out.valueKind = r.kind;
            out.flags = r.flags;
            out.attributes = r.attributes;
            break;
        }
    // With no matching row this is the record as constructed, which callers take to mean that the
    // property is not described. It is returned by value, so changing it does not touch the table.
    return out;
}

// Gives the kind from the static table only: an id without a row, and any negative component id,
// answers the kind of the empty record.
int PRPidValueKind(int id) { return NOTpropertyInfo(id).valueKind; }

// True means that the id has an entry, not that the range is useful: 472 and 537 are listed with 0
// and 0, and callers get true with both bounds 0.
bool PRPconstantRange(int id, int& first, int& last)
{
    for (const range& r : PRPconstantRanges)
        if (r.id == id) {
            first = r.first;
            last = r.last;
            return true;
        }
    // The two bounds are left as the caller had them, so they may be read only after a true
    // answer.
    return false;
}

// Chooses a list by class kind. The lists are built on the first call and live until the program
// ends, so the returned reference stays valid; a caller that wants to change the ids, such as by
// emptying some, must copy the vector.
const std::vector<int16_t>& PROPclassKindList(int kind)
{
    static const std::vector<int16_t> none;
    // Just the 16 general ids, for class kinds that have nothing of their own to add.
    static const std::vector<int16_t> plain = withGeneral({});
    // General ids plus 24 own ones, 40 in all. The own ids begin with 400, and 401 to 404 carry
    // the sized attribute.
    static const std::vector<int16_t> window =
        withGeneral({400, 401, 402, 403, 404, 405, 406, 407, 408, 415, 416, 464, 417, 418, 419, 421, 422, 424, 426,
                     431, 432, 805, 956, 1019});
    static const std::vector<int16_t> report = withGeneral({400, 416, 464, 417, 418, 419, 421, 422});
    static const std::vector<int16_t> menu = withGeneral({400, 956});
    static const std::vector<int16_t> toolbar = withGeneral({400, 416, 464, 956});
    // The special kinds are tested before the ranges below because 2, 3, 5, 8 and 33 also lie
    // inside those ranges and would otherwise get the plain list.
    if (kind == 2 || kind == 33)
        return window;
    if (kind == 3)
        return report;
    if (kind == 5)
        return menu;
    if (kind == 8)
        return toolbar;
    // Kinds 0 to 14 and 32 to 34 that were not picked out above show the general properties alone.
    if ((kind >= 0 && kind <= 14) || (kind >= 32 && kind <= 34))
        return plain;
    // Reached for negative kinds, 15 to 31 and anything above 34. The list is empty but still a
    // real object, so callers can walk it without a test.
    return none;
}

// Unlike the class lists this one is not built with withGeneral; of the general ids it holds only
// 1. It also serves as the fallback of PROPitemKindList for field kinds without a case of their
// own.
const std::vector<int16_t>& PROPwindowFieldList()
{
    // Includes the runtime properties 474 and 759 and the design property 723 side by side, so the
    // list alone does not tell what fits the current mode.
    static const std::vector<int16_t> list = {1,   441, 440, 401, 402, 403, 404, 443, 436, 435, 444, 416, 464,
                                              417, 469, 465, 466, 467, 468, 723, 474, 759, 956};
    return list;
}

const std::vector<int16_t>& PROPcolumnList()
{
    // A fixed list of seven ids, not built from the general ones. Of these, 4 and 5 are constants
    // and take their choices from PRPconstantRanges, 30 to 49 and 50 to 84.
    static const std::vector<int16_t> list = {1, 2, 4, 5, 6, 25, 246};
    return list;
}

namespace {

// A field kind's list: the standard properties of the base kind it is built on (those a component
// field of that base shows, without the component's own and without those that have no name to
// show), then the kind's own properties.
std::vector<int16_t> fieldKindList(int baseKind, std::initializer_list<int16_t> own)
{
    std::vector<int16_t> out;
    // Asks for the list by base kind alone, so two field kinds on the same base start with the
    // same ids in the same order. The three component ids have rows in the attribute table, so
    // they need their own tests to be kept out; the check of the record does not replace them.
    for (int16_t id : EXTFLDhostPropertyList(false, 0, baseKind, false))
        if (id != 0 && id != propComponentLibrary && id != propComponentName && id != propComponentField &&
            NOTpropertyInfo(id).exists())
            out.push_back(id);
    // An id that the base already gave keeps its earlier place and is not listed twice. The own
    // ids are not checked against the attribute table, so each should have a row there. They must
    // not include 0 either: PRPlistContains answers false for 0, and it would be appended.
    for (int16_t id : own)
        if (!PRPlistContains(out, id))
            out.push_back(id);
    return out;
}

}  // namespace

// Maps an item kind to its property list. All the lists are built on the first call, before the
// kind is even looked at, and are not built again; a later change in what EXTFLDhostPropertyList
// answers would not show. That function must not call back into this one during the first call,
// since entering the initialisation of a static again is undefined behaviour.
const std::vector<int16_t>& PROPitemKindList(int kind)
{
    static const std::vector<int16_t> none;
    // The one list here written out in full, without ids from a base kind.
    static const std::vector<int16_t> menuLine = {1, 25, 440, 444, 467, 506, 571, 574, 576, 577, 578};
    // Nothing added: exactly the filtered list of the base kind. The picture, button, check and
    // radio lists work the same way.
    static const std::vector<int16_t> plain = fieldKindList(EXTbasePlain, {});
    // Of the ids added here, 500 to 504 are marked runtime in the attribute table, so they are in
    // the list even when the field is only being designed.
    static const std::vector<int16_t> entry = fieldKindList(
        EXTbasePlain, {443, 436, 444, 448, 465, 466, 467, 721, 464, 416, 720, 417, 469, 409, 451, 452, 453, 454,
                       455, 471, 519, 727, 1016, 1117, 500, 501, 502, 503, 504});
    // Close to the entry list but not a subset of it: it adds 725 and leaves out ids such as 448,
    // 409 and 501 to 504.
    static const std::vector<int16_t> masked = fieldKindList(
        EXTbasePlain, {443, 436, 444, 465, 466, 467, 721, 464, 416, 720, 417, 469, 725, 451, 452, 453, 519, 500});
    static const std::vector<int16_t> picture = fieldKindList(EXTbasePicture, {});
    static const std::vector<int16_t> list = fieldKindList(EXTbaseList, {444, 1085});
    static const std::vector<int16_t> tree = fieldKindList(
        EXTbaseList, {744, 745, 746, 747, 748, 749, 750, 751, 752, 753, 767, 1034, 1108, 993, 623, 366, 657, 741,
                      266, 267, 268, 287, 818, 278, 437});
    static const std::vector<int16_t> headedList = fieldKindList(
        EXTbaseList, {444, 265, 266, 267, 268, 269, 287, 366, 623, 657, 741, 818, 993, 1084, 1086, 1101, 1102, 952,
                      914, 598, 599, 1103, 1104});
    static const std::vector<int16_t> grid = fieldKindList(
        EXTbaseList, {267, 475, 657, 717, 718, 739, 740, 741, 742, 757, 758, 814, 815, 902, 903, 904, 905, 965});
    static const std::vector<int16_t> button = fieldKindList(EXTbasePushButton, {});
    static const std::vector<int16_t> check = fieldKindList(EXTbaseCheckBox, {});
    static const std::vector<int16_t> radio = fieldKindList(EXTbaseRadio, {});
    // Shares its base with the combo list below. Both add 444, but only this one adds 437, and
    // only the other adds 435 and 725.
    static const std::vector<int16_t> dropList = fieldKindList(EXTbaseDropList, {444, 437});
    static const std::vector<int16_t> combo = fieldKindList(EXTbaseDropList, {435, 444, 725});
    static const std::vector<int16_t> iconArray = fieldKindList(EXTbaseIconArray, {1075, 1076, 1080});
    static const std::vector<int16_t> tabStrip =
        fieldKindList(EXTbasePlain, {443, 465, 466, 467, 831, 832, 833, 834, 835, 836, 837, 838, 839, 864});
    static const std::vector<int16_t> looksOnly =
        fieldKindList(EXTbasePlain, {465, 466, 467, 721, 464, 416, 720, 417, 469, 444});
    // Tested before the switch, so a case for a kind outside 1008 to 1197 would never be reached
    // unless these limits are widened too.
    if (kind < 1008 || kind > 1197)
        return none;
    // Several kinds may share one list, such as the four grid kinds. All of them then change
    // together when that list is edited; a kind that needs to differ must get a static of its own.
    switch (kind) {
    case PRPkindMenuLineList: return menuLine;
    case FLDkindEntry:
    case FLDkindMultiLine:
    case FLDkindRichText: return entry;
    case FLDkindMasked: return masked;
    case FLDkindPicture: return picture;
    case FLDkindList:
    case FLDkindPopupList: return list;
    case FLDkindTreeList: return tree;
    case FLDkindHeadedList: return headedList;
    case FLDkindGridBase:
    case FLDkindTable:
    case FLDkindGrid:
    case FLDkindStringGrid: return grid;
    case FLDkindPushButton:
    case FLDkindButtonArea:
    case FLDkindPopupMenu: return button;
    case FLDkindCheckBox: return check;
    case FLDkindRadio: return radio;
    case FLDkindDropList: return dropList;
    case FLDkindCombo: return combo;
    case FLDkindIconArray: return iconArray;
    case FLDkindTabPane: return tabStrip;
    case FLDkindGroupBox:
    case FLDkindPalette: return looksOnly;
    case FLDkindPlain: return plain;
    // Leaves the switch for the range test below, so a kind without a case is not necessarily
    // without properties.
    default: break;
    }
    // Any other field kind shows the properties of window fields; the other item kinds have none here.
    if (kind >= 1025 && kind <= 1081)
        return PROPwindowFieldList();
    // For kinds that passed the first test but have no case and lie outside 1025 to 1081. An
    // unlisted 1090 ends here, while an unlisted 1050 gets the window field list.
    return none;
}

bool PRPlistContains(const std::vector<int16_t>& list, int id)
{
    // An id of 0 is never found, even if the list holds zeros, because 0 marks an emptied row and
    // not a property. Negative component ids are compared like any other. The id is narrowed to 16
    // bits for the comparison, so it has to be within that range.
    return id != 0 && std::find(list.begin(), list.end(), int16_t(id)) != list.end();
}

void PRPtabCaptionText(int group, strxxx& out)
{
    constexpr int captions = 21200;
    // Group 3, for example, loads text 21203. Group 0, a negative group and one above
    // PRPtabLastCaptioned all load 21200 itself, so the text ids after the last caption are never
    // read by mistake.
    RESloadString(group >= 1 && group <= PRPtabLastCaptioned ? captions + group : captions, out);
}

// Passes on two parts of the static record through plain ints. Both are overwritten in every case,
// with the values of the empty record when the id has no row, so callers cannot tell from the call
// itself whether the id was known.
void PRPkindAndAttributes(int id, int& valueKind, int& attributes)
{
    const PRPinfo info = NOTpropertyInfo(id);
    valueKind = info.valueKind;
    attributes = info.attributes;
}
