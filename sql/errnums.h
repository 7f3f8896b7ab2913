// Error numbers of the SQL layer. Each is also the number of its message text (sql/texts.txt).
#pragma once

// A variable name that holds other characters than letters, digits and "_", or starts with a digit.
inline constexpr int SQLerrBadVariableName = 1546;
// No more variables of that kind can be defined (locals, parameters).
inline constexpr int SQLerrNoMoreVariables = 2867;
// No more class, instance or task variables can be defined.
inline constexpr int SQLerrNoMoreClassVariables = 2868;
