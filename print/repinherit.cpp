// print/repinherit: the form of a report class that a run prints (see repinherit.h).
//
// The copy holds the class's own lines first. The class format copies each section the class
// inherits and lacks from the nearest superclass that has it, before the class's first section
// of a higher type; here the lines of every section are then numbered on from the section above,
// each section keeping the number of lines it has where it is defined, so that no two sections
// share a line. Own lines carry their own row in column 6 and 0 in column 7; a copied line
// carries its depth and its row in the superclass that owns it in both.
#include "print/repinherit.h"

#include <algorithm>
#include <map>
#include <vector>

#include "library/instance.h"
#include "library/libfile.h"
#include "print/prinums.h"
#include "print/reportfield.h"
#include "rows/crb.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

constexpr std::int32_t lastLine = 1000;
constexpr std::int32_t depthUnit = 65536;

// A report format over a copy of a class record. While the inherited sections are copied in it
// stands for the class, so that the class format finds the class's superclasses; afterwards it
// is a copy of no class, so that nothing it does reaches the library.
// A copy of a class's own format that still names the class, so that the names its values
// refer to resolve in the class.
class classcopy final : public wrfmt {
public:
    classcopy(const crb* source, const CLASSREF& cls, int* error) : wrfmt(source, cls.library, true, error)
    {
        number_ = cls.number;
    }
};

class runcopy : public wrfmt {
public:
    runcopy(const crb* source, tqappfile* library, int* error) : wrfmt(source, library, true, error) {}
    bool inheritFrom(std::int32_t number)
    {
        number_ = number;
        const bool ok = inheritSections(false);
        number_ = 0;
        return ok;
    }
    // The contexts of the instance's levels, the class's own first (bound when the run starts).
    std::vector<RECREF> levels;
};

int sectionOf(wrfmt& f, crb* record)
{
    if (!record || f.fieldKind(record) != REPkindMarker)
        return REPsecPosition;
    const std::int32_t type = record->getLong(WRfldSection);
    return type >= 1 && type <= REPsecEnd ? int(type) : REPsecPosition;
}

// The number of lines of each section of a class by its marker's ident: from its marker line to
// the next marker's line, the last section to the class's last line.
std::map<std::int32_t, std::int32_t> sectionSpans(wrfmt& f)
{
    struct marker {
        std::int32_t line, ident;
    };
    std::vector<marker> markers;
    std::int32_t last = 0;
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);) {
        crb* r = WRFMTcurrentFieldRecord(f);
        const std::int32_t line = r->getLong(WRfldTop);
        last = std::max(last, line);
        if (sectionOf(f, r) != REPsecPosition)
            markers.push_back({line, WRFMTcurrentFieldIdent(f)});
    }
    std::stable_sort(markers.begin(), markers.end(), [](const marker& a, const marker& b) { return a.line < b.line; });
    std::map<std::int32_t, std::int32_t> spans;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const std::int32_t end = i + 1 < markers.size() ? markers[i + 1].line : last + 1;
        spans[markers[i].ident] = std::max<std::int32_t>(end - markers[i].line, 1);
    }
    return spans;
}

// The format of the class's ancestor depth levels up (null when the chain ends before it).
std::unique_ptr<wrfmt> ancestorFormat(const CLASSREF& cls, int depth)
{
    tqappfile* library = cls.library;
    std::int32_t number = cls.number;
    for (int step = 0; step < depth; ++step) {
        libfile* owner = nullptr;
        std::int32_t super = 0;
        if (!library || !libfile::isRegistered(library) || !library->getSuperclass(number, owner, super, nullptr) ||
            !owner || !libfile::isRegistered(owner))
            return nullptr;
        library = static_cast<tqappfile*>(owner);
        number = super;
    }
    int error = 0;
    auto f = std::make_unique<wrfmt>(library, number, true, &error);
    return error || !f->hasRecord() ? nullptr : std::move(f);
}

bool hasSuperclass(const CLASSREF& cls)
{
    libfile* owner = nullptr;
    std::int32_t super = 0;
    return cls.library->getSuperclass(cls.number, owner, super, nullptr) && owner && super;
}

// Own lines are marked as such, and the class gets an end marker when it has none, so that the
// sections it inherits after its own last one have a place before it.
void prepareOwnLines(runcopy& copy)
{
    std::int32_t last = 0;
    bool hasEnd = false;
    const std::int32_t count = copy.lineCount(false);
    for (std::int32_t r = 1; r <= count; ++r) {
        copy.setLineSource(r, r);
        copy.setLineOrigin(r, 0);
        crb* record = WRFMTselectField(copy, int(r), false, false);
        last = std::max(last, record->getLong(WRfldTop));
        hasEnd = hasEnd || sectionOf(copy, record) == REPsecEnd;
    }
    if (hasEnd || WRFMTaddField(copy, REPkindMarker, true, std::min(last + 1, lastLine), 0, 0, 0, 0) != 0)
        return;
    copy.setFieldLong(WRfldSection, REPsecEnd);
    const std::int32_t row = copy.currentField();
    copy.setLineSource(row, row);
    copy.setLineOrigin(row, 0);
}

