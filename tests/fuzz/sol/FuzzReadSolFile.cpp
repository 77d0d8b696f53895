// libFuzzer entry: any byte string read as a shared object's file must give
// data or raise Amf0Error, never crash, hang or allocate without bound; and
// whatever was read must write out as a file that reads back.

#include "engine/avm1/Amf0.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QuietHost host;
    vdn::avm1::Vm vm(host, 8);
    vdn::avm1::Object* read = vm.newObject();
    try {
        vdn::avm1::readSolFile(vm, {data, size}, read);
    } catch (const vdn::avm1::Amf0Error&) {
    }
    const std::vector<std::uint8_t> written = vdn::avm1::writeSolFile(vm, "fuzz", read);
    try {
        vdn::avm1::readSolFile(vm, written, vm.newObject());
    } catch (const vdn::avm1::Amf0Error&) {
        std::abort();
    }
    return 0;
}
