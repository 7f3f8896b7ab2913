// The sort entries of a report class: see reportentries.h.
#include "windows/reportentries.h"

#include "calc/services.h"
#include "calc/valueref.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "notation/services.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

// Translates the sort entries of a report class between their stored form and the form the
// notation uses. Reading turns each stored reference into a name and a type; writing parses the
// names that were changed and carries the other references over untouched. The stored list is
// indexed from 1 and the caller's vector from 0, so stored entry 9 is vector element 8.
constexpr int entryCount = 9;

void readEntry(wrfmt& format, const WRFMTreportEntry& stored, NOTreportEntry& out)
{
    out = NOTreportEntry{};
    out.storedType = stored.reference.type;
    out.storedSubtype = stored.reference.subtype;
    out.stored = stored.reference.bytes;
    for (int b = 0; b < 5; ++b)
        out.flags[b] = stored.flags[b];
    for (int i = 0; i < 4; ++i)
        out.numbers[i] = stored.numbers[i];
    // Type 0 marks an empty entry: its flags and numbers are still passed on, but its name and
    // type stay blank.
    if (!stored.reference.type)
        return;
    fldvalbuf v;
    WRFMTsetValue(v, stored.reference);
    str255 name;
    format.getValueName(&v, name);
    out.name.assign(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    FVALREF ref;
    int32_t size = 0;
    const auto& type = CALCserviceTable().resolver.getRefType;
    // A reference that cannot be resolved reports type 0 but keeps its name and stored bytes.
    if (!format.getValueReference(&v, ref) || !type || !type(ref, out.type, out.subtype, size))
        out.type = out.subtype = 0;
}

// The stored form of an entry; false when its new name does not parse in the class.
bool storedEntry(wrfmt& format, const NOTreportEntry& in, WRFMTreportEntry& out)
{
    for (int b = 0; b < 5; ++b)
        out.flags[b] = in.flags[b];
    for (int i = 0; i < 4; ++i)
        out.numbers[i] = in.numbers[i];
    // The stored bytes go back as they came, so an entry whose name no longer resolves survives a
    // read and write.
    if (!in.renamed) {
        out.reference = WRFMTvalue{in.storedType, in.storedSubtype, in.stored};
        return true;
    }
    if (in.name.empty()) {
        out.reference = WRFMTvalue{};
        return true;
    }
    fldvalbuf v;
    if (format.setValueName(v, reinterpret_cast<const unsigned char*>(in.name.data()), int32_t(in.name.size())) != 0)
        return false;
    out.reference = WRFMTvalueOf(v);
    // A name can be accepted and still yield no reference; that counts as a failure too.
    return out.reference.type != 0;
}

}  // namespace

bool WRFMTreportEntries(const CLASSREF& cls, std::vector<NOTreportEntry>& entries, bool write)
{
    if (!CLASSREF::exists(cls) || cls.library->getClassKind(cls.number) != LIBkindReport)
        return false;
    int error = 0;
    wrfmt format(cls.library, cls.number, true, &error);
    if (error || !format.isReport() || !format.hasRecord())
        return false;
    WRFMTreportProps props;
    // Needed for writing as well, because the properties are set back as a whole.
    WRFMTgetReportProperties(format, props);
    if (!write) {
        entries.assign(entryCount, NOTreportEntry{});
        for (int n = 1; n <= entryCount; ++n)
            readEntry(format, props.entries[n], entries[size_t(n - 1)]);
        return true;
    }
    if (entries.size() != size_t(entryCount) || FMTcheckChange(cls) != 0)
        return false;
    // Only the local props changes in this loop, so a bad name in the last entry still leaves the
    // class as it was.
    for (int n = 1; n <= entryCount; ++n)
        if (!storedEntry(format, entries[size_t(n - 1)], props.entries[n]))
            return false;
    WRFMTsetReportProperties(format, props);
    return format.saveClass(true) == 0;
}
