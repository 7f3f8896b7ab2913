// The icon file layer as the icon cache of the library layer asks for it (LIBservices iconFile*): icon data files opened by path, the icon tables of open libraries, and what a page
// gives the cache (its flags, name, icons and pictures). The file handle the cache keeps is the
// iconfile itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/strings.h"
#include "library/services.h"

class libfile;
namespace os {
class Surface;
}

void* ICFserviceOpen(const strxxx& path, int& error);
void* ICFserviceOfLibrary(libfile& library);
void ICFserviceClose(void* file);
int ICFserviceFind(void* file, uint32_t id, int32_t& page);
int ICFserviceReadPage(void* file, int32_t page, uint32_t& flags, strxxx& name);
void ICFserviceReadLookup(void* file, int32_t page, std::vector<LIBservices::iconLookup>& out);
std::shared_ptr<os::Surface> ICFservicePicture(void* file, int32_t page, bool alpha);
