// Class inheritance in the class format base: inheritable and inherited class properties
// (slot 18), flattened classes whose line lists hold their superclasses' lines, locating and
// overriding inherited lines (slot 20). See classformat.h.
//
// Superclass chains come from outside (a library may name any class as a superclass, loops
// included): every walk stops after ten levels or at a missing superclass.
#include <algorithm>
#include <deque>
#include <memory>

#include "core/byteorder.h"
#include "core/errors.h"
#include "library/classformat.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/services.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr const char* moduleTag = "APPFMT";

constexpr int maxDepth = 10;
constexpr int idInheritance = 1095;
constexpr int idDependent = 212;
bool inheriting = false;

void appendRange(std::vector<int>& ids, int from, int to)
{
    for (int id = from; id <= to; ++id)
        ids.push_back(id);
}

// The superclass of a format's class, as the format of its kind, which knows the kind's class
// properties (null when none).
std::unique_ptr<APPFMT> superFormat(APPFMT& f)
{
    if (!f.library() || !libfile::isRegistered(f.library()))
        return nullptr;
    libfile* owner = nullptr;
    int32_t super = 0;
    if (!f.library()->getSuperclass(f.classNumber(), owner, super, nullptr) || !libfile::isRegistered(owner))
        return nullptr;
    int error = 0;
    std::unique_ptr<APPFMT> s(APPFMTnewFormatForClass(static_cast<tqappfile*>(owner), super, error));
    return error || !s || !s->hasRecord() ? nullptr : std::move(s);
}

// Assigns an inherited value to the class: through the format itself, else through the format
// of the class's kind over the same record (a plain format does not know the kind's properties).
void assignInherited(APPFMT& f, int id, fldval& value)
{
    fldvalbuf result;
    if (f.classProperty(&value, id, 9, 0, nullptr, result))
        return;
    int error = 0;
    std::unique_ptr<APPFMT> kind(APPFMTnewFormatForRecord(f.getClassKind(), f.record(), f.library(), error));
    if (!error && kind && kind.get() != &f)
        kind->classProperty(&value, id, 9, 0, nullptr, result);
}

int32_t column(qlist* list, int32_t row, int c)
{
    if (!list || row < 1 || row > list->rowCount())
        return 0;
    fldval* v = list->getColValRef(row, c, false);
    return v ? v->getLong() : 0;
}

void setColumn(qlist* list, int32_t row, int c, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    list->putColValGrow(row, c, v, false);
}

void rowName(qlist* list, int32_t row, str255& out)
{
    out.set("", STRtagInternal);
    if (fldval* v = list && row >= 1 && row <= list->rowCount() ? list->getColValRef(row, FMTlineName, false) : nullptr)
        v->getChar(out);
}

// One row of a merged line list: where it comes from and its marker.
struct mergedRow {
    qlist* list;
    int32_t row;
    int32_t marker;  // depth x 65536 + row, or 0 for an own line
};

struct flattener {
    bool firstPlacement = false;
    bool remoteForm = false;
    std::vector<std::unique_ptr<APPFMT>> held;
    std::deque<mergedRow> second;  // inherited rows of slot 8, nearest ancestor last

    void merge(APPFMT& below, int depth, std::vector<mergedRow>& out)
    {
        std::unique_ptr<APPFMT> s = superFormat(below);
        if (!s)
            return;
        APPFMT& super = *s;
        held.push_back(std::move(s));
        if (remoteForm) {
            int32_t n = super.secondLineCount();
            std::vector<mergedRow> block;
            for (int32_t r = 1; r <= n; ++r)
                block.push_back({super.lineListAt(FMTsecondBase + r, false), r, depth * 65536 + r});
            second.insert(second.begin(), block.begin(), block.end());
        }
        int position = firstPlacement ? 0 : super.getInheritPosition();
        bool merged = false;
        int32_t n = super.lineCount(false);
        for (int32_t r = 1; r <= n; ++r) {
            if (!merged && depth < maxDepth && ((firstPlacement && r == 1) || r == position)) {
                merge(super, depth + 1, out);
                merged = true;
            }
            out.push_back({super.lineListAt(int(r), false), r, depth * 65536 + r});
        }
        if (!merged && depth < maxDepth)
            merge(super, depth + 1, out);
    }
};

