// Base64 text from outside: decoded, checked against the promises of the header, and encoded
// again.
//
// Input: the text.
#include <cstring>

#include "core/base64.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const auto n = static_cast<std::int32_t>(size);
    std::int32_t length = n;
    int error = -1;
    std::unique_ptr<unsigned char[]> bytes = B64decode(reinterpret_cast<const char*>(data), length, &error);
    if (!bytes) {
        FUZZcheck(length == 0);
        return 0;
    }
    FUZZcheck(error == 0);
    FUZZcheck(length >= 0 && length <= (n + 3) / 4 * 3);
    for (int i = 0; i < 4; ++i)
        FUZZcheck(bytes[length + i] == 0);  // the promised room behind the bytes
    if (length == 0)
        return 0;  // a lone partial group: nothing decoded

    std::int32_t textLength = length;
    std::unique_ptr<char[]> text = B64encode(bytes.get(), textLength);
    FUZZcheck(text && textLength == (length + 2) / 3 * 4 && text[textLength] == 0);
    std::int32_t again = textLength;
    std::unique_ptr<unsigned char[]> back = B64decode(text.get(), again, &error);
    FUZZcheck(back && again == length && std::memcmp(back.get(), bytes.get(), static_cast<std::size_t>(length)) == 0);
    return 0;
}
