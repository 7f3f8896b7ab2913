// What the inspector and the method editor learn of a component field: see compinspector.h.
#include "external/compinspector.h"

#include <cstring>

#include "core/strings.h"
#include "external/compapi.h"
#include "external/compfield.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "fields/attributes.h"
#include "library/openlibs.h"
#include "notation/answers.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

using idlist = std::vector<int16_t>;

// The run every window list of a base kind other than the plain one shares.
#define EXT_COMMON_RUN 25, 401, 402, 403, 404, 887, 1015, 327, 597, 584, 880, 692, 693, 694, 695, 956, 1091

// Each of these lists ends with 0. EXTCOMPinspectorIds copies up to that mark in the given order
// and puts its own 0 after the component's entries, so an id placed behind the 0 would not reach
// the built list.
const idlist backgroundReport{25, 441, 1029, 402, 403, 404, 550, 551, 861, 862, 1091, 0};
const idlist backgroundSecond{25, 441, 401, 402, 403, 404, 446, 1015, 470, 861, 862, 1091, 0};
const idlist backgroundWindow{25, 441, 401, 402, 403, 404, 446, 1015, 470, 861, 862, 1091, 330, 0};
const idlist plainSecond{1, 861, 862, 25, 401, 402, 403, 404, 327, 441, 440, 446, 514, 1015, 506, 470, 438, 494,
                         956, 1091, 0};
const idlist plainReport{1, 861, 862, 25, 1029, 402, 403, 404, 550, 551, 446, 554, 1022, 723, 722, 789, 915, 1091, 0};
const idlist plainWindow{1,   861, 862, 1090, 25,  401, 402, 403, 404, 887, 1015, 327, 597, 584, 880,
                         692, 693, 694, 695,  956, 1091, 441, 440, 446, 514, 506, 470, 438, 881, 882,
                         508, 548, 549, 509,  262, 759, 760, 723, 722, 507, 473, 494, 505, 1107, 0};
const idlist pictureReport{1,   443, 448, 444, 25,   441,  1029, 402, 403, 404, 564, 551, 550,
                           446, 462, 1067, 1068, 554, 1022, 861, 862, 789, 1091, 494, 987, 0};
const idlist pictureWindow{1,   443, 448, 436, EXT_COMMON_RUN, 464, 416, 720, 417, 1019, 441, 440, 446, 514, 506,
                           470, 438, 881, 882, 508,            548, 549, 509, 262, 759, 760, 723, 722, 507, 473,
                           409, 410, 498, 499, 469,            494, 505, 500, 462, 987, 861, 862, 986, 1107, 0};
const idlist listWindow{1,   443, 436, EXT_COMMON_RUN, 465, 466, 467, 721, 464, 416, 720, 417, 1019, 441, 440, 446,
                        514, 506, 470, 438,            881, 882, 508, 548, 549, 509, 262, 759, 760, 723, 722, 507,
                        473, 450, 409, 410,            498, 499, 463, 469, 494, 437, 278, 619, 505, 500, 501, 502,
                        503, 504, 861, 862,            1107, 0};
const idlist buttonWindow{1,   444, EXT_COMMON_RUN, 465, 466, 467, 721, 468, 537, 464, 416, 720, 417, 1019, 441,
                          440, 446, 514,            506, 470, 438, 881, 882, 508, 548, 549, 509, 262, 759, 760,
                          723, 722, 507,            473, 460, 461, 456, 457, 458, 469, 538, 250, 505, 500, 861,
                          862, 1107, 0};
const idlist checkWindow{1,   443, 444, EXT_COMMON_RUN, 465, 466, 467, 721, 468, 537, 464, 416, 720, 417, 1019,
                         441, 440, 446, 514,            506, 470, 438, 881, 882, 508, 548, 549, 509, 262, 759,
                         760, 723, 722, 507,            473, 450, 461, 538, 250, 505, 500, 861, 862, 1107, 0};
// A copy made during static initialization, so checkWindow has to stay defined above it in this
// file.
const idlist radioWindow = checkWindow;
const idlist dropListWindow{1,   443, 436, 743, EXT_COMMON_RUN, 465, 466, 467, 721, 464, 416, 720, 417, 1019,
                            441, 440, 446, 514, 506,            470, 438, 881, 882, 508, 548, 549, 509, 262,
                            759, 760, 723, 722, 507,            473, 450, 469, 494, 511, 505, 500, 510, 622,
                            861, 862, 1107, 0};
