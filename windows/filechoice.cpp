// The file dialogs of each purpose: see filechoice.h.
#include "windows/filechoice.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/clipboard.h"
#include "core/command.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "fields/field.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/surface.h"
#include "platform/filedialog.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"
#include "windows/services.h"
#include "windows/winnums.h"

namespace fs = std::filesystem;

namespace {

// Field kinds whose paste starts at the PNG filter, and the one that starts at the bitmaps.
constexpr int kindPicture = 400, kindObject = 401, kindLinkedObject = 1040, kindBitmapField = 1028;
// The paste dialog's filters, from 0: text, bitmap, PNG, metafile, enhanced metafile.
enum : int { pasteText = 0, pasteBitmap = 1, pastePng = 2, pasteMetafile = 3, pasteEnhMetafile = 4 };

// Does nothing on a thread without a record, so the dialogs can also run where no method has a
// flag to receive the answer.
void setFlag(bool on)
{
    if (qthreadrec* r = THRVrecord())
        r->flag = on ? 1 : 0;
}

// Works on a copy, so the caller's text keeps its own character set. The length is passed
// explicitly, so the result does not depend on an ending NUL.
std::string systemText(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// The common start of every dialog here. Saving asks before an existing file is replaced, while
// opening insists that the file exists. A text number of 0 is passed on as it stands, as
// DLGsaveFileWithFilter does before it puts in ready texts.
DLGfileDialogSpec spec(bool save, int title, int filter, int extension)
{
    DLGfileDialogSpec s;
    s.save = save;
    s.titleText = title;
    s.filterText = filter;
    s.extensionText = extension;
    s.flags = save ? DLGoverwritePrompt : DLGmustExist;
    return s;
}

// Asks until the operation on the chosen file succeeds or the user cancels. The operation
// answers an error number; above 99 (but for 1285) it is shown and the dialog asked again.
template <class Operation>
int ask(DLGfileDialogSpec s, Operation operation)
{
    for (;;) {
        // The dialog works on a copy, so each new round starts from the caller's settings. Only
        // the file name is carried over after a failure, and a filter the user had switched to
        // goes back to the first one.
        DLGfileDialogSpec asked = s;
        if (!DLGfileDialog(asked)) {
            setFlag(false);
            return WINfileCancelled;
        }
        int error = operation(asked);
        // Errors from 1 to 99 end the loop just as 0 does, with the flag set and WINfileChosen
        // answered. An operation that needs its failure shown must therefore answer a number above
        // 99, as writeLibraryTo makes sure of.
        if (error > 99 && error != WINerrDealtWith) {
            str255 name;
            name.set(asked.fileName.c_str(), STRtagOs);
            ERRreportNoLocation(false, error, &name);
            s.fileName = asked.fileName;  // asked again from where the user was
            continue;
        }
        setFlag(true);
        return WINfileChosen;
    }
}

// The operation cannot fail, so the dialog appears once. After a cancel, out keeps what it held
// before, because only the operation writes it.
int chooseName(DLGfileDialogSpec s, std::string& out)
{
    return ask(s, [&](const DLGfileDialogSpec& chosen) {
        out = chosen.fileName;
        return 0;
    });
}

// The library made or opened as the open commands do, with its start-up task run; its error.
int openLibraryFile(const std::string& name, bool create, bool keepOthers)
{
    str255 file;
    file.set(name.c_str(), STRtagOs);
    LIBopenOptions o;
    o.create = create;
    o.closeOthers = !keepOthers;
    o.interactive = true;
    o.rememberRecent = true;
    tqappfile* library = nullptr;
    int error = APPopenLibrary(library, file, FILEfolder(), o);
    // Starting depends on the pointer and not on the error: a library that was handed back is
    // started even when an error number is then returned to ask.
    if (library)
        libfile::start(library, true, keepOthers ? 0 : 1, nullptr, 0);
    return error;
}

// The library copied into a new file beside the chosen one, which then takes the chosen name:
// an existing file is replaced only by a complete copy.
int writeLibraryTo(tqappfile& library, const std::string& name)
{
    // The temporary file lies in the same folder as the target, so the rename stays within one
    // volume. For example, "a.lbs" is first written as "a.lbs.zvsave".
    const std::string temporary = name + ".zvsave";
    std::error_code ec;
    // Clears a leftover of an earlier attempt. A missing file is the normal case, so the result is
    // not looked at.
    fs::remove(temporary, ec);
    int error = 0;
    {
        qfile target;
        str255 t;
        t.set(temporary.c_str(), STRtagOs);
        error = target.create(t, FILEfolder{}, true);
        if (!error)
            error = library.copyToFile(target);
        // Closed before the rename below, since Windows does not normally let an open file be
        // renamed. This also runs when create or the copy failed, so that the temporary file can
        // be removed.
        target.close();
    }
    if (!error) {
        // Only here is the chosen name touched. Any failure before this point leaves an existing
        // file as it was.
        fs::rename(temporary, name, ec);
        if (ec)
            error = FILEerrDenied;
    }
    if (error) {
        fs::remove(temporary, ec);
        // Small error numbers are turned into FILEerrShortWrite, since ask would take them for
        // success: an error of 5 would otherwise end the dialog as if the library had been saved.
        return error > 99 ? error : FILEerrShortWrite;
    }
    return 0;
}

// A PNG file as a 24-bit device-independent bitmap: its 40-byte header, then the rows bottom up.
int pngAsBitmap(const std::string& bytes, std::string& block)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length is checked first, so that memcmp does not read past the end of a short or empty
    // file.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0)
        return WINerrNotPng;
    auto picture = os::Surface::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!picture)
        return WINerrNotPng;
    const int32_t w = picture->width(), h = picture->height();
    // Rows of a device-independent bitmap are padded to a multiple of 4 bytes. A picture 5 wide
    // has 15 bytes of pixels and a stride of 16; with a height of 2 the block is 40 + 2 * 16 = 72
    // bytes.
    const int64_t stride = GDIdibStride(w, 24);
    GDIdibHeader header;
    header.width = w;
    header.height = h;
    header.bitsPerPixel = 24;
    header.imageSize = uint32_t(stride * h);
    // Filling with zeros also settles the padding bytes at the row ends, which the loop below does
    // not write.
    block.assign(size_t(GDIdibHeaderSize) + size_t(stride) * size_t(h), '\0');
    GDIwriteDibHeader(header, reinterpret_cast<uint8_t*>(block.data()));
    for (int32_t y = 0; y < h; ++y) {
        // Turns the picture over: with a height of 2 and a stride of 16, row 0 goes to offset 40 +
        // 16 = 56 and row 1 to offset 40.
        char* row = block.data() + GDIdibHeaderSize + size_t(stride) * size_t(h - 1 - y);
        for (int32_t x = 0; x < w; ++x) {
            os::Pixel p = picture->get(x, y);
            // The lowest byte of the pixel goes first, where a 24-bit bitmap has its blue. Bits
            // above the lower 24 are dropped, so no transparency survives.
            row[3 * x] = char(p & 0xFF);
            row[3 * x + 1] = char((p >> 8) & 0xFF);
            row[3 * x + 2] = char((p >> 16) & 0xFF);
        }
    }
    return 0;
}

