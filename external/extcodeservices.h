// external/extcodeservices: what the host service files share: the field numbers of the call at
// the top of the stack, and the list services.
#pragma once

#include <cstdint>
#include <string>

struct extcallrec;
struct FVALREF;

// The reference a field number of 256 and up, or below 0, names; false for any other number.
bool EXTCODErefOfNumber(const extcallrec& call, int field, FVALREF& out);
// The field number of a reference: kind and item when it can be written so, else a new stored one.
int16_t EXTCODEnumberOfRef(const extcallrec& call, const FVALREF& ref);
// The field number a name (in the OS character set) resolves to in the call's context; 0: none.
int16_t EXTCODEnameNumber(const extcallrec& call, const std::string& name);
// The reference a list field number names (0 the thread's current list, 1 to 8 the list
// variables, else as a value service reads it); false when it names none.
bool EXTCODElistRef(const extcallrec& call, int field, FVALREF& out);
// A counted text (a length byte, then the characters) as a string; empty for none.
std::string EXTCODEcounted(intptr_t p);
// Services 39 to 42, 52, 54, 68 and 69: false when the service is none of them.
bool EXTCODElistService(const extcallrec& call, int32_t service, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                        intptr_t p5, int16_t& answer);
// Services 11 to 14, 22 to 24, 26, 27, 32 to 37, 43, 44, 63 and 70 (extcodecmdservices.cpp):
// false when the service is none of them.
bool EXTCODEcommandService(const extcallrec* call, int32_t service, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                           intptr_t p5, int16_t& answer);
// The error of a command that a routine had run, taken (0: none).
int EXTCODEtakePendingError();
// Service 46 (extcodewindows.cpp): an open window's class, or one of its fields, described in the
// routine's record.
void EXTCODEdescribeWindowField(uint8_t* record);
