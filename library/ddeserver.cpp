// The DDE records of the open libraries: see ddeserver.h.
#include "library/ddeserver.h"

#include <map>
#include <memory>

#include "calc/valueref.h"
#include "core/dde.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// The length comes from the string itself, so a zero character inside it does not cut the copy
// short.
std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Converts to the internal character set first, so the cells of a list reach the conversation in
// the same set as the single value that readValue returns.
std::string cellText(fldval& v)
{
    str255 text;
    v.getChar(text);
    text.convertCharset(STRtagInternal);
    return textOf(text);
}

// Holds a bare library pointer and asks APPlibIsOpen before each use of it, so a record asked
// about a closed library answers an empty name, -1 or false and does not touch the library.
class libraryValues : public ddelibrary {
public:
    explicit libraryValues(libfile* library) : library_(library) {}

    std::string name() const override { return APPlibIsOpen(library_) ? textOf(library_->internalName) : ""; }

    int valueType(const std::string& item) override
    {
        FVALREF ref;
        if (!resolve(item, ref))
            return -1;
        fldval v;
        DMgetFieldVal(ref, 0, 0, v);
        return FVALbaseType(v.type());
    }

    bool readValue(const std::string& item, DDEvalue& out) override
    {
        FVALREF ref;
        if (!resolve(item, ref))
            return false;
        fldval v;
        DMgetFieldVal(ref, 0, 0, v);
        out = DDEvalue{};
        if (FVALbaseType(v.type()) == fftList) {
            qlist* list = v.getList(false, true, false);
            out.isList = true;
            // A row counts as a list of one row. A null list gives no rows, yet the read still
            // succeeds with an empty list.
            const int32_t rows = list ? (list->isRow() ? 1 : list->rowCount()) : 0;
            for (int32_t r = 1; r <= rows; ++r) {
                std::vector<std::string> cells;
                for (int c = 1; c <= list->colCnt(); ++c) {
                    fldval cell;
                    list->getColVal(r, c, 127, 0, cell);
                    cells.push_back(cellText(cell));
                }
                out.rows.push_back(std::move(cells));
            }
            return true;
        }
        const unsigned char* data = nullptr;
        int32_t length = 0;
        v.getCharData(STRtagInternal, data, length);
        // Null data or a length of zero or less becomes an empty text, which is still a successful
        // read.
        out.text.assign(reinterpret_cast<const char*>(data), data && length > 0 ? size_t(length) : 0);
        return true;
    }

    bool assignValue(const std::string& item, const DDEvalue& value) override
    {
        FVALREF ref;
        if (!resolve(item, ref) || value.isList)
            return false;
        fldval v;
        v.setCharData(STRtagInternal, value.text.data(), int32_t(value.text.size()), 0);
        DMputFieldVal(ref, v);
        return true;
    }

private:
    // A column of one of the library's file classes, and nothing else.
    bool resolve(const std::string& item, FVALREF& ref) const
    {
        // The length is checked before the str255 below is built from the item.
        if (!APPlibIsOpen(library_) || item.empty() || item.size() > 255)
            return false;
        RECREF ctx;
        ctx.owner = library_;
        const str255 name(int(item.size()), item.data(), STRtagInternal);
        if (!DMresolveName(ctx, name, ref, false))
            return false;
        // The name may resolve to other things too; only a reference without an item, to a file
        // class and with a column number above 0, passes.
        return !ref.item && REFisFileClassKind(ref.getKind()) && ref.getNumber() > 0;
    }

    libfile* library_;
};

std::map<libfile*, DDErecord*>& records()
{
    // Allocated once and not freed, so the map is still valid for a close that comes while static
    // objects are destroyed.
    static auto* m = new std::map<libfile*, DDErecord*>;
    return *m;
}

}  // namespace

void LIBddeOpened(libfile* library)
{
    // One record per library: a second call for the same library keeps the first record.
    if (!library || records().count(library))
        return;
    // A record that could not be made is not stored, so LIBddeClosed finds only records it can
    // destroy.
    if (DDErecord* r = DDEcreateRecord(std::make_shared<libraryValues>(library)))
        records()[library] = r;
}

void LIBddeClosed(libfile* library)
{
    auto it = records().find(library);
    if (it == records().end())
        return;
    DDEdestroyRecord(it->second);
    records().erase(it);
}

void LIBddeApplyPending()
{
    DDEpending value;
    // Takes one value per call; when several wait, each needs its own call.
    if (DDEtakePending(value))
        DDEapplyPending(value);
}
