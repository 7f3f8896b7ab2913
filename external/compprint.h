// external/compprint: the component of a report's component field asked to print its print
// object, or to draw it into a page as the page is output (the print layer's component services).
#pragma once

#include <cstdint>
#include <string>

struct PRIcomponentPrint;
struct PRIcomponentDraw;

// -1 when the library or the component is not loaded; else 1 when the component printed the
// object itself, 0 when the printer is to output it.
int EXTCOMPprintReportField(PRIcomponentPrint& request);
// -1 when the component is not loaded; else 1 when it drew, 0 when it drew nothing.
int EXTCOMPdrawReportField(PRIcomponentDraw& request);
// The value type the component prints (the type of its property marked as its value; 0 when it
// marks none) and the low six bits of its flags (1 when the library or the component is not
// loaded).
std::int32_t EXTCOMPreportValueType(const std::string& library, const std::string& component, int& flags);
