// libFuzzer entry for the files that hold AMF0: a shared object's .sol file,
// and an FLV file's script tags (a file starting "FLV" is read as one). Any
// byte string must give data or raise the reader's error, never crash, hang
// or allocate without bound; and what a .sol file gave must write out as a
// file that reads back.

#include "engine/avm1/Amf0.h"
#include "engine/avm1/FlvFile.h"
#include "engine/avm1/Host.h"
#include "engine/avm1/SolFile.h"
#include "engine/avm1/Vm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class QuietHost : public vdn::avm1::Host {
public:
    void trace(std::string_view) override {}
    void diagnostic(std::string_view) override {}
    double elapsedMilliseconds() override { return 0; }
    void requestUrl(const vdn::avm1::UrlRequest&) override {}
    void fscommand(std::string_view, std::string_view) override {}
    void markRoots(vdn::avm1::Tracer&) override {}
};

void readFlv(vdn::avm1::Vm& vm, std::span<const std::uint8_t> bytes)
{
    vdn::avm1::FlvFile file;
    try {
        file = vdn::avm1::readFlvFile(bytes);
    } catch (const vdn::avm1::FlvError&) {
        return;
    }
    for (const vdn::avm1::FlvTag& tag : file.tags) {
        if (tag.offset > bytes.size() || tag.size > bytes.size() - tag.offset)
            std::abort();
        if (tag.kind != vdn::avm1::FlvTag::Kind::Script)
            continue;
        vdn::avm1::Amf0Reader reader(vm, bytes.subspan(tag.offset, tag.size));
        try {
            while (reader.remaining() > 0)
                reader.readValue();
        } catch (const vdn::avm1::Amf0Error&) {
        }
    }
}

void readSol(vdn::avm1::Vm& vm, std::span<const std::uint8_t> bytes)
{
    vdn::avm1::Object* read = vm.newObject();
    try {
        vdn::avm1::readSolFile(vm, bytes, read);
    } catch (const vdn::avm1::Amf0Error&) {
    }
    const std::vector<std::uint8_t> written = vdn::avm1::writeSolFile(vm, "fuzz", read);
    try {
        vdn::avm1::readSolFile(vm, written, vm.newObject());
    } catch (const vdn::avm1::Amf0Error&) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QuietHost host;
    vdn::avm1::Vm vm(host, 8);
    const std::span<const std::uint8_t> bytes(data, size);
    if (size >= 3 && data[0] == 'F' && data[1] == 'L' && data[2] == 'V')
        readFlv(vm, bytes);
    else
        readSol(vm, bytes);
    return 0;
}
