// Class field items: see memberitems.h.
#include "notation/memberitems.h"

#include <memory>
#include <vector>

#include "library/classformat.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/classmethods.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/methoditem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "values/fldval.h"

namespace {

constexpr int fieldsGroup = 151;
constexpr int fieldMethods = 153;
constexpr int backgroundGroup = 152;
constexpr int lastLine = FMToverrideBase - 1;
// Idents up to this are line numbers as well; larger ones are looked up.
constexpr int32_t largestNumberIdent = 999;
// A window field's row keeps its field record in column 5; the record names the container field
// that holds it in column 29 (low half the container's number, high half the page).
constexpr int colFieldRecord = 5;
constexpr int colContainer = 29;
// Containers inside containers, at most this deep: a damaged record whose containers go round in
// a circle must not make chains without end.
constexpr int deepestContainer = 32;

// The ids each kind accepts after the common ones, in their stored order.
// clang-format off
const uint16_t windowFieldIds[] = {
    153, 440, 441, 442, 401, 402, 403, 404, 443, 539, 444, 579, 445, 446, 447, 448,
    409, 410, 449, 536, 450, 451, 452, 453, 454, 455, 471, 472, 291, 473, 474, 475,
    476, 477, 478, 151, 152, 485, 487, 488, 489, 281, 282, 515, 516, 517, 280, 283,
    284, 285, 286, 287, 288, 289, 456, 457, 458, 459, 460, 461, 462, 463, 464, 416,
    465, 466, 467, 468, 417, 469, 470, 438, 720, 721, 537, 722, 723, 508, 548, 549,
    509, 511, 519, 518, 514, 439, 494, 250, 506, 724, 725, 726, 861, 862, 887, 262,
    479, 480, 481, 482, 483, 484, 759, 831, 837, 836, 838, 839, 832, 833, 834, 835,
    741, 742, 743, 740, 739, 752, 750, 751, 749, 748, 744, 745, 746, 747, 864, 840,
    841, 848, 842, 843, 849, 847, 846, 844, 845, 754, 760, 272, 273, 274, 275, 276,
    277, 212, 761, 762, 763, 764, 765, 766, 767, 824, 825, 826, 827, 768, 278, 437,
    829, 828, 797, 865, 365, 366, 269, 266, 267, 268, 435, 619, 433, 538, 769, 727,
    753, 436, 432, 880, 881, 882, 818, 904, 903, 905, 902, 758, 927, 692, 693, 694,
    695, 928, 929, 930, 931, 932, 933, 986, 987, 993, 997, 1014, 1015, 1019, 956, 1034,
    1035, 1042, 1084, 1089, 1090, 1091, 1103, 1107, 1108, 1114, 1116, 1117, 998, 999, 1000, 1001,
    1002, 1003, 1004, 1005, 1006, 1017, 1039, 1040, 1046, 1127, 1130, 1085, 1169, 1177, 866, 1079,
};
const uint16_t reportFieldIds[] = {
    153, 441, 550, 551, 402, 403, 404, 565, 566, 443, 444, 445, 446, 448, 552, 452,
    553, 554, 1022, 555, 455, 471, 556, 557, 462, 558, 559, 560, 561, 562, 563, 464,
    416, 721, 465, 466, 564, 467, 468, 417, 469, 722, 723, 567, 439, 535, 724, 726,
    887, 720, 494, 915, 1014, 1035, 1065, 1066, 1067, 1068, 520, 521, 522, 568, 1071, 1091,
    780,
};
const uint16_t searchLineIds[] = {
    570, 443, 444, 436, 448, 724, 400, 634, 552, 446, 768, 532, 2,
};
const uint16_t menuLineIds[] = {
    153, 440, 444, 506, 571, 576, 577, 467, 574, 575, 578, 759, 250, 900, 901, 984,
    956, 1035, 1091,
};
const uint16_t toolbarControlIds[] = {
    153, 441, 444, 435, 436, 443, 432, 262, 571, 506, 250, 404, 575, 759, 511, 956,
    1035, 1091, 1105, 1157,
};
const uint16_t schemaColumnIds[] = {
    630, 631, 2, 368, 440, 632, 603, 1091,
};
const uint16_t queryColumnIds[] = {
    137, 138, 139, 440, 1091,
};
// clang-format on

// A kind's child list: the common ids, then its own, with the count word 0 so that the list is
// counted and sorted when an item first takes it.
template <size_t N>
std::vector<uint16_t> withCommonHead(const uint16_t (&own)[N])
{
    std::vector<uint16_t> list{0};
    uint16_t* common = NOTcommonChildList();
    int head = NOTchildCount(common);
    list.insert(list.end(), common + 1, common + 1 + head);
    list.insert(list.end(), own, own + N);
    list.push_back(0);
    return list;
}

bool isFieldKind(int classKind)
{
    return classKind == LIBkindWindow || classKind == LIBkindRemoteForm || classKind == LIBkindReport;
}

bool isBackground(int32_t field) { return field > NOTfirstBackgroundField; }

// A field number as a line reference: ordinary fields are rows of the line list, background
// objects rows of the second line list; numbers in between name no field.
bool fieldLineRef(int32_t field, int& lineRef)
{
    lineRef = int(field);
    if (field >= 1 && field <= lastLine)
        return true;
    return isBackground(field) && field < FMTscratchBase;
}

// The line reference of a member whose class's format answers its properties.
bool memberLineRef(int classKind, int32_t member, int& lineRef)
{
    if (isFieldKind(classKind))
        return fieldLineRef(member, lineRef);
    lineRef = int(member);
    return (classKind == LIBkindMenu || classKind == LIBkindToolbar || classKind == LIBkindSchema ||
            classKind == LIBkindQuery) &&
           member >= 1 && member <= lastLine;
}

int32_t readIdent(APPFMT& format, int classKind, int32_t member)
{
    int lineRef = 0;
    if (isFieldKind(classKind))
        return fieldLineRef(member, lineRef) ? format.getLineLong(lineRef) : 0;
    return member >= 1 && member <= lastLine ? format.getLineLong(int(member)) : 0;
}

// Where a member with the ident is now, for a class whose member at the stored number has
// another one; 0 when none has it.
int32_t findMember(APPFMT& format, int classKind, int32_t ident)
{
    if (ident == 0)
        return 0;
    int32_t count = format.lineCount(false);
    switch (classKind) {
    case LIBkindWindow:
    case LIBkindRemoteForm:
    case LIBkindReport: {
        if (ident >= 1 && ident <= largestNumberIdent)
            return ident <= count ? ident : 0;
        if (int32_t row = format.findFieldLine(ident))
            return row <= lastLine ? row : 0;
        int32_t row = format.findSecondLine(ident);
        return row > 0 && row < FMTscratchBase - NOTfirstBackgroundField ? NOTfirstBackgroundField + row : 0;
    }
    case LIBkindMenu:
    case LIBkindToolbar:
        if (ident > largestNumberIdent)
            return format.findFieldLine(ident);
        return ident >= 1 && ident <= count ? ident : 0;
    case LIBkindSchema:
    case LIBkindQuery:
        if (ident >= 1 && ident <= count)
            return ident;
        return format.findFieldLine(ident);
    default: return 0;
    }
}

bool classThere(const CLASSREF& cls) { return CLASSREF::exists(cls); }

// The container field that holds a field of a window or remote form class, by number: 0 when the
// field lies on the window itself (or the class keeps no such fields), and when the number names
// no other ordinary field.
int16_t containerOf(APPFMT& format, int classKind, int16_t field)
{
    int lineRef = 0;
    if ((classKind != LIBkindWindow && classKind != LIBkindRemoteForm) || !fieldLineRef(field, lineRef))
        return 0;
    int32_t row = 0;
    int slot = 0;
    APPFMT::lineRefToRow(lineRef, row, slot);
    qlist* list = format.lineListAt(lineRef, false);
    fldval* held = list && row >= 1 && row <= list->rowCount() ? list->getColValRef(row, colFieldRecord, false)
                                                                 : nullptr;
    crb* record = held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
    const int32_t container = record ? record->getLong(colContainer) & 0xFFFF : 0;
    return container >= 1 && container <= format.lineCount(false) && container != field ? int16_t(container) : 0;
}

int16_t containerOf(const CLASSREF& cls, int classKind, int16_t field)
{
    int error = 0;
    APPFMT format(cls.library, cls.number, error);
    return error || !format.hasRecord() ? 0 : containerOf(format, classKind, field);
}

notationitem* newFieldItem(const RECREF& ctx, tqappfile* library, int32_t number, int classKind, int16_t field,
                           notationitem* parent, int16_t id, int depth);

notationitem* newFieldParent(const RECREF& ctx, tqappfile* library, int32_t number, int classKind, int16_t container,
                             bool background, int depth)
{
    notationitem* owner = container != 0 && depth < deepestContainer
                              ? newFieldItem(ctx, library, number, classKind, container, nullptr, 0, depth + 1)
                              : nullptr;
    if (!owner)
        owner = APPFMTnewClassItem(ctx, library, number, classKind, nullptr, 0);
    if (!owner)
        return nullptr;
    notationitem* group = owner->createChild(ctx, int16_t(background ? backgroundGroup : fieldsGroup), false);
    if (!group)
        delete owner;
    return group;
}

// Whether a group step above a field is the group the field belongs to: its container's fields
// (the step's owner names the container), or the class's own when the field lies on the window.
bool isGroupOf(notationitem* group, const CLASSREF& cls, int16_t container)
{
    auto* owner = group ? dynamic_cast<classfielditem*>(group->parent()) : nullptr;
    if (container == 0)
        return owner == nullptr;
    return owner && owner->ref().library == cls.library && owner->ref().number == cls.number &&
           NOTrevalidateItem(owner) == container;
}

}  // namespace