const idlist iconArrayWindow{1,   443, EXT_COMMON_RUN, 465, 466, 467, 721, 537, 464, 416, 720, 417, 1019, 441, 440,
                             446, 514, 506,            470, 438, 881, 882, 508, 548, 549, 509, 262, 759, 760, 723,
                             722, 507, 473,            409, 410, 498, 499, 274, 212, 272, 278, 275, 273, 277, 276,
                             463, 469, 494,            505, 500, 501, 502, 279, 861, 862, 1107, 0};

#undef EXT_COMMON_RUN

// Member flags the inspector list follows.
constexpr uint32_t flagAddsDataName = 0x1000;  // the property is left out; 443 is shown instead
// A visible property with this flag and a component id of 0 or below takes the standard id of the
// same number out of the list, and its own row is not listed either.
constexpr uint32_t flagReplacesStandard = 0x800000;
constexpr uint32_t flagEditByField = 0x200;
constexpr uint32_t flagConstantRange = 0x40000;
constexpr uint32_t flagNumericRange = 0x80000;
constexpr int propDataName = 443;
// The name flags kept in the low two bits of a member row's cache column.
constexpr intptr_t nameFlagsMask = 0x3, nameIsPlain = 1, nameIsBuiltIn = 2;
// Passed to EXTCOMPinspectorDescriptor in place of a component property id when the row is a
// method.
constexpr int32_t methodOfInspector = -1;

// Converts a local string, then returns its bytes in the system character set. Code here that
// turns such text back into program strings has to name STRtagOs again, as EXTCOMPisBuiltInName
// and EXTFLDgetItemRange do.
std::string textOf(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// Item rows count from 1, so a first row of 0 means that the component has no members of this kind
// and no row matches. Both ends belong to the range.
bool inRange(const extcompentry& e, EXTmemberKind kind, int32_t row)
{
    return e.first[kind] && row >= e.first[kind] && row <= e.last[kind];
}

uint32_t memberFlags(extcomplib& lib, int32_t row) { return uint32_t(EXTCOMPgetItemNumber(lib, row)); }

// The three words of a property block: extended flags, then the bounds; false without one.
bool propertyBlock(extcomplib& lib, int32_t row, int32_t words[3])
{
    const std::string block = EXTCOMPgetItemDescriptor(lib, row);
    // Three 32-bit words need 12 bytes. With fewer, words stays unset, so callers may read it only
    // after a true answer.
    if (block.size() < 12)
        return false;
    std::memcpy(words, block.data(), 12);
    return true;
}

// The property row a notation id names in the component of an instance; 0 for none.
int32_t propertyRow(const extcompinst& inst, int id)
{
    if (!inst.lib || !inst.entry || id >= 0 || id <= EXTfirstMethodId)
        return 0;
    return inRange(*inst.entry, EXTmemberProperties, -id) ? -id : 0;
}

std::string itemText(extcomplib& lib, int32_t row)
{
    str255 t;
    EXTCOMPgetItemText(lib, row, t, false, false);
    return textOf(t);
}

}  // namespace

// Background components are decided first, whatever their base kind. In a report only the picture
// kind has a list of its own: a check box there is switched as the plain kind and ends at
// plainReport. In a window, folder 1 matters only to background components and plain fields.
// Unknown kinds get the plain lists. The lists are static, so the reference stays valid.
const std::vector<int16_t>& EXTFLDhostPropertyList(bool background, int folderIndex, int baseKind, bool report)
{
    if (background)
        return report ? backgroundReport : folderIndex == 1 ? backgroundSecond : backgroundWindow;
    if (baseKind == EXTbasePicture && report)
        return pictureReport;
    switch (report ? EXTbasePlain : baseKind) {
    case EXTbasePicture: return pictureWindow;
    case EXTbaseList: return listWindow;
    case EXTbasePushButton: return buttonWindow;
    case EXTbaseCheckBox: return checkWindow;
    case EXTbaseRadio: return radioWindow;
    case EXTbaseDropList: return dropListWindow;
    case EXTbaseIconArray: return iconArrayWindow;
    default: break;
    }
    if (report)
        return plainReport;
    return folderIndex == 1 ? plainSecond : plainWindow;
}