// A list of the rows given, in order, over the definition of the first list; markers in
// columns 6 and 7 (only 7 for the second list).
qlist* buildList(qlist* model, const std::vector<mergedRow>& rows, bool bothMarkers)
{
    int error = 0;
    qlist* list = nullptr;
    if (model && model->definition())
        list = new qlist(model->definition(), false, true, error);
    else
        list = new qlist();
    for (const mergedRow& m : rows) {
        int32_t at = 0;
        list->addRow(&at);
        if (m.list)
            list->copyRow(at, *m.list, m.row);
        if (bothMarkers || m.marker) {
            if (bothMarkers)
                setColumn(list, at, FMTlineSource, m.marker ? m.marker : m.row);
            setColumn(list, at, FMTlineOrigin, m.marker);
        }
    }
    return list;
}

}  // namespace

bool FMTinheriting() { return inheriting; }

std::vector<int> APPFMTinheritableIds(int kind)
{
    std::vector<int> ids = {160, 122};
    switch (kind) {
    case LIBkindWindow:
        ids.insert(ids.end(), {400, 401, 402,  403, 404,  405, 406, 407, 408, 426, 431,  409, 410,  411,  412,
                               413, 509, 414,  415, 416,  417, 424, 425, 430, 464, 1019, 494, 812,  813,  811,
                               899, 804, 1100, 212, 1095, 805, 759, 760, 654, 655, 656,  470, 1054, 1055, 1092});
        break;
    case LIBkindReport:
        ids.insert(ids.end(), {520,  521, 522, 568, 523, 524, 525, 526,  527,  529, 534,  530,  664,  531,
                               1051, 494, 720, 469, 464, 416, 417, 1070, 1072, 986, 1067, 1068, 1073, 1074});
        appendRange(ids, 213, 229);
        appendRange(ids, 237, 243);
        appendRange(ids, 1056, 1064);
        break;
    case LIBkindMenu: ids.insert(ids.end(), {400, 506, 575, 578, 759}); break;
    case LIBkindToolbar: ids.insert(ids.end(), {400, 231, 236, 271, 575, 506, 759}); break;
    case LIBkindTable: ids.push_back(371); break;
    case LIBkindRemoteForm:
        ids.insert(ids.end(),
                   {956, 403, 404, 409, 410, 416, 417, 464, 1019, 494, 430, 948, 980, 985, 1045, 1054, 1055, 1134});
        break;
    default: break;
    }
    return ids;
}

// ---- inherited properties (slot 18) ----

