// The names of search operators as search editors show them: text 22100 + code holds a code's
// names separated by "$" (a prefix that ends in "$$" may come first), and the enumeration walks
// every code's names in the editors' fixed order.
#pragma once

#include <cstdint>

class strxxx;

// The first name of an operator code (0 to 50; any other gives an empty text), after the prefix
// when skipPrefix is set. Answers the place (from 1) of the first "$" after that name in the text
// read, or 0 when the name is the last.
int SQLOPname(int code, strxxx& out, bool skipPrefix);

// Where an enumeration of operator names stands; a fresh state starts at the first code.
struct SQLOPstate {
    int code = 0;
    int32_t position = 0;  // the place in the code's text of the next name
};
// The next name, moving to the next code when a code's names are used up; with filtered set only
// the comparisons and connection tests (codes 10 to 29 and 1 to 4). False at the end.
bool SQLOPnextName(SQLOPstate& state, strxxx& out, bool filtered);

// Codes 20 to 29 compare texts; codes 1 to 4, 10 to 15, 19 to 21 and 23 to 29 take a value.
bool SQLOPisTextCompare(int code);
bool SQLOPtakesValue(int code);

// The clauses of the search syntax over data files start with an operator's name as a keyword:
// the code whose names (after any prefix, compared in upper case) hold the upper-case word, and
// whether it takes an operand. False when no operator has that name.
bool SQLkeywords(const strxxx& word, int& code, bool& takesOperand);
// The name a stored clause of that code shows again (its first name after the prefix); false
// when the code has none.
bool SQLkeywordText(int code, strxxx& out);
