// The text module: the shared library beside the program that holds every numbered text.
//
// Its name is the first five letters of the program's base name (up to its first ".") followed by
// "dat.so", in the program's folder. It exports a resource bundle (resbundle.h). The module is
// opened once at start-up and stays until the program ends; while none is set, texts come from
// the program's own small table (the few texts start-up needs before and without the module).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct REStextModule;

// The module path for a program path: "/opt/z/zarvo" gives "/opt/z/zarvodat.so".
std::string RESmodulePathFor(std::string_view programPath);

// Opens a text module. On failure answers null with systemError 2 (file not found), 3 (folder
// not found) or another number (the library or its bundle could not be loaded).
REStextModule* RESopenModule(const std::string& path, int& systemError);
void RESclose(REStextModule* module);

// The module the texts come from (null: the program's own table).
void RESsetTextModule(REStextModule* module);
REStextModule* REStextModuleHandle();
// Counts the changes of the module the texts come from (a module set, or closed while set), so
// that a copy made from its texts knows when it is stale.
uint32_t REStextModuleGeneration();

// The bytes of a text (OS character set): from the module when one is set, else from the
// program's own table. False when there is no such text.
bool REStextBytes(uint32_t id, std::string_view& bytes);
// The bytes of another resource of the text module (resbundle.h types); false without a module or
// when it has none of that type and id. The bytes stay valid while the module is open.
bool RESresourceBytes(uint16_t type, uint32_t id, std::string_view& bytes);
bool RESownTextBytes(uint32_t id, std::string_view& bytes);