const std::vector<int16_t>& EXTFLDhostPropertyListOf(const extcomphost& field)
{
    const extcompinst* inst = field.instance;
    const bool background = inst && inst->lib && (inst->lib->flags & ECOflagBackground);
    const int folder = inst && inst->lib ? inst->lib->folderIndex : 0;
    // A field without an instance still gets the list of the base kind it was stored with, with
    // folder 0 and no background.
    const int kind = inst ? inst->baseKind() : field.storedBaseKind;
    return EXTFLDhostPropertyList(background, folder, kind, field.reportMode != 0);
}

// Builds the component's list once and keeps it in the entry, which owns it. The order is:
// standard ids not replaced, the two action methods, 443 if asked for, the component's own
// properties, its methods, and a closing 0. A hit compares only the key, not the standard list, so
// one key must always stand for the same standard list. The returned reference dies when the entry
// is asked with another key or its list is freed.
const std::vector<int16_t>& EXTCOMPinspectorIds(extcompentry& entry, extcomplib& lib, const std::vector<int16_t>& standard,
                                                uint8_t key)
{
    auto* cached = static_cast<idlist*>(entry.inspectorIds);
    if (cached && entry.inspectorKey == key)
        return *cached;
    EXTCOMPfreeInspectorIds(entry);
    auto* list = new idlist;
    entry.inspectorIds = list;
    entry.inspectorKey = key;

    int32_t action1 = 0, action2 = 0;
    // The row test in the condition covers a component without methods, whose first row is 0; the
    // property loops below rely on the same test.
    for (int32_t row = entry.first[EXTmemberMethods]; row && row <= entry.last[EXTmemberMethods]; ++row) {
        const int32_t id = EXTCOMPgetItemLong(lib, row);
        if (id == EXTinspectorAction1)
            action1 = row;
        else if (id == EXTinspectorAction2)
            action2 = row;
    }
    std::vector<int> dropped;
    bool addsDataName = false;
    for (int32_t row = entry.first[EXTmemberProperties]; row && row <= entry.last[EXTmemberProperties]; ++row) {
        const uint32_t f = memberFlags(lib, row);
        const int32_t id = EXTCOMPgetItemLong(lib, row);
        // Such an id is the negated standard id: component id -441 drops 441 from the standard
        // list. A hidden property drops nothing.
        if ((f & flagReplacesStandard) && !(f & uint32_t(EXTpropertyHidden)) && id <= 0)
            dropped.push_back(-id);
        if (f & flagAddsDataName)
            addsDataName = true;
    }
    for (int16_t id : standard) {
        if (id == 0)
            break;
        bool drop = false;
        for (int d : dropped)
            drop = drop || d == id;
        if (!drop)
            list->push_back(id);
    }
    // Action methods are entered as minus their row, not in the method form based on
    // EXTfirstMethodId, so code that decodes ids must also look for a method row among the plain
    // negative ids.
    if (action2)
        list->push_back(int16_t(-action2));
    if (action1)
        list->push_back(int16_t(-action1));
    // Added once, however many properties carry the 0x1000 flag; those properties themselves are
    // skipped by the loop below.
    if (addsDataName)
        list->push_back(int16_t(propDataName));
    for (int32_t row = entry.first[EXTmemberProperties]; row && row <= entry.last[EXTmemberProperties]; ++row) {
        const uint32_t f = memberFlags(lib, row);
        if (f & (flagReplacesStandard | uint32_t(EXTpropertyHidden) | flagAddsDataName))
            continue;
        const int32_t id = EXTCOMPgetItemLong(lib, row);
        // A property that stands for a standard one appears under the positive standard id, any
        // other as minus its row: component id -441 gives 441, while component id 7 in row 12
        // gives -12. The list holds 16-bit values, so rows have to fit.
        list->push_back(int16_t(id <= 0 ? -id : -row));
    }
    // The reverse of the decoding used elsewhere: row 5 is stored as EXTfirstMethodId - 5, and
    // EXTfirstMethodId minus that id gives 5 again.
    for (int32_t row = entry.first[EXTmemberMethods]; row && row <= entry.last[EXTmemberMethods]; ++row)
        if (!(memberFlags(lib, row) & uint32_t(EXTpropertyHidden)))
            list->push_back(int16_t(EXTfirstMethodId - row));
    list->push_back(0);
    return *list;
}

