// A fixture for the built-in functions: calculations typed with the function names of the text
// module, names resolved over a small table of variables held here, the real list operations,
// and a data manager stand-in with a current list and the row contexts of the real kind.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/calcbuf.h"
#include "calc/evaluator.h"
#include "calc/rowcontext.h"
#include "calc/services.h"
#include "calc/tests/calcfakes.h"
#include "calc/tokenizer.h"
#include "rows/tests/listfixture.h"

class FunctionTest : public ListTest {
public:
    using Key = std::pair<int32_t, int>;
    std::map<Key, std::unique_ptr<fldvalbuf>> vars;
    std::map<std::string, Key> names;
    // A variable named as the price list's column, and the list variable.
    Key priceVariable{127, 200};
    Key listVariable{127, 201};
    // The row contexts standing, oldest first; every read asks them first, newest first.
    std::vector<DMvarIter*> rowContexts;
    int pushes = 0, pops = 0;
    bool hasCurrentList = false;
    RECREF ctx;

    void SetUp() override;
    void TearDown() override;

    // A variable of that name (made empty when new).
    fldvalbuf& var(const std::string& name, int32_t kind = 127);
    // A list variable of one number column "price" with the values as rows.
    void makePriceList(std::initializer_list<double> values);
    // Evaluates a calculation; 0 or its error (tokenizer errors too).
    int evaluate(const std::string& text, fldvalbuf& out);
    // The text of the result; "error N" when it failed.
    std::string text(const std::string& calculation);
    // The bytes of a binary result as "00 01 ...".
    std::string hex(const std::string& calculation);
};
