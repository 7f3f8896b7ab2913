// Dialog templates of a text module or a component from elsewhere: the binary template read as
// the window layer reads it (the dialog's place, kind and title, then every item), and its items
// built into fields of a window of the program's own, which is painted and closed. Every read stays
// inside the template; no more items are read than the header counts, and a title keeps at most
// 255 characters.
//
// Input: the bytes of a template.
#include <cstring>
#include <vector>

#include "core/dialogtemplate.h"
#include "fields/field.h"
#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

void readAll(const std::vector<std::uint8_t>& bytes)
{
    RESreader reader;
    if (!RESopenMemory(reader, bytes.data(), bytes.size(), 3, 4, 100))
        return;
    RESrect rect;
    uint16_t kind = 0;
    str255 title;
    RESgetDialog(reader, rect, kind, title);
    FUZZcheck(title.length() <= 255);
    int items = 0;
    RESitem item;
    while (RESnextItem(reader, item)) {
        ++items;
        FUZZcheck(items <= reader.itemCount);
        FUZZcheck(reader.position <= bytes.size());
        FUZZcheck(item.title.length() <= 255);
    }
    RESclose(reader);
}

void buildFields(const std::vector<std::uint8_t>& bytes)
{
    RESreader reader;
    if (!RESopenMemory(reader, bytes.data(), bytes.size(), 0, 0, 0))
        return;
    FLDCREATE record;
    record.kind = FLDkindWindow;
    auto* root = new fldDialogWindow(&record);  // the window object deletes it
    root->setDefaults();
    qrect r{10, 10, 409, 309};
    XWNDcreateAt(new xwnd, root, &r, 0x100, 0);
    const int made = WNDbuildFieldsFromTemplate(reader, root);
    FUZZcheck(made >= 0 && made <= reader.itemCount);
    RESclose(reader);
    FUZZpumpWindows();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartRuntime();
    FUZZstartDisplay();
    // A copy of exactly the input's size, so that a read past the template is seen.
    const std::vector<std::uint8_t> bytes(data, data + size);
    readAll(bytes);
    buildFields(bytes);
    FUZZclearWindows();
    return 0;
}
