// A window holding one tree list (field number 1), the base of the tree tests, with values that
// live as long as the test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fields/tests/fixture.h"
#include "listfields/tree.h"
#include "values/fldval.h"

class TreeFixture : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 409, 309});
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 209, 209};
        tree = new fldtree(&rec);
        tree->updateFlags |= FLDuClassField;
        tree->setDefaults();
        tree->createWindow(rec);
    }

    fldval* text(const std::string& s)
    {
        values.push_back(std::make_unique<fldval>());
        values.back()->setCharData(STRtagOs, s.data(), int32_t(s.size()), 0);
        return values.back().get();
    }
    fldval* number(int32_t n)
    {
        values.push_back(std::make_unique<fldval>());
        values.back()->setLong(n);
        return values.back().get();
    }

    fldtest::RecWindow* window = nullptr;
    fldtree* tree = nullptr;
    std::vector<std::unique_ptr<fldval>> values;
};
