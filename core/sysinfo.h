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

// The codes SYSgetInfo answers (each code the number beside it).
enum : int {
    SYSinfoMousePresent = 100,
    SYSinfoPrinterName = 101,
    SYSinfoPaletteDisplay = 102,  // the display flag
    SYSinfoScreenWidth = 104,
    SYSinfoScreenHeight = 105,
    SYSinfoAvailableMemory = 106,  // also for callers that size their work by it
    SYSinfoTotalMemory = 107,
    SYSinfoMemoryLoad = 108,             // per cent
    SYSinfoAvailableWithPageFile = 109,  // available memory and page file together
    SYSinfoProcessorClass = 110,         // 3, 4 or 5
    SYSinfoVersionText = 118,            // the OS version text
    SYSinfoDialogUnitsX = 120,
    SYSinfoDialogUnitsY = 121,
    SYSinfoEmbedded = 200,
    SYSinfoHostText = 201,
    SYSinfoCommandLine = 202,
    SYSinfoServerMode = 203,
    SYSinfoZero1 = 204,  // 204 and 205 answer 0
    SYSinfoZero2 = 205,
};

// Answers code into value; false when the code is not answered.
bool SYSgetInfo(int code, SYSinfoValue& value);