int32_t NOTmemberItemKind(int classKind)
{
    switch (classKind) {
    case LIBkindReport: return NOTkindReportField;
    case LIBkindSearch: return NOTkindSearchLine;
    case LIBkindMenu: return NOTkindMenuLine;
    case LIBkindToolbar: return NOTkindToolbarControl;
    case LIBkindSchema: return NOTkindSchemaColumn;
    case LIBkindQuery: return NOTkindQueryColumn;
    default: return NOTkindWindowField;
    }
}

uint16_t* NOTmemberChildList(int classKind)
{
    static std::vector<uint16_t> window = withCommonHead(windowFieldIds);
    static std::vector<uint16_t> report = withCommonHead(reportFieldIds);
    static std::vector<uint16_t> search = withCommonHead(searchLineIds);
    static std::vector<uint16_t> menu = withCommonHead(menuLineIds);
    static std::vector<uint16_t> toolbar = withCommonHead(toolbarControlIds);
    static std::vector<uint16_t> schema = withCommonHead(schemaColumnIds);
    static std::vector<uint16_t> query = withCommonHead(queryColumnIds);
    switch (classKind) {
    case LIBkindWindow:
    case LIBkindRemoteForm: return window.data();
    case LIBkindReport: return report.data();
    case LIBkindSearch: return search.data();
    case LIBkindMenu: return menu.data();
    case LIBkindToolbar: return toolbar.data();
    case LIBkindSchema: return schema.data();
    case LIBkindQuery: return query.data();
    default: return NOTcommonChildList();
    }
}

