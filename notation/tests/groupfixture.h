// A group of members for the group method tests, parameter lists in token form, and a data
// manager stand-in whose variables are read through a function (so a calculation can see which
// member it is evaluated for, and act on the group).
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "calc/services.h"
#include "notation/params.h"
#include "notation/tests/support.h"

// A member: kind 98, holding a number.
class memberItem : public notationitem {
public:
    explicit memberItem(int number) : notationitem(98, nullptr, 0), number(number) {}
    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new memberItem(number);
        if (serialOut)
            *serialOut = d->serial();
        return d;
    }
    int number;
};

// A group (kind 99) of numbered members: 42 answers the first, 47 the one after the given member
// (by number, so a member that was removed has no next).
class fakeGroup : public notationitem {
public:
    explicit fakeGroup(std::vector<int> members) : notationitem(99, nullptr, 0), members(std::move(members)) {}
    notationitem* duplicate(uint32_t*) override { return new fakeGroup(members); }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        if (m1 == 42 || m1 == 47) {
            int at = 0;
            if (m1 == 47) {
                fldvalbuf current;
                params.get(1, current);
                auto* member = static_cast<memberItem*>(current.getItemRef(false, true));
                auto it = member ? std::find(members.begin(), members.end(), member->number) : members.end();
                at = it == members.end() ? int(members.size()) : int(it - members.begin()) + 1;
                ++nexts;
            }
            if (at < int(members.size()))
                result.setItemRef(new memberItem(members[size_t(at)]), true);
            else
                result.setItemRef(NOTnewPlainItem(0), true);
            return 1;
        }
        return notationitem::callMethod(m1, m2, m3, params, result);
    }
    std::vector<int> members;
    int nexts = 0;
};

// The number of the member a notation item stands for; 0 when it is none.
inline int memberNumber(notationitem* item)
{
    return item && NOTisItem(item) && item->kind() == 98 ? static_cast<memberItem*>(item)->number : 0;
}

// A parameter list in token form: a count byte, then per parameter kind 1, a length byte and the
// calculation tokens.
inline std::vector<uint8_t> paramList(std::initializer_list<std::vector<uint8_t>> calculations)
{
    std::vector<uint8_t> out{uint8_t(calculations.size())};
    for (const auto& c : calculations) {
        out.push_back(1);
        out.push_back(uint8_t(c.size()));
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// Calculation tokens: a local variable (kind 127) by number; a number literal; a text literal.
inline std::vector<uint8_t> variableTokens(int number) { return {0xFF, uint8_t(number)}; }
inline std::vector<uint8_t> numberTokens(const char* digits)
{
    std::vector<uint8_t> out(digits, digits + std::char_traits<char>::length(digits));
    return out;
}
inline std::vector<uint8_t> negativeTokens(const char* digits)
{
    std::vector<uint8_t> out{0x19};
    for (const char* d = digits; *d; ++d)
        out.push_back(uint8_t(*d));
    return out;
}

// Variables read through a function for the life of the scope.
class dataScope {
public:
    explicit dataScope(std::function<void(const FVALREF& ref, fldval& out)> read)
    {
        CALCservices s = CALCserviceTable();
        s.data.read = [read](dmtrans*, const FVALREF& ref, fldval& out) { read(ref, out); };
        CALCsetServices(std::move(s));
    }
    ~dataScope()
    {
        CALCservices s = CALCserviceTable();
        s.data.read = nullptr;
        CALCsetServices(std::move(s));
    }
};
