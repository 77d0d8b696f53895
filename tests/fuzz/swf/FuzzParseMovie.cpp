// libFuzzer entry: any byte string must parse or raise FormatError, never
// crash, hang or allocate without bound.

#include "engine/swf/FormatError.h"
#include "engine/swf/Movie.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        vdn::swf::parseMovie({data, size});
    } catch (const vdn::swf::FormatError&) {
    }
    return 0;
}