int32_t NOTmemberIdent(const CLASSREF& cls, int classKind, int32_t member)
{
    if (classKind == LIBkindSearch)
        return member;
    if (NOTmemberChildList(classKind) == NOTcommonChildList() || !classThere(cls))
        return 0;
    int error = 0;
    APPFMT format(cls.library, cls.number, error);
    if (error || !format.hasRecord())
        return 0;
    return readIdent(format, classKind, member);
}

// ---- the item ------------------------------------------------------------------------------------

classfielditem::classfielditem(tqappfile* library, int32_t number, int classKind, int16_t member, notationitem* parent,
                       int16_t id, uint32_t* serialOut)
    : notationitem(NOTmemberItemKind(classKind), parent, id, NOTmemberChildList(classKind), serialOut), ref_{library,
                                                                                                             number},
      classKind_(classKind), member_(member)
{
    if (classThere(ref_))
        ident_ = NOTmemberIdent(ref_, classKind_, member_);
}

classfielditem::~classfielditem() = default;

notationitem* classfielditem::duplicate(uint32_t* serialOut)
{
    auto* d = new classfielditem(ref_.library, ref_.number, classKind_, member_, nullptr, id(), serialOut);
    // The copy names the member the original was made for, even after a renumbering.
    d->ident_ = ident_;
    d->flag_ = flag_;
    giveFlagsTo(*d);
    return d;
}