// May be called on an entry that has no list. Key 0 is never used by EXTFLDcomponentPropertyList,
// whose keys are 1 and 2. References handed out by EXTCOMPinspectorIds end here.
void EXTCOMPfreeInspectorIds(extcompentry& entry)
{
    delete static_cast<idlist*>(entry.inspectorIds);
    entry.inspectorIds = nullptr;
    entry.inspectorKey = 0;
}

// Returns a copy, so the caller's list survives a later rebuild. An entry caches a single list, so
// window and report fields of the same component asked in turn make it be rebuilt each time.
// Without a component the host's list is returned as it is.
std::vector<int16_t> EXTFLDcomponentPropertyList(extcomphost& field)
{
    const idlist& host = EXTFLDhostPropertyListOf(field);
    extcompinst* inst = field.instance;
    if (!inst || !inst->lib || !inst->entry)
        return host;
    // The key tells a report field's list from a window field's.
    const uint8_t key = uint8_t(1 + (field.reportMode != 0 ? 1 : 0));
    return EXTCOMPinspectorIds(*inst->entry, *inst->lib, host, key);
}

// The host's own list is searched first, so a standard id that the component replaces still
// counts. The second search finds ids the component adds, such as 443. Refusing 0 and below keeps
// the closing 0 and the component's member ids from matching.
bool EXTFLDhasStandardProperty(extcomphost& field, int id)
{
    if (id <= 0)
        return false;
    for (int16_t s : EXTFLDhostPropertyListOf(field))
        if (s == id)
            return true;
    for (int16_t s : EXTFLDcomponentPropertyList(field))
        if (s == id)
            return true;
    return false;
}

bool EXTCOMPisBuiltInName(const std::string& name)
{
    if (name.empty())
        return false;
    // Names are looked up with their dollar sign, so "abc" and "$abc" get the same answer.
    std::string dollar = name[0] == '$' ? name : "$" + name;
    return NOTnameToId(str255(int(dollar.size()), dollar.data(), STRtagOs)) > 0;
}

// Accepts both id forms and answers with an empty descriptor when the row is outside the library's
// item table. The row is checked against the table as a whole, not against the component's own
// ranges.
EXTinspectorDescriptor EXTCOMPpropertyDescriptor(extcompinst& inst, int n)
{
    if (!inst.lib || n >= 0)
        return {};
    extcomplib& lib = *inst.lib;
    const int32_t row = n <= EXTfirstMethodId ? EXTfirstMethodId - n : -n;
    if (!lib.items || row < 1 || row > lib.items->rowCount())
        return {};
    intptr_t cache = EXTCOMPgetItemCache(lib, row);
    // Both bits clear means that the name has not been looked up yet. The result is stored with
    // the row so that the name search runs once, and the other cache bits are kept: 0x10 becomes
    // 0x12 for a built-in name and 0x11 for a plain one.
    if (!(cache & nameFlagsMask)) {
        str255 name;
        EXTCOMPgetItemText(lib, row, name, true, false);
        cache |= EXTCOMPisBuiltInName(textOf(name)) ? nameIsBuiltIn : nameIsPlain;
        EXTCOMPsetItemCache(lib, row, cache);
    }
    // The range test catches methods named as minus their row, as the inspector list does for the
    // action methods.
    const bool method = n <= EXTfirstMethodId || (inst.entry && inRange(*inst.entry, EXTmemberMethods, row));
    const int32_t id = method ? methodOfInspector : EXTCOMPgetItemLong(lib, row);
    const uint32_t flags = method ? 0 : memberFlags(lib, row);
    EXTinspectorDescriptor d = EXTCOMPinspectorDescriptor(id, int(cache & nameFlagsMask), flags);
    int32_t words[3];
    // The order of the tests matters: words holds values only once propertyBlock has answered
    // true. The extra descriptor flag needs both the library option and bit 0x02 of the extended
    // flags.
    if (!method && APPlibOptionFlag() && propertyBlock(lib, row, words) && (words[0] & 0x02))
        d.flags |= 0x01;
    return d;
}

