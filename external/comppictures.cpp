// Picture formats of component libraries: see comppictures.h.
#include "external/comppictures.h"

#include <memory>
#include <cstring>
#include <string>

#include "core/strings.h"
#include "external/compapi.h"
#include "external/compdescribe.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "platform/piccomponent.h"
#include "platform/sharedpict.h"
#include "values/fldval.h"

namespace {

std::string formatOf(const extcomplib& lib)
{
    if (!lib.pictFormat)
        return std::string();
    str15 f(*lib.pictFormat);
    f.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(f.chars()), size_t(f.length()));
}

// The picture component of one library, found again in the store by its format at every use.
class libraryPictures : public piccomponent {
public:
    explicit libraryPictures(const std::string& format) : format_(format) {}
    const std::string& name() const override { return format_; }

    bool recognises(const uint8_t* bytes, int32_t length) const override
    {
        return send(EXTmsgPictIsFormat, bytes, length, 0, nullptr) != 0;
    }

    intptr_t message(uint32_t message, COMPcall& call) override
    {
        if (message == COMPmsgToPixmap) {
            handle picture;
            if (!send(message, reinterpret_cast<const uint8_t*>(call.first.data()), call.first.length(), 0, &picture))
                return 0;
            call.result = GDIHPIXMAPfromSharedPicture(reinterpret_cast<const uint8_t*>(picture.data()), picture.length());
            return call.result ? 1 : 0;
        }
        if (message == COMPmsgEncode && call.image) {
            handle coded;
            if (!send(message, nullptr, 0, intptr_t(call.image), &coded))
                return 0;
            call.first.copyFrom(coded);
            return 1;
        }
        return 0;
    }

private:
    extcomplib* library() const
    {
        for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
            if (formatOf(*lib) == format_)
                return lib;
        return nullptr;
    }

    // One message with the data as its first parameter (none without data); the returned value's
    // bytes into out when it is binary. The answer, 0 when the library cannot be used.
    int32_t send(uint32_t message, const uint8_t* bytes, int32_t length, intptr_t lParam, handle* out) const
    {
        extcomplib* lib = library();
        if (!lib || !EXTCOMPuseLibrary(*lib))
            return 0;
        EXTCompInfo info;
        ECIinit(info, lib, nullptr, nullptr, 0);
        if (bytes) {
            auto* data = new fldval;
            data->setData(fftBinary, bytes, length, 0);
            ECIaddParam(info, nullptr, 1, data, nullptr, nullptr);
        }
        int32_t answer = EXTCOMPsendMessage(*lib, 0, message, 0, lParam, info);
        if (out) {
            fldval* returned = ECIreturnedValue(info);
            unsigned char* raw = nullptr;
            int32_t size = 0;
            if (answer && returned && returned->type() == fftBinary) {
                returned->getRaw(raw, size);
                if (raw && size > 0 && out->setSize(size)) {
                    std::memcpy(out->data(), raw, size_t(size));
                    out->setLength(size);
                } else {
                    answer = 0;
                }
            } else {
                answer = 0;
            }
        }
        ECIfree(info);
        EXTCOMPfreeLibrary(*lib, false);
        return answer;
    }

    std::string format_;
};

}  // namespace

void EXTCOMPregisterPictFormat(extcomplib& lib)
{
    const std::string format = formatOf(lib);
    if (format.empty())
        return;
    int16_t position = 0;
    piccomponent* existing = nullptr;
    if (EXTCOMPfindFormatOrLibrary(format, position, existing))
        return;
    COMPaddLibrary(std::make_unique<libraryPictures>(format));
}

void EXTCOMPforgetPictFormat(extcomplib& lib)
{
    const std::string format = formatOf(lib);
    int16_t position = 0;
    piccomponent* existing = nullptr;
    if (format.empty() || !EXTCOMPfindFormatOrLibrary(format, position, existing) || position)
        return;
    if (dynamic_cast<libraryPictures*>(existing))
        COMPremoveLibrary(format);
}
