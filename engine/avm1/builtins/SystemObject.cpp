// System: capabilities (a debug player on Linux), security and the code
// page switch, which only matter to the player around the VM.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/UrlEncoding.h"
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
    // serverString holds each capability under its short name, in this
    // order, as URL-encoded pairs with t and f for the yes-or-no ones.
    std::string serverString;
    const auto capability = [&](std::string_view name, std::string_view code, const Value& value) {
        capabilities->defineValue(name, value, fixed);
        const std::string text = value.isBoolean() ? (value.asBoolean() ? "t" : "f") : vm.toString(value);
        serverString += (serverString.empty() ? "" : "&") + std::string(code) + "=" + urlEscape(text);
    };
    capability("hasAudio", "A", Value(true));
    capability("hasStreamingAudio", "SA", Value(true));
    capability("hasStreamingVideo", "SV", Value(true));
    capability("hasEmbeddedVideo", "EV", Value(true));
    capability("hasMP3", "MP3", Value(true));
    // Nothing here records sound or pictures, prints or takes part in a
    // screen broadcast.
    capability("hasAudioEncoder", "AE", Value(false));
    capability("hasVideoEncoder", "VE", Value(false));
    capability("hasAccessibility", "ACC", Value(false));
    capability("hasPrinting", "PR", Value(false));
    capability("hasScreenPlayback", "SP", Value(false));
    capability("hasScreenBroadcast", "SB", Value(false));
    capability("isDebugger", "DEB", Value(true));
    capability("version", "V", Value(version));
    capability("manufacturer", "M", Value("Adobe Linux"));
    // The VM does not know the screen; these are the figures of the machine
    // the reference output was recorded on.
    capabilities->defineValue("screenResolutionX", Value(1536), fixed);
    capabilities->defineValue("screenResolutionY", Value(864), fixed);
    serverString += "&R=1536x864";
    capability("screenDPI", "DP", Value(72));
    capability("screenColor", "COL", Value("color"));
    capabilities->defineValue("pixelAspectRatio", Value(1), fixed);
    serverString += "&AR=1.0";
    capability("os", "OS", Value("Linux"));
    capability("language", "L", Value("en"));
    capability("hasIME", "IME", Value(false));
    capability("playerType", "PT", Value("StandAlone"));
    capability("avHardwareDisable", "AVD", Value(true));
    capability("localFileReadDisable", "LFD", Value(true));
    capabilities->defineValue("serverString", Value(serverString), fixed);

    Object* security = vm.newObject();
    system->defineValue("security", Value(security), PropertyFlag::DontEnum);
    vm.defineMethod(security, "allowDomain", &allowed);
    vm.defineMethod(security, "allowInsecureDomain", &allowed);
    vm.defineMethod(security, "loadPolicyFile", &accepted);

    system->defineValue("useCodepage", Value(false));
    // Whether a movie's domain is matched exactly for its shared objects and
    // loads: so from SWF 7 on, by the superdomain before.
    system->defineValue("exactSettings", Value(vm.movieSwfVersion() >= 7));
    vm.defineMethod(system, "showSettings", &accepted);
    vm.defineMethod(system, "setClipboard", &accepted);

    vm.global()->defineValue("$version", Value(version), PropertyFlag::DontEnum);
}

} // namespace vdn::avm1
