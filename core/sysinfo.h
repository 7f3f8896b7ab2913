// System information by code, for the calculation language's system
// information function.
//
// Machine facts (memory, processor, OS version) come from the OS. Facts about
// the display, the printer and the start-up switches belong to the platform
// layer and the shell, which register them at start-up (SYSinfoServices,
// services.h). Until they do, the switches have their defaults (not embedded,
// not server mode, no host text; the command line is the process's own), the
// mouse and screen size come from the display, and the printer, palette and
// dialog units are unanswered.
#pragma once

#include <cstdint>
#include <string>

struct SYSinfoValue {
    enum Kind : uint8_t { kindInteger, kindNumber, kindText };
    Kind kind = kindInteger;
    int32_t integer = 0;
    double number = 0;
    std::string text;  // at most 255 bytes
    uint8_t tag = 2;   // character set of text: 2 OS bytes, 3 neutral ASCII
};

struct SYSmemoryStatus {
    double availablePhysical = 0;  // bytes
    double totalPhysical = 0;
    double availablePageFile = 0;  // swap space still free
    int loadPercent = 0;           // share of physical memory in use
};

struct SYSosVersion {
    int major = 0, minor = 0, build = 0, platformId = 0;
    std::string servicePack;
    int servicePackMajor = 0, servicePackMinor = 0, suiteMask = 0, productType = 0;
};

// Answers code into value; false when the code is not answered:
//   100 mouse present   101 printer name   102 display flag
//   104, 105 screen width, height          106 available memory
//   107 total memory    108 memory load %  109 available memory + page file
//   110 processor class (3, 4, 5)          118 OS version text
//   120, 121 dialog base units             200 embedded   201 host text
//   202 command line    203 server mode    204, 205 zero
bool SYSgetInfo(int code, SYSinfoValue& value);
// The code of the available memory, for callers that size their work by it.
inline constexpr int SYSinfoAvailableMemory = 106;
