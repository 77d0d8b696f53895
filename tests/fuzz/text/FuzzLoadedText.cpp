// libFuzzer entry: any text a movie loads or builds must parse as XML and
// decode as form data without a crash, a hang or unbounded memory.

#include "engine/avm1/UrlEncoding.h"
#include "engine/avm1/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto whiteSpace : {vdn::avm1::XmlWhiteSpace::Keep, vdn::avm1::XmlWhiteSpace::Ignore}) {
        const auto result = vdn::avm1::parseXml(text, whiteSpace);
        for (const auto& node : result.nodes)
            if (node.parent >= 0 && static_cast<std::size_t>(node.parent) >= result.nodes.size())
                __builtin_trap();
    }
    (void)vdn::avm1::decodeVariables(text);
    (void)vdn::avm1::urlUnescape(text);
    return 0;
}