// Numbers the lines of each section on from the section above it.
void numberSections(runcopy& copy, const CLASSREF& cls, std::map<std::int32_t, std::int32_t>& ownSpans)
{
    std::map<int, std::map<std::int32_t, std::int32_t>> inheritedSpans;
    std::int32_t next = -1, shift = 0;
    const std::int32_t count = copy.lineCount(false);
    for (std::int32_t r = 1; r <= count; ++r) {
        WRFMTsetCurrentField(copy, int(r));
        crb* record = WRFMTcurrentFieldRecord(copy);
        const std::int32_t line = record->getLong(WRfldTop);
        if (sectionOf(copy, record) != REPsecPosition) {
            const int depth = int((copy.getLineOrigin(r) >> 16) & 0x7FFF);
            std::int32_t ident = WRFMTcurrentFieldIdent(copy);
            std::map<std::int32_t, std::int32_t>* spans = &ownSpans;
            if (depth > 0) {
                auto at = inheritedSpans.find(depth);
                if (at == inheritedSpans.end()) {
                    std::unique_ptr<wrfmt> owner = ancestorFormat(cls, depth);
                    at = inheritedSpans.emplace(depth, owner ? sectionSpans(*owner) : std::map<std::int32_t, std::int32_t>())
                             .first;
                }
                spans = &at->second;
                ident -= depth * depthUnit;
            }
            auto span = spans->find(ident);
            if (next < 0)
                next = line;
            shift = next - line;
            next += span == spans->end() ? 1 : span->second;
        }
        if (shift != 0)
            copy.setFieldLong(WRfldTop, std::clamp(line + shift, std::int32_t(1), lastLine));
    }
}

// Where the methods of a line of the run format are: an own line's in the class, an inherited
// one's in the nearest level that has a line of its name (the level in bits 16 to 30).
std::int32_t methodLine(appinst& instance, wrfmt& format, std::int32_t row)
{
    const std::int32_t origin = format.getLineOrigin(row);
    if (origin == 0)
        return format.getLineSource(row) & 0x7FFF;
    const int depth = int((origin >> 16) & 0x7FFF);
    str255 name;
    format.getLineName(int(row), name);
    instlevel* level = &instance;
    for (int k = 0; k < depth && level && !name.isEmpty(); ++k, level = level->next.get()) {
        int error = 0;
        APPFMT at(level->cls.library, level->cls.number, error);
        if (std::int32_t found = error ? 0 : at.findLineByName(name, true, true))
            return (k << 16) | (found & 0x7FFF);
    }
    return origin;
}

}  // namespace

int REPlineSection(APPFMT& format, std::int32_t row)
{
    wrfmt* f = dynamic_cast<wrfmt*>(&format);
    std::unique_ptr<wrfmt> view;
    if (!f) {
        int error = 0;
        view = std::make_unique<wrfmt>(format.record(), false, format.library(), true, &error);
        if (error)
            return REPsecPosition;
        f = view.get();
    }
    if (row < 1 || row > f->firstListCount())
        return REPsecPosition;
    return sectionOf(*f, WRFMTselectField(*f, int(row), false, false));
}

std::unique_ptr<wrfmt> REPopenRunFormat(const CLASSREF& cls, int& error)
{
    error = 0;
    auto own = std::make_unique<wrfmt>(cls.library, cls.number, true, &error);
    if (error || !own->hasRecord())
        return error ? nullptr : std::move(own);
    if (!hasSuperclass(cls)) {
        // A running report changes its fields in its own copy: the library's class stays as it
        // is for the next run and for the methods, whose lines are the class's.
        int e = 0;
        auto copy = std::make_unique<classcopy>(own->record(), cls, &e);
        return e ? std::move(own) : std::move(copy);
    }
    int e = 0;
    auto copy = std::make_unique<runcopy>(own->record(), cls.library, &e);
    if (e)
        return own;  // the class prints as it stands
    prepareOwnLines(*copy);
    std::map<std::int32_t, std::int32_t> ownSpans = sectionSpans(*copy);
    if (!copy->inheritFrom(cls.number)) {
        // A section that cannot be copied whole leaves the class to print its own sections only.
        copy = std::make_unique<runcopy>(own->record(), cls.library, &e);
        if (e)
            return own;
        prepareOwnLines(*copy);
        return copy;
    }
    numberSections(*copy, cls, ownSpans);
    return copy;
}

bool REPlineContext(wrfmt& format, std::int32_t row, RECREF& context)
{
    auto* copy = dynamic_cast<runcopy*>(&format);
    if (!copy || row < 1 || row > copy->firstListCount())
        return false;
    const std::size_t depth = std::size_t((copy->getLineOrigin(row) >> 16) & 0x7FFF);
    if (depth == 0 || depth >= copy->levels.size())
        return false;
    context = copy->levels[depth];
    return true;
}

void REPbindRunLines(appinst& instance, wrfmt& format)
{
    // The lines of a copy are not those of the class the instance would map by itself.
    auto* copy = dynamic_cast<runcopy*>(&format);
    if (!format.hasRecord() || !copy)
        return;
    copy->levels.clear();
    for (instlevel* level = &instance; level; level = level->next.get())
        copy->levels.push_back(level->levelContext);
    int error = 0;
    crb* record = crb::crbCopy(*format.record(), error);
    if (!record)
        return;
    instance.buildLineMap(false);
    instance.classView = std::make_unique<APPFMT>(record, true, format.library(), error);
    instance.flags |= INSTownsRecord;
    instance.hasLineMap = true;
    const std::int32_t lines = format.lineCount(false);
    for (std::int32_t r = 1; r <= lines; ++r)
        instance.lineMap.push_back(methodLine(instance, format, r));
    const std::int32_t named = format.lineCount(true);
    for (std::int32_t n = 1; n <= named; ++n)
        instance.namedMap.push_back(INSTfirstNamedLine + n);
}
