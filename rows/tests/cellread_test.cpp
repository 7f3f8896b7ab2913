// List cells read straight from their row's image against the cells the record buffer unpacks (a
// row loaded for update is always read through the buffer): generated rows of every plain kind,
// with empty, NULL and initial cells, short and long texts, read as stored and as other types.
#include <cstring>
#include <random>
#include <string>

#include "rows/tests/listfixture.h"

namespace {

class CellRead : public ListTest {};

struct cell {
    int32_t type;
    int subtype;
    bool null;
    std::string text;
    double number;
    bool operator==(const cell& o) const
    {
        return type == o.type && subtype == o.subtype && null == o.null && text == o.text &&
               std::memcmp(&number, &o.number, sizeof number) == 0;
    }
};

std::ostream& operator<<(std::ostream& os, const cell& c)
{
    return os << c.type << "/" << c.subtype << (c.null ? " NULL " : " ") << '"' << c.text << "\" " << c.number;
}

cell describe(fldvalbuf& v)
{
    cell c{v.type(), v.subtype(), v.isNull(), "", 0};
    if (v.type() == fftNumber || v.type() == fftInteger)
        c.number = v.getNum();
    fldvalbuf copy;
    copy.assign(v);
    copy.makeOwnCopy();
    c.text = cellText(copy);
    return c;
}

TEST_F(CellRead, StraightFromTheImageAsThroughTheBuffer)
{
    std::mt19937 random(99);
    for (int kind : {LSTstandard, LSTfixed}) {
        int error = 0;
        recdef* def = makeDef({{fftInteger, 0, 0, "i"},
                               {fftChar, 0, kind == LSTfixed ? 40 : 300, "t"},
                               {fftNumber, 2, 0, "n"},
                               {fftNumber, 24, 0, "f"},
                               {fftDate, 1, 0, "d"},
                               {fftBool, 0, 0, "b"},
                               {fftInteger, 0x20, 0, "byte"},
                               {fftChar, 1, 20, "nat"}});
        qlist list(kind);
        ASSERT_EQ(list.setRecordDefinition(def, true, false), 0);
        for (int r = 1; r <= 300; ++r) {
            int32_t row = 0;
            ASSERT_EQ(list.addRow(&row), 0);
            for (int c = 1; c <= 8; ++c) {
                fldvalbuf v;
                switch (random() % 7) {
                case 0: continue;  // the initial value
                case 1: v.setNull(fftChar, 0); break;
                case 2: v.setEmpty(fftChar, 0); break;
                case 3: v.setLong(int32_t(random() % 2000) - 1000); break;
                case 4: v.setNum((int32_t(random() % 200000) - 100000) / 64.0, 24); break;
                case 5: {
                    std::string t(random() % 3 == 0 ? size_t(random() % 400) : size_t(random() % 12), 'x');
                    for (char& ch : t)
                        ch = char('a' + random() % 26);
                    v.setCharData(STRtagInternal, t.data(), int32_t(t.size()), 0);
                    break;
                }
                default: {
                    datestamptype d{};
                    d.year = uint16_t(1990 + random() % 40);
                    d.month = uint8_t(1 + random() % 12);
                    d.day = uint8_t(1 + random() % 28);
                    d.hasDate = 1;
                    v.setDate(d, 1);
                    break;
                }
                }
                list.putColVal(row, c, v);
            }
        }
        list.unloadRow();
        for (int r = 1; r <= 300; ++r)
            for (int c = 1; c <= 8; ++c)
                for (int32_t type : {127, 21, 25, 26}) {  // as produced, character, number, integer
                    fldvalbuf fast, slow;
                    list.getColVal(r, c, type, 255, fast);
                    list.getColValRef(r, 1, true);  // loaded for update: read through the buffer
                    list.getColVal(r, c, type, 255, slow);
                    list.unloadRow();
                    ASSERT_EQ(describe(fast), describe(slow))
                        << "kind " << kind << " row " << r << " column " << c << " as " << type;
                }
        (void)error;
    }
}

}  // namespace