bool classfielditem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = dynamic_cast<classfielditem*>(other);
    return o && o->ref_.library == ref_.library && o->ref_.number == ref_.number && o->ident_ == ident_;
}

notationitem* classfielditem::freshItem(const notationparams& params)
{
    if (!classThere(ref_))
        return nullptr;
    int16_t now = NOTrevalidateItem(this);
    if (isFieldKind(classKind_) && now > 0)
        return NOTnewFieldItem(NOTcallContext(params), ref_.library, ref_.number, classKind_, now, nullptr, id());
    return duplicate(nullptr);
}

// The field's group: a copy of the nearest step above with the group's id (152 for a background
// object), since the chain asked may be a temporary one, when it is the group of the field's
// container (or of the class, for a field on the window); else a new group below a new item of
// the container, or of the class.
void classfielditem::answerGroup(fldval& result, const notationparams& params)
{
    const int group = isBackground(member_) ? backgroundGroup : fieldsGroup;
    const int16_t field = NOTrevalidateItem(this);
    const int16_t container = field > 0 ? containerOf(ref_, classKind_, field) : 0;
    notationitem* above = parent() ? parent()->findAncestor(group, group) : nullptr;
    if (notationitem* copy = above && isGroupOf(above, ref_, container) ? above->clone() : nullptr) {
        result.setItemRef(copy, true);
        return;
    }
    notationitem* made = NOTnewFieldParent(NOTcallContext(params), ref_.library, ref_.number, classKind_, container,
                                           isBackground(member_));
    if (made)
        result.setItemRef(made, true);
    else
        NOTsetEmptyRef(result);
}

int16_t classfielditem::methodsField()
{
    if ((classKind_ != LIBkindWindow && classKind_ != LIBkindRemoteForm) || !classThere(ref_))
        return 0;
    const int16_t field = NOTrevalidateItem(this);
    return field >= 1 && field < NOTfirstBackgroundField ? field : 0;
}

notationitem* classfielditem::fieldMethod(const RECREF& ctx, notationitem* parent, int16_t id)
{
    const int16_t field = methodsField();
    return field ? NOTnewMethodItem(ctx, ref_.library, ref_.number, field, 0, parent, id) : nullptr;
}

notationitem* classfielditem::makeChild(const RECREF& ctx, int16_t id)
{
    if (id == NOTidMethod)
        if (notationitem* method = fieldMethod(ctx, this, id))
            return method;
    return notationitem::makeChild(ctx, id);
}

