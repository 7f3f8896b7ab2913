// Classes from a damaged library used as a program uses them: the stored record of an object,
// schema, query, table, file or search class read as the class, and then a task opened whose
// construct method makes an object of the object class and calls its methods, defines lists from
// the schema and the query class, makes a list from the table class, sets the file class as the
// main file and makes a list of its columns, and searches that list with the search class. Whatever
// the record holds, the answers are error numbers and no task stays open.
//
// Input: one byte choosing the class (modulo the six), then the stored class record.
#include <string>

#include "core/strings.h"
#include "exec/methodcache.h"
#include "exec/tasks.h"
#include "fuzz/classuse.h"
#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "library/libfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartDisplay();
    FUZZskipSyncs();
    FUZZinput in(data, size);
    const auto& names = FUZZclassUseNames();
    const char* damaged = names[in.byte() % names.size()];
    std::string_view record = in.rest();

    tqappfile* lib = FUZZsourceLibrary("classuse", FUZZclassUseSources());
    const int32_t number = FUZZclassIn(*lib, damaged);
    FUZZreplaceClassRecord(*lib, number, record);
    CLASSREF task;
    task.library = lib;
    task.number = FUZZclassIn(*lib, "tMain");
    taskinst* opened = nullptr;
    const int e = TASKopen(task, nullptr, nullptr, 0, nullptr, opened);
    FUZZcheck(e == 0 || e == 1 || !opened);
    FUZZcloseTasks();
    FUZZclearWindows();
    // The methods the task ran were cached for the damaged class: none may outlive the input.
    MCACHEfreeAll();
    FUZZrestoreClass(*lib, number);
    return 0;
}
