// System: capabilities (a debug player on Linux), security and the code
// page switch, which only matter to the player around the VM.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

Value accepted(Vm&, Object*, std::span<const Value>)
{
    return {};
}

Value allowed(Vm&, Object*, std::span<const Value>)
{
    return Value(true);
}

} // namespace

void installSystemObject(Vm& vm)
{
    Object* system = vm.newObject();
    vm.global()->defineValue("System", Value(system), PropertyFlag::DontEnum);
    const std::string version = vm.playerVersionString();

    Object* capabilities = vm.newObject();
    system->defineValue("capabilities", Value(capabilities), PropertyFlag::DontEnum);
    const std::uint16_t fixed = PropertyFlag::DontDelete | PropertyFlag::ReadOnly;
    capabilities->defineValue("version", Value(version), fixed);
    capabilities->defineValue("os", Value("Linux"), fixed);
    capabilities->defineValue("manufacturer", Value("Adobe Linux"), fixed);
    capabilities->defineValue("playerType", Value("StandAlone"), fixed);
    capabilities->defineValue("isDebugger", Value(true), fixed);
    capabilities->defineValue("language", Value("en"), fixed);
    // The VM does not know the screen; these are the figures of the machine
    // the reference output was recorded on.
    capabilities->defineValue("screenResolutionX", Value(1536), fixed);
    capabilities->defineValue("screenResolutionY", Value(864), fixed);
    capabilities->defineValue("screenDPI", Value(72), fixed);
    capabilities->defineValue("screenColor", Value("color"), fixed);
    capabilities->defineValue("pixelAspectRatio", Value(1), fixed);
    capabilities->defineValue("hasAudio", Value(true), fixed);
    capabilities->defineValue("hasMP3", Value(true), fixed);
    capabilities->defineValue("hasAccessibility", Value(false), fixed);
    capabilities->defineValue("hasPrinting", Value(false), fixed);
    capabilities->defineValue("localFileReadDisable", Value(true), fixed);
    capabilities->defineValue("avHardwareDisable", Value(true), fixed);

    Object* security = vm.newObject();
    system->defineValue("security", Value(security), PropertyFlag::DontEnum);
    vm.defineMethod(security, "allowDomain", &allowed);
    vm.defineMethod(security, "allowInsecureDomain", &allowed);
    vm.defineMethod(security, "loadPolicyFile", &accepted);

    system->defineValue("useCodepage", Value(false));
    vm.defineMethod(system, "showSettings", &accepted);
    vm.defineMethod(system, "setClipboard", &accepted);

    vm.global()->defineValue("$version", Value(version), PropertyFlag::DontEnum);
}

} // namespace vdn::avm1