// Nothing reaches the clipboard until the file has been read and converted, so a file that fails
// there leaves the old content in place.
int pasteFile(const std::string& name, int filter)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return FILEerrNotFound;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return FILEerrShortRead;
    int kind = 0;
    std::string block;
    if (int error = DLGpasteBlock(filter, bytes, kind, block))
        return error;
    if (CLIPputData(kind, block.data(), int32_t(block.size()), true))
        return ERRnoMemory;
    // The paste is queued and not run here, so the clipboard must be filled first. Without a main
    // queue the data just stays on the clipboard.
    if (qeventqueue* q = EVTmainQueue())
        q->insertAfterPending(new qcmdevent(ACMDpaste));
    return 0;
}

}  // namespace

bool WINchooseDataFile(const strxxx& start, bool save, strxxx& out)
{
    // Called directly and not through ask: the flag is left alone, no error is shown, and out is
    // unchanged after a cancel.
    DLGfileDialogSpec s = spec(save, save ? WINtextNewDataFileTitle : WINtextOpenDataFileTitle,
                               save ? WINtextNewDataFileFilter : WINtextOpenDataFileFilter, WINtextDataFileExtension);
    s.fileName = systemText(start);
    if (!DLGfileDialog(s))
        return false;
    out.set(s.fileName.data(), int(s.fileName.size()), STRtagOs);
    return true;
}

