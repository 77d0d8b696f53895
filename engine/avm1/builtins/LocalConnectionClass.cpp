// LocalConnection: movies of one player calling each other's methods by a
// connection name. A message is copied as Flash Player sends it, through
// AMF0, so the receiver never shares the sender's objects; it arrives after
// the sending script, and the sender's onStatus hears whether anyone took it.
#include "engine/avm1/Amf0.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/SharedObjectPath.h"
#include "engine/avm1/Vm.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vdn::avm1 {

namespace {

using Delivery = HostServices::Delivery;

// Flash Player's limit on one message's arguments.
constexpr std::size_t MaximumMessageBytes = 40 * 1024;

// The methods of LocalConnection itself, which no message may call.
constexpr std::array<std::string_view, 6> ReservedMethods{"send", "connect", "close",
                                                          "allowDomain", "allowInsecureDomain", "domain"};

std::string domainOf(Vm& vm) { return movieDomain(vm.services().player().movieUrl); }

// Names are matched without regard to case; a name without a leading
// underscore belongs to the movie's domain, as Flash Player prefixes it.
std::string connectionKey(Vm& vm, std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.starts_with('_') || name.find(':') != std::string::npos)
        return name;
    return domainOf(vm) + ":" + name;
}

void report(Vm& vm, Object* sender, std::string_view level)
{
    Object* info = vm.newObject();
    info->set(vm, "level", Value(level));
    vm.services().queueEvent(sender, Delivery::Method, "onStatus", {Value(info)});
}

Value connect(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self || argument(args, 0).isNullish())
        return Value(false);
    const std::string name = vm.toString(args[0]);
    if (name.empty() || name.find(':') != std::string::npos)
        return Value(false);
    auto& listening = vm.services().localConnections();
    for (const auto& [key, connection] : listening)
        if (connection == self)
            return Value(false);
    return Value(listening.emplace(connectionKey(vm, name), self).second);
}

Value close(Vm& vm, Object* self, std::span<const Value>)
{
    std::erase_if(vm.services().localConnections(), [self](const auto& entry) { return entry.second == self; });
    return {};
}

Value send(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self || args.size() < 2 || args[0].isNullish() || args[1].isNullish())
        return Value(false);
    const std::string method = vm.toString(args[1]);
    if (method.empty() || std::find(ReservedMethods.begin(), ReservedMethods.end(), method) != ReservedMethods.end())
        return Value(false);
    Amf0Writer writer(vm);
    for (const Value& value : args.subspan(2))
        writer.writeValue(value);
    if (writer.bytes().size() > MaximumMessageBytes)
        return Value(false);
    const auto& listening = vm.services().localConnections();
    const auto receiver = listening.find(connectionKey(vm, vm.toString(args[0])));
    if (receiver == listening.end()) {
        report(vm, self, "error");
        return Value(true);
    }
    std::vector<Value> copies;
    Amf0Reader reader(vm, writer.bytes());
    while (reader.remaining() > 0)
        copies.push_back(reader.readValue());
    vm.services().queueEvent(receiver->second, Delivery::Method, method, std::move(copies));
    report(vm, self, "status");
    return Value(true);
}

Value domain(Vm& vm, Object*, std::span<const Value>) { return Value(domainOf(vm)); }

Value construct(Vm&, Object* self, std::span<const Value>) { return Value(self); }

} // namespace

void installLocalConnectionClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    vm.defineClass("LocalConnection", prototype, &construct);
    vm.defineMethod(prototype, "connect", &connect);
    vm.defineMethod(prototype, "close", &close);
    vm.defineMethod(prototype, "send", &send);
    vm.defineMethod(prototype, "domain", &domain);
}

} // namespace vdn::avm1