bool APPFMT::isInheritable(int id)
{
    std::vector<int> ids = APPFMTinheritableIds(getClassKind());
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<int> APPFMT::inheritedIds()
{
    std::vector<int> ids;
    int error = 0;
    fldval* v = record_ ? getSlot(FMTslotInherited, false, error) : nullptr;
    unsigned char* data = nullptr;
    int32_t n = 0;
    if (v && v->type() == fftBinary)
        v->getRaw(data, n);
    for (int32_t at = 0; data && at + 2 <= n; at += 2)
        ids.push_back(BYTEgetShortBE(data + at));
    return ids;
}

namespace {

void storeIds(APPFMT& f, const std::vector<int>& ids)
{
    std::string bytes(ids.size() * 2, '\0');
    for (size_t i = 0; i < ids.size(); ++i)
        BYTEputShortBE(uint16_t(ids[i]), bytes.data() + 2 * i);
    LIBwriteSlotBytes(*f.record(), FMTslotInherited, reinterpret_cast<const unsigned char*>(bytes.data()),
                      int32_t(bytes.size()));
    f.markSlotChanged(FMTslotInherited);
}

}  // namespace

bool APPFMT::isInherited(int id)
{
    std::vector<int> ids = inheritedIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void APPFMT::setInherited(int id, bool on, bool refresh)
{
    if (!record_)
        return;
    std::vector<int> ids = inheritedIds();
    bool present = std::find(ids.begin(), ids.end(), id) != ids.end();
    if (on && !present)
        ids.push_back(id);
    if (!on)
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    if (id == idInheritance)
        ids.erase(std::remove(ids.begin(), ids.end(), idDependent), ids.end());
    storeIds(*this, ids);
    if (on && refresh)
        refreshInherited(id, 0);
}

void APPFMT::clearInherited()
{
    if (record_)
        storeIds(*this, {});
}

void APPFMT::inheritAll() { inheritAllBut({}); }

void APPFMT::inheritAllBut(const std::vector<int>& own)
{
    if (!record_)
        return;
    std::vector<int> ids = APPFMTinheritableIds(getClassKind());
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](int id) { return std::find(own.begin(), own.end(), id) != own.end(); }),
              ids.end());
    storeIds(*this, ids);
    refreshInherited(0, 0);
}

void APPFMT::refreshInherited(int id, int startLevel)
{
    std::unique_ptr<APPFMT> super = superFormat(*this);
    if (!super || !record_)
        return;
    bool wasChanged = record_->isChangedDeep();
    inheriting = true;
    std::vector<int> work;
    for (int held : inheritedIds())
        if (held && (!id || held == id))
            work.push_back(held);
    for (int level = startLevel; super && !work.empty() && level < maxDepth; ++level) {
        std::vector<int> superIds = superFormat(*super) ? super->inheritedIds() : std::vector<int>{};
        std::vector<int> left;
        for (int p : work) {
            if (std::find(superIds.begin(), superIds.end(), p) != superIds.end()) {
                left.push_back(p);
                continue;
            }
            fldvalbuf value;
            if (super->classProperty(nullptr, p, 0, 0, nullptr, value))
                assignInherited(*this, p, value);
        }
        work.swap(left);
        super = superFormat(*super);
    }
    inheriting = false;
    if (!wasChanged)
        record_->clearChangedDeep();
}

int APPFMT::inheritedAttribute(int id, int operation, int32_t value)
{
    bool allowed = isInheritable(id) && superFormat(*this) != nullptr;
    switch (operation) {
    case 0: return isInherited(id) ? 1 : 0;
    case 11: return isInheritable(id) ? 1 : 0;
    case 10: return allowed ? 1 : 0;
    case 9:
        if (!allowed)
            return 0;
        setInherited(id, value != 0, true);
        return 1;
    default: return 0;
    }
}

// ---- flattened classes ----

crb* APPFMT::makeFlatClass()
{
    if (!record_)
        return nullptr;
    int error = 0;
    crb* copy = crb::crbCopy(*record_, error);
    if (!copy)
        ERRoutOfMemory(moduleTag, __LINE__);
    flattener f;
    f.remoteForm = getClassKind() == LIBkindRemoteForm;
    int position = getInheritPosition();
    f.firstPlacement = position == 0;
    std::vector<mergedRow> inherited;
    f.merge(*this, 1, inherited);

    qlist* own = slotList(FMTslotLines, false);
    std::vector<mergedRow> rows;
    int32_t count = own ? own->rowCount() : 0;
    int32_t insertAt = f.firstPlacement ? 1 : position;
    bool placed = false;
    for (int32_t r = 1; r <= count; ++r) {
        if (!placed && r == insertAt) {
            rows.insert(rows.end(), inherited.begin(), inherited.end());
            placed = true;
        }
        rows.push_back({own, r, 0});
    }
    if (!placed)
        rows.insert(rows.end(), inherited.begin(), inherited.end());
    qlist* lines = buildList(own ? own : (inherited.empty() ? nullptr : inherited.front().list), rows, true);
    copy->growColumns(FMTslotOverrides);
    if (fldval* v = copy->getFieldVal(FMTslotLines, true))
        v->setList(lines, true, false);
    if (f.remoteForm && !f.second.empty()) {
        qlist* ownSecond = slotList(FMTslotSecondLines, false);
        std::vector<mergedRow> seconds(f.second.begin(), f.second.end());
        for (int32_t r = 1; ownSecond && r <= ownSecond->rowCount(); ++r)
            seconds.push_back({ownSecond, r, 0});
        qlist* list = buildList(ownSecond ? ownSecond : seconds.front().list, seconds, false);
        if (fldval* v = copy->getFieldVal(FMTslotSecondLines, true))
            v->setList(list, true, false);
    }
    return copy;
}

