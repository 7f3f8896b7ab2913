// Text between the OEM code page of DOS files and the OS code page, in both directions and
// through each entry point.
//
// Input: the text.
#include <string>
#include <vector>

#include "core/oemtext.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const auto n = static_cast<std::int32_t>(size);
    std::vector<char> a(data, data + size), b(data, data + size);
    CHRoemToAnsiLen(a.data(), n);
    CHRansiToOemLen(b.data(), n);
    for (std::size_t i = 0; i < size; ++i)
        FUZZcheck(data[i] >= 128 || (a[i] == static_cast<char>(data[i]) && b[i] == static_cast<char>(data[i])));

    // The counted forms write a NUL into the byte of room behind the text.
    std::vector<char> counted(data, data + size);
    counted.push_back('x');
    qcountedBuf buffer{n, counted.data()};
    CHRoemToAnsiBuf(buffer);
    FUZZcheck(size == 0 || counted[size] == 0);  // an empty buffer is left alone
    CHRansiToOemBuf(buffer);

    std::string text(reinterpret_cast<const char*>(data), size);
    CHRoemToAnsi(text.data());
    CHRansiToOem(text.data());
    return 0;
}