// A member's text is its name, a colon and its description. The name is what precedes the first
// colon, or the whole text without one. Properties, events and methods can be named as minus their
// row, methods also in the EXTfirstMethodId form. On failure name is left empty.
bool EXTCOMPgetNotationName(extcompinst* inst, int id, std::string& name)
{
    name.clear();
    if (!inst || !inst->lib || !inst->entry || id >= 0)
        return false;
    extcomplib& lib = *inst->lib;
    if (id <= EXTfirstMethodId) {
        const int32_t row = EXTfirstMethodId - id;
        if (!inRange(*inst->entry, EXTmemberMethods, row))
            return false;
        const std::string text = itemText(lib, row);
        name = text.substr(0, text.find(':'));
        return true;
    }
    const int32_t row = -id;
    const bool isMethod = inRange(*inst->entry, EXTmemberMethods, row);
    if (!isMethod && !inRange(*inst->entry, EXTmemberProperties, row) && !inRange(*inst->entry, EXTmemberEvents, row))
        return false;
    const std::string text = itemText(lib, row);
    name = text.substr(0, text.find(':'));
    // A method row named as a property reads as a call: "$ name()".
    if (isMethod && !name.empty())
        name = name.substr(0, 1) + " " + name.substr(1) + "()";
    return true;
}

// Gives the part of the member's text after its first colon, empty when there is no colon. Only a
// method asked for in the EXTfirstMethodId form, with a name not starting with a dollar sign, gets
// its name and parameters in front: "Sum:Adds numbers" gives "Sum", the signature, a space and
// "Adds numbers", while "$sum:Adds numbers" gives just "Adds numbers".
bool EXTCOMPgetNotationDescription(extcompinst* inst, int id, std::string& text)
{
    text.clear();
    if (!inst || !inst->lib || !inst->entry || id >= 0)
        return false;
    extcomplib& lib = *inst->lib;
    const bool callable = id <= EXTfirstMethodId;
    const int32_t row = callable ? EXTfirstMethodId - id : -id;
    // In the method form the row must lie among the methods; in the plain negative form it may be
    // any property, event or method row of this component.
    if (callable ? !inRange(*inst->entry, EXTmemberMethods, row)
                 : !(inRange(*inst->entry, EXTmemberProperties, row) || inRange(*inst->entry, EXTmemberEvents, row) ||
                     inRange(*inst->entry, EXTmemberMethods, row)))
        return false;
    const std::string whole = itemText(lib, row);
    const size_t colon = whole.find(':');
    const std::string after = colon == std::string::npos ? std::string() : whole.substr(colon + 1);
    if (!callable) {
        text = after;
        return true;
    }
    const std::string name = whole.substr(0, colon);
    if (!name.empty() && name[0] == '$') {
        text = after;
        return true;
    }
    // The signature takes the colon's place.
    text = name + EXTCOMPparamSignature(lib, row) + " " + after;
    return true;
}

// Clears out first, so a false answer leaves the defaults. Unlike the name and description
// queries, this one refuses events.
bool EXTFLDgetPropertyInfo(extcomphost& field, int id, EXTpropertyInfo& out)
{
    out = EXTpropertyInfo{};
    extcompinst* inst = field.instance;
    if (!inst || !inst->lib || !inst->entry || id >= 0)
        return false;
    const int32_t row = id <= EXTfirstMethodId ? EXTfirstMethodId - id : -id;
    const bool method = inRange(*inst->entry, EXTmemberMethods, row);
    if (!method && !inRange(*inst->entry, EXTmemberProperties, row))
        return false;
    out.descriptor = EXTCOMPpropertyDescriptor(*inst, id);
    // The low byte of a property's flags is its value type: flags 0x80015 give 0x15, which is 21.
    // Methods report 0.
    out.valueType = method ? 0 : int32_t(memberFlags(*inst->lib, row) & 0xFF);
    out.actionButton = out.descriptor.routine == EXTeditByField;
    return true;
}

// Asks the component itself, so it needs a live one. The answer counts only if a value came back,
// it is character data and it is not empty.
bool EXTFLDgetPropertyTabName(extcomphost& field, std::string& name)
{
    name.clear();
    if (!field.live())
        return false;
    fldval returned;
    bool got = false;
    field.instance->send(eECOmessGetPropTabName, 0, 0, {}, &returned, &got);
    if (!got || returned.type() != fftChar)
        return false;
    str255 t;
    returned.getChar(t);
    name = textOf(t);
    return !name.empty();
}