void APPFMT::resolveInheritedLine(APPFMT& flattened, int32_t row, tqappfile*& library, int32_t& number, int32_t& ownerRow,
                        bool& inherited)
{
    library = library_;
    number = number_;
    inherited = false;
    qlist* lines = flattened.slotList(FMTslotLines, false);
    int32_t marker = column(lines, row, FMTlineOrigin);
    if (marker == 0) {
        ownerRow = column(lines, row, FMTlineSource);
        return;
    }
    ownerRow = marker & 0x7FFF;
    int depth = (marker >> 16) & 0x7FFF;
    inherited = true;
    APPFMT* at = this;
    std::unique_ptr<APPFMT> holder;
    for (int step = 0; step < depth && step < maxDepth; ++step) {
        std::unique_ptr<APPFMT> up = superFormat(*at);
        if (!up)
            break;
        holder = std::move(up);
        at = holder.get();
    }
    library = at->library();
    number = at->classNumber();
}

int APPFMT::addOverride(const strxxx& name)
{
    qlist* list = slotList(FMTslotOverrides, true);
    if (!list)
        return 0;
    int32_t row = 0;
    for (int32_t r = 1; r <= list->rowCount() && !row; ++r) {
        str255 existing;
        rowName(list, r, existing);
        if (!existing.length())
            row = r;
    }
    if (row)
        list->blankRow(row);
    else
        list->addRow(&row);
    setLineText(FMToverrideBase + row, name);
    return FMToverrideBase + row;
}

int APPFMT::overrideInheritedLine(APPFMT& flattened, int32_t row, int& lineRef)
{
    lineRef = 0;
    qlist* lines = flattened.slotList(FMTslotLines, false);
    if (column(lines, row, FMTlineOrigin) < 1) {
        lineRef = column(lines, row, FMTlineSource);
        return 0;
    }
    str255 name;
    rowName(lines, row, name);
    if (!name.length())
        return FMTerrOverrideNoName;
    qlist* overrides = slotList(FMTslotOverrides, false);
    for (int32_t r = 1; overrides && r <= overrides->rowCount(); ++r) {
        str255 existing;
        rowName(overrides, r, existing);
        if (existing.length() == name.length() && existing.compare(name, true) == 0) {
            lineRef = FMToverrideBase + r;
            return 0;
        }
    }
    for (int32_t r = 1; lines && r <= lines->rowCount(); ++r) {
        if (r == row)
            continue;
        str255 other;
        rowName(lines, r, other);
        if (other.length() == name.length() && other.compare(name, true) == 0)
            return FMTerrOverrideDuplicate;
    }
    lineRef = addOverride(name);
    return 0;
}