bool WINchooseLibraryFile(const strxxx& start, strxxx& out)
{
    // The option picks the filter and the default extension together, so that they match; the
    // title is the same for both.
    const bool application = APPlibOptionFlag();
    DLGfileDialogSpec s = spec(false, WINtextOpenLibraryTitle,
                               application ? WINtextOpenApplicationFilter : WINtextOpenLibraryFilter,
                               application ? WINtextApplicationExtension : WINtextLibraryExtension);
    s.fileName = systemText(start);
    if (!DLGfileDialog(s))
        return false;
    out.set(s.fileName.data(), int(s.fileName.size()), STRtagOs);
    return true;
}

int DLGnewLibrary(bool keepOthers)
{
    const bool application = APPlibOptionFlag();
    DLGfileDialogSpec s = spec(true, WINtextNewLibraryTitle,
                               application ? WINtextNewApplicationFilter : WINtextNewLibraryFilter,
                               application ? WINtextApplicationExtension : WINtextLibraryExtension);
    return ask(s, [&](const DLGfileDialogSpec& chosen) { return openLibraryFile(chosen.fileName, true, keepOthers); });
}

int DLGopenLibrary(bool keepOthers)
{
    const bool application = APPlibOptionFlag();
    DLGfileDialogSpec s = spec(false, WINtextOpenLibraryTitle,
                               application ? WINtextOpenApplicationFilter : WINtextOpenLibraryFilter,
                               application ? WINtextApplicationExtension : WINtextLibraryExtension);
    return ask(s, [&](const DLGfileDialogSpec& chosen) { return openLibraryFile(chosen.fileName, false, keepOthers); });
}

int DLGsaveLibraryAs(tqappfile& library)
{
    const bool application = APPlibOptionFlag();
    // Shares its filters and extensions with DLGnewLibrary, so a copy is offered the same file
    // types as a new library.
    DLGfileDialogSpec s = spec(true, WINtextSaveLibraryAsTitle,
                               application ? WINtextNewApplicationFilter : WINtextNewLibraryFilter,
                               application ? WINtextApplicationExtension : WINtextLibraryExtension);
    return ask(s, [&](const DLGfileDialogSpec& chosen) { return writeLibraryTo(library, chosen.fileName); });
}

int DLGsaveFile(int titleText, int filterText, int extensionText, std::string& out)
{
    return chooseName(spec(true, titleText, filterText, extensionText), out);
}

int DLGsaveFileWithFilter(const std::string& title, const std::string& readyFilter, std::string& out)
{
    // The numbers stay 0 because the title and filter come as finished texts; no default extension
    // is given.
    DLGfileDialogSpec s = spec(true, 0, 0, 0);
    s.title = title;
    s.filter = readyFilter;
    return chooseName(s, out);
}

int DLGopenFile(int titleText, int filterText, int extensionText, std::string& out)
{
    return chooseName(spec(false, titleText, filterText, extensionText), out);
}

int DLGopenImportFile(std::string& out) { return chooseName(spec(false, WINtextImportTitle, WINtextImportFilter, 0), out); }

int DLGopenImportFileOfKind(int kind, std::string& out)
{
    // Kind 0 and unknown kinds keep these values: the general import filter and no default
    // extension.
    int filter = WINtextImportFilter, extension = 0;
    switch (kind) {
    case 1: filter = WINtextImportKind1Filter, extension = WINtextImportKind1Extension; break;
    case 2:
    case 3:
    case 5: filter = WINtextImportTextFilter, extension = WINtextImportTextExtension; break;
    case 4: filter = WINtextImportKind4Filter, extension = WINtextImportKind4Extension; break;
    default: break;
    }
    return chooseName(spec(false, WINtextImportOfKindTitle, filter, extension), out);
}

