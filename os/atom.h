// os/atom: the process-wide table of named atoms: a short text stored once
// under a 16-bit number (0xC000 and up), compared without regard to case and
// counted: each atomAdd of a name needs an atomDelete. Texts longer than 255
// bytes are refused. Atoms carry texts through message parameters.
#pragma once
#include <cstdint>
#include <string>

namespace os {

uint16_t atomAdd(const std::string& name);   // 0 when refused or the table is full
uint16_t atomFind(const std::string& name);  // 0 when absent
std::string atomName(uint16_t atom);         // empty when absent
bool atomDelete(uint16_t atom);              // drops one count; false when absent

}  // namespace os