int32_t APPFMT::findLineByNameAtDepth(const strxxx& name, int depth, bool ignoreCase)
{
    qlist* lines = slotList(FMTslotLines, false);
    int32_t best = 0;
    int bestDepth = -1;
    for (int32_t r = 1; lines && r <= lines->rowCount(); ++r) {
        str255 lineName;
        rowName(lines, r, lineName);
        if (lineName.length() != name.length() || lineName.compare(name, ignoreCase) != 0)
            continue;
        int d = (column(lines, r, FMTlineOrigin) >> 16) & 0x7FFF;
        if (d == depth)
            return r;
        bool better = false;
        if (!best)
            better = true;
        else if (d > depth && bestDepth < depth)
            better = true;
        else if ((d > depth) == (bestDepth > depth) && d < bestDepth)
            better = true;
        if (better) {
            best = r;
            bestDepth = d;
        }
    }
    return best;
}

int32_t APPFMT::findLineByIdentAtDepth(int32_t ident, int depth)
{
    bool second = ident < 0;
    qlist* lines = slotList(second ? FMTslotSecondLines : FMTslotLines, false);
    int32_t wanted = second ? -ident : ident;
    for (int32_t r = 1; lines && r <= lines->rowCount(); ++r) {
        if (column(lines, r, FMTlineIdent) != wanted)
            continue;
        int32_t marker = column(lines, r, FMTlineOrigin);
        int d = second ? int(uint32_t(marker) >> 16) : (marker >> 16) & 0x7FFF;
        if (d == depth)
            return r;
    }
    return 0;
}

// ---- report sections ----

namespace {

constexpr int notSection = 26;

int sectionKindOf(int id) { return id < 230 ? id - 212 : id - 219; }

bool isSectionId(int id) { return (id >= 213 && id <= 229) || (id >= 237 && id <= 243); }

}  // namespace

bool APPFMT::inheritSections(bool record)
{
    (void)record;
    if (getClassKind() != LIBkindReport || !LIBserviceTable().lineSection)
        return true;
    for (int id : inheritedIds())
        if (isSectionId(id) && !inheritSection(id, false, 1))
            return false;
    return true;
}

bool APPFMT::inheritSection(int sectionId, bool keepIdent, int depth)
{
    const auto& sectionOf = LIBserviceTable().lineSection;
    if (depth > maxDepth || !record_ || !sectionOf || !isSectionId(sectionId))
        return false;
    // The nearest superclass that has the section of its own.
    std::unique_ptr<APPFMT> super = superFormat(*this);
    while (super && super->isInherited(sectionId)) {
        if (++depth > maxDepth)
            return false;
        super = superFormat(*super);
    }
    if (!super)
        return false;
    int kind = sectionKindOf(sectionId);
    int32_t superCount = super->lineCount(false);
    int32_t first = 0;
    for (int32_t r = 1; r <= superCount && !first; ++r)
        if (sectionOf(*super, r) == kind)
            first = r;
    if (!first)
        return true;
    // The section's lines run up to the next section marker.
    int32_t last = first;
    while (last < superCount && sectionOf(*super, last + 1) == notSection)
        ++last;
    int32_t own = lineCount(false);
    int32_t at = 0;
    for (int32_t r = 1; r <= own; ++r) {
        int k = sectionOf(*this, r);
        if (k == notSection || k < kind)
            continue;
        if (k == kind)
            return true;  // the class has the section already
        at = r;
        break;
    }
    if (!at)
        return true;
    qlist* lines = lineListAt(int(at), true);
    qlist* from = super->lineListAt(int(first), false);
    if (!lines || !from)
        return false;
    markSlotChanged(FMTslotLines);
    for (int32_t r = first; r <= last; ++r) {
        int32_t row = at + (r - first);
        if (lines->insertRow(row, nullptr, 0, nullptr) != 0 || lines->copyRow(row, *from, r) != 0)
            return false;
        int32_t marker = depth * 65536 + r;
        setColumn(lines, row, FMTlineSource, marker);
        setColumn(lines, row, FMTlineOrigin, marker);
        int32_t ident = column(from, r, FMTlineIdent);
        setColumn(lines, row, FMTlineIdent, keepIdent ? ident : ident + depth * 65536);
        if (const auto& adopt = LIBserviceTable().adoptInheritedLine)
            adopt(*this, row);
    }
    return true;
}
