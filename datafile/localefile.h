// What the locale (core/locale.h) asks of the data file engine: its localisation data file, read
// and written through a data manager of its own, and the index work that makes a data file follow
// the locale's national sort order. The start-up registers both in the kernel's services.
//
// The kernel names a data file by an opaque pointer (datafile*): it is the engine's dmdatafile,
// converted with DMlocaleHandle.
#pragma once

#include <memory>

#include "core/locale.h"
#include "core/services.h"

class dmdatafile;

std::unique_ptr<LOCdataFile> DMlocaleDataFile();
// The index work on a data file whose national table follows the locale (LOCindexWork): its
// table, its national indexes (counted, named "fileclass.number", taken down, rebuilt) and the
// locale's table stored in it.
void DMlocaleTableOf(datafile* file, uint8_t* table);
int DMlocaleIndexCount(datafile* file);
std::string DMlocaleIndexName(datafile* file, int index);
int DMlocaleTakeDown(datafile* file, int index);
int DMlocaleCopyTable(datafile* file, const uint8_t* table);
int DMlocaleRebuild(datafile* file, int index);
datafile* DMlocaleHandle(dmdatafile* file);