bool EXTFLDgetItemBounds(extcomphost& field, int id, int32_t& first, int32_t& last)
{
    extcompinst* inst = field.instance;
    const int32_t row = inst ? propertyRow(*inst, id) : 0;
    int32_t words[3];
    if (!row || !propertyBlock(*inst->lib, row, words))
        return false;
    extcomplib& lib = *inst->lib;
    const uint32_t f = memberFlags(lib, row);
    // With this flag the two words are component ids of constants, not values. Each is looked up
    // among the library's constant rows and replaced by that constant's number; a constant that is
    // not found gives 0.
    if (f & flagConstantRange) {
        const int32_t a = EXTCOMPfindItemRow(lib, words[1], lib.constFirst, lib.constLast);
        const int32_t b = EXTCOMPfindItemRow(lib, words[2], lib.constFirst, lib.constLast);
        first = a ? EXTCOMPgetItemNumber(lib, a) : 0;
        last = b ? EXTCOMPgetItemNumber(lib, b) : 0;
        return true;
    }
    if (f & flagNumericRange) {
        first = words[1];
        last = words[2];
    }
    return false;
}

// Answers in one of two ways. Without the constant flag, first and last are the two words of the
// block. With it, both are 0 and the choices go into the list, one row each, with the name in
// column 1 and the number in column 2. A null list is allowed and is just not filled.
bool EXTFLDgetItemRange(extcomphost& field, int id, qlist* list, int32_t& first, int32_t& last)
{
    extcompinst* inst = field.instance;
    const int32_t row = inst ? propertyRow(*inst, id) : 0;
    int32_t words[3];
    if (!row || !propertyBlock(*inst->lib, row, words))
        return false;
    extcomplib& lib = *inst->lib;
    if (!(memberFlags(lib, row) & flagConstantRange)) {
        first = words[1];
        last = words[2];
        return true;
    }
    if (list) {
        const int32_t start = EXTCOMPfindItemRow(lib, words[1], lib.constFirst, lib.constLast);
        const std::string prefix = textOf(lib.prefix);
        // Relies on constants with consecutive ids lying in consecutive rows: ids 100 to 103 take
        // four rows from the row of 100. The run is cut at the library's last constant, and
        // nothing is listed when the first one is not found.
        for (int32_t k = 0; start && k <= words[2] - words[1] && start + k <= lib.constLast; ++k) {
            const int32_t at = start + k;
            std::string name = itemText(lib, at);
            // Text up to a tilde is cut off, then everything from the colon on, and the library's
            // prefix goes in front: with prefix "k", "Align~Left:Text at left" is listed as
            // "kLeft". A constant whose name ends up empty gets no row.
            if (const size_t tilde = name.find('~'); tilde != std::string::npos)
                name = name.substr(tilde + 1);
            name = name.substr(0, name.find(':'));
            if (name.empty())
                continue;
            name = prefix + name;
            int32_t r = 0;
            list->addRow(&r);
            fldval text, number;
            text.setCharData(STRtagOs, name.data(), int32_t(name.size()), 0);
            number.setLong(EXTCOMPgetItemNumber(lib, at));
            list->putColVal(r, 1, text);
            list->putColVal(r, 2, number);
        }
    }
    first = last = 0;
    return true;
}

bool EXTFLDinspectorAction(extcomphost& field, int id)
{
    extcompinst* inst = field.instance;
    if (!field.live() || !inst->entry || id >= 0)
        return false;
    const int32_t row = id <= EXTfirstMethodId ? EXTfirstMethodId - id : -id;
    extcomplib& lib = *inst->lib;
    // The row is checked before its component id is read, because the two action methods are
    // recognised by that id and not by a row range.
    if (!lib.items || row < 1 || row > lib.items->rowCount())
        return false;
    const int32_t member = EXTCOMPgetItemLong(lib, row);
    if (member == EXTinspectorAction1 || member == EXTinspectorAction2) {
        // The new value belongs to the call record from here on, so it is not deleted here.
        inst->send(eECOmessMethodCall, 0, 0, {{member, new fldval}});
        return true;
    }
    if (!inRange(*inst->entry, EXTmemberProperties, row))
        return false;
    const bool windowless = inst->window() == 0;
    // The property is sent with its component id and no value, and the message depends on whether
    // the field has a window. The field is marked as changed afterwards without looking at the
    // component's answer.
    inst->send(windowless ? eECOmessSetPropertyNoWindow : eECOmessSetProperty, 1, 0, {{member, nullptr}});
    FLDmarkChanged(&field.hostField(), true);
    return true;
}

extcompinst* EXTFLDfindInstance(fldbasic* field) { return EXTFLDinstanceOf(field); }