int classfielditem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 == 0) {
        switch (m1) {
        case NOTidMethod:
            if (m2 != 0)
                break;
            if (notationitem* method = fieldMethod(NOTcallContext(params), nullptr, 0))
                result.setItemRef(method, true);
            else
                NOTsetEmptyRef(result);
            return 1;
        case NOTidType:
        case NOTidSubType:
        case NOTidLength:
            if (m2 != 0)
                break;
            NOTtypeConstant(m1, fftItemRef, kind(), 0, result);
            return 1;
        case NOTidValue:
        case NOTidDefinition:
            if (m2 != 0)
                break;
            // The member itself, as a fresh item for the same entry: an item reference to it.
            if (notationitem* fresh = freshItem(params))
                result.setItemRef(fresh, true);
            else
                NOTsetEmptyRef(result);
            return 1;
        case NOTidClass:
        case NOTidLib:
        case NOTidWindow:
            // The class that holds the entry answers, not the path that reached it: a subclass's
            // group reaches the fields it inherits, which its superclass holds.
            if (m2 != 0 || !isFieldKind(classKind_))
                break;
            if (std::unique_ptr<notationitem> fresh{freshItem(params)}; fresh && fresh->parent())
                return fresh->parent()->callMethod(m1, m2, m3, params, result);
            break;
        case NOTidGroup:
            if (m2 == 11) {
                NOTsetBool(result, true);
                return 1;
            }
            if (m2 != 0 || !isFieldKind(classKind_) || !classThere(ref_))
                break;
            answerGroup(result, params);
            return 1;
        case NOTidIdent:
            if (m2 == 11) {
                NOTsetBool(result, true);
                return 1;
            }
            if (m2 != 0)
                break;
            result.setLong(ident_);
            return 1;
        default: break;
        }
    }
    // A field's methods are the methods of its item in the class.
    if (m1 == fieldMethods && isFieldKind(classKind_) && classThere(ref_))
        return APPFMTmethodGroup(this, ref_, NOTrevalidateItem(this), nullptr, m1, m2, m3, params, result);
    // A field's own properties, and those of a menu line or toolbar control: its class's format
    // answers them first. A class that may not be changed now refuses an assignment the format
    // would take.
    // The member is found again by its ident first: fields and lines move and are removed, and
    // an item must never reach the member that took its old number.
    if (int lineRef = 0; memberLineRef(classKind_, NOTrevalidateItem(this), lineRef)) {
        int error = 0;
        std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(ref_.library, ref_.number, error));
        if (format && !error && m2 == 9 && FMTcheckChange(ref_) != 0) {
            fldvalbuf probe;
            if (format->lineProperty(nullptr, lineRef, m1, 10, m3, nullptr, probe)) {
                NOTsetBool(result, false);
                return 1;
            }
        }
        if (format && !error && format->lineProperty(this, lineRef, m1, m2, m3, &params, result))
            return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// ---- finding members again ------------------------------------------------------------------------

int16_t NOTrevalidateItem(notationitem* item)
{
    auto* m = dynamic_cast<classfielditem*>(NOTisItem(item) ? item : nullptr);
    if (!m)
        return 0;
    int kind = m->classKind();
    if (kind == LIBkindSearch || NOTmemberChildList(kind) == NOTcommonChildList() || !classThere(m->ref()))
        return m->member();
    int error = 0;
    APPFMT format(m->ref().library, m->ref().number, error);
    if (error || !format.hasRecord())
        return m->member();
    if (readIdent(format, kind, m->member()) != m->ident())
        m->setMember(int16_t(findMember(format, kind, m->ident())));
    return m->member();
}

notationitem* NOTnewFieldItem(const RECREF& ctx, tqappfile* library, int32_t number, int classKind, int16_t field,
                              notationitem* parent, int16_t id)
{
    return newFieldItem(ctx, library, number, classKind, field, parent, id, 0);
}

notationitem* NOTnewFieldParent(const RECREF& ctx, tqappfile* library, int32_t number, int classKind,
                                int16_t container, bool background)
{
    return newFieldParent(ctx, library, number, classKind, container, background, 0);
}

namespace {

notationitem* newFieldItem(const RECREF& ctx, tqappfile* library, int32_t number, int classKind, int16_t field,
                           notationitem* parent, int16_t id, int depth)
{
    CLASSREF cls{library, number};
    if (!isFieldKind(classKind) || !classThere(cls))
        return nullptr;
    int error = 0;
    int lineRef = 0;
    int16_t container = 0;
    {
        APPFMT format(library, number, error);
        if (error || !format.hasRecord() || !fieldLineRef(field, lineRef))
            return nullptr;
        int32_t row = 0;
        int slot = 0;
        APPFMT::lineRefToRow(lineRef, row, slot);
        int32_t count = slot == FMTslotLines ? format.lineCount(false) : format.secondLineCount();
        if (row > count)
            return nullptr;
        if (!parent)
            container = containerOf(format, classKind, field);
    }
    if (!parent) {
        parent = newFieldParent(ctx, library, number, classKind, container, isBackground(field), depth);
        if (!parent)
            return nullptr;
    }
    return new classfielditem(library, number, classKind, field, parent, id);
}

}  // namespace
