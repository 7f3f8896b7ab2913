// The lists the kernel keeps (the configuration list), as lists of this layer: see SVClists in
// core/services.h and LSTkernelLists in qlist.h.
#include <new>
#include <string>

#include "core/errnums.h"
#include "core/services.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

qlist* asList(void* list) { return qlist::isValid(list) ? static_cast<qlist*>(list) : nullptr; }

bool cellExists(qlist* l, std::int32_t row, int column)
{
    return l && row >= 1 && row <= l->rowCount() && column >= 1 && column <= l->colCnt();
}

void* create(const std::vector<SVCcolumn>& columns)
{
    std::vector<LSTcolumnDesc> desc;
    for (const SVCcolumn& c : columns)
        desc.push_back(LSTcolumnDesc{c.type, c.subtype, c.length, 0});
    desc.push_back(LSTcolumnDesc{fftEmpty, 0, 0, 0});
    return qlist::newFromDef(desc.data());
}

int put(void* list, std::int32_t row, int column, fldval& v)
{
    qlist* l = asList(list);
    return cellExists(l, row, column) ? l->putColVal(row, column, v) : 1;
}

}  // namespace

SVClists LSTkernelLists()
{
    SVClists s;
    s.create = create;
    s.destroy = [](void* list) { delete asList(list); };
    s.rowCount = [](void* list) {
        qlist* l = asList(list);
        return l ? l->rowCount() : 0;
    };
    s.addRow = [](void* list, std::int32_t& row) {
        qlist* l = asList(list);
        return l ? l->addRow(&row) : 1;
    };
    s.getLong = [](void* list, std::int32_t row, int column) -> std::int32_t {
        qlist* l = asList(list);
        if (!cellExists(l, row, column))
            return 0;
        fldvalbuf v;
        l->getColVal(row, column, 127, 0, v);
        return v.getLong();
    };
    s.getText = [](void* list, std::int32_t row, int column, strxxx& out) {
        out.set("", STRtagOs);
        qlist* l = asList(list);
        if (!cellExists(l, row, column))
            return;
        fldvalbuf v;
        l->getColVal(row, column, 127, 0, v);
        v.getChar(out);
    };
    s.getBytes = [](void* list, std::int32_t row, int column, std::string& out) {
        out.clear();
        qlist* l = asList(list);
        if (!cellExists(l, row, column))
            return false;
        fldvalbuf v;
        l->getColVal(row, column, 127, 0, v);
        if (v.type() != fftBinary)
            return false;
        unsigned char* data = nullptr;
        std::int32_t length = 0;
        v.getRaw(data, length);
        if (data && length > 0)
            out.assign(reinterpret_cast<const char*>(data), size_t(length));
        return true;
    };
    s.putLong = [](void* list, std::int32_t row, int column, std::int32_t value) {
        fldvalbuf v;
        v.setLong(value);
        return put(list, row, column, v);
    };
    s.putText = [](void* list, std::int32_t row, int column, const strxxx& text) {
        fldvalbuf v;
        v.setChar(text, 255);
        return put(list, row, column, v);
    };
    s.putBytes = [](void* list, std::int32_t row, int column, const std::string& bytes) {
        fldvalbuf v;
        v.setData(fftBinary, bytes.data(), std::int32_t(bytes.size()), 255);
        return put(list, row, column, v);
    };
    s.packedSize = [](void* list) {
        qlist* l = asList(list);
        return l ? l->packedSize(false) : 0;
    };
    s.pack = [](void* list, unsigned char* out) {
        if (qlist* l = asList(list))
            l->packInto(out, false);
    };
    s.fromPacked = [](const unsigned char* bytes, std::int32_t length, int& status) -> void* {
        qlist* l = nullptr;
        try {
            l = qlist::qlistFromData(bytes, length, false, nullptr, status);
        } catch (const std::bad_alloc&) {
            status = ERRnoMemory;
            return nullptr;
        }
        if (status != 0 || !l || l->colCnt() < 2) {
            delete l;
            status = status == ERRnoMemory ? ERRnoMemory : 1;
            return nullptr;
        }
        return l;
    };
    return s;
}