int DLGopenPicture(std::string& out)
{
    return chooseName(spec(false, WINtextOpenPictureTitle, WINtextPictureFilter, WINtextPictureExtension), out);
}

int DLGpasteFromFile(int focusKind, bool forcePicture)
{
    DLGfileDialogSpec s = spec(false, WINtextPasteFromFileTitle, WINtextPasteFilter, 0);
    const bool picture =
        forcePicture || focusKind == kindPicture || focusKind == kindObject || focusKind == kindLinkedObject;
    // A forced picture wins over the field's kind: kind 1028 with forcePicture starts at the PNG
    // filter, not at the bitmaps.
    const int first = picture ? pastePng : focusKind == kindBitmapField ? pasteBitmap : pasteText;
    // The dialog counts filters from 1, the paste constants from 0. For kind 1028 the start is 1 +
    // 1 = 2, and if the user keeps it, pasteFile gets 2 - 1 = 1, the bitmaps.
    s.filterIndex = first + 1;
    return ask(s, [](const DLGfileDialogSpec& chosen) { return pasteFile(chosen.fileName, chosen.filterIndex - 1); });
}

// Asks for the import file and opens it; a file that does not open is reported and asked again.
int DLGaskImportFile()
{
    return ask(spec(false, WINtextImportTitle, WINtextImportFilter, 0), [](const DLGfileDialogSpec& chosen) {
        str255 name;
        name.set(chosen.fileName.c_str(), STRtagOs);
        return SVCask(WINserviceTable().openImportFile, int(FILEerrNotFound), name);
    });
}

int DLGfileCommand(qcmdevent& command)
{
    switch (command.commandId()) {
    // The comma drops the routine's answer, so a cancelled dialog also gives 0.
    case ACMDimportFileDialog: return DLGaskImportFile(), 0;
    case ACMDopenLibraryDialog:
    case ACMDopenLibraryAndStart: return DLGopenLibrary(true), 0;
    case ACMDnewLibraryDialog:
    case ACMDnewLibraryDialog2: return DLGnewLibrary(true), 0;
    case ACMDpasteFromFile: {
        fldbasic* focus = SVCask(SVCserviceTable().commands.focusField, (fldbasic*)nullptr);
        // Without a focused field the kind counts as 0, which starts the dialog at the text
        // filter.
        return DLGpasteFromFile(focus ? focus->kind : 0, false), 0;
    }
    default: return 0;
    }
}

// Leaves the clipboard alone and only builds the entry. On a PNG error kind is already set, so
// callers must check the answer before using kind or block.
int DLGpasteBlock(int filter, const std::string& bytes, int& kind, std::string& block)
{
    if (filter == pasteText) {
        kind = CLIPtypeText;
        block = bytes;
        return 0;
    }
    if (filter == pastePng) {
        kind = CLIPtypePicture24;
        return pngAsBitmap(bytes, block);
    }
    uint8_t code = 0;
    std::string payload = bytes;
    switch (filter) {
    case pasteBitmap:
        // The header is cut only when its "BM" mark is there; bytes that already start with the
        // bitmap itself pass unchanged.
        code = GDIpictDib;
        // A bitmap file's own 14-byte file header goes: the picture holds the bitmap itself.
        if (payload.size() >= 14 && payload[0] == 'B' && payload[1] == 'M')
            payload.erase(0, 14);
        break;
    case pasteMetafile: code = GDIpictMetafile; break;
    case pasteEnhMetafile: code = GDIpictEnhMetafile; break;
    default:  // the list has no filters of picture converters (there are none): as it is
        kind = CLIPtypeText;
        block = bytes;
        return 0;
    }
    kind = CLIPtypePicture;
    // Pictures carry a 16-byte prefix, zero but for the kind code in byte 1. A bitmap file of 1000
    // bytes loses 14 and gains 16, giving a block of 1002.
    block.assign(16, '\0');
    block[1] = char(code);
    block += payload;
    return 0;
}
