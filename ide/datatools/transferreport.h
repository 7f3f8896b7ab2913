// ide/datatools/transferreport: the data export writers of report runs that export.
#pragma once

#include <memory>

class PRIexportWriter;
class tqappfile;

// The writer of an export format (1 to 5): 0, 10108 for another format, 1109 without memory.
int EXPcreateWriter(int format, tqappfile* library, std::unique_ptr<PRIexportWriter>& out);
