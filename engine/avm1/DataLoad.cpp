#include "engine/avm1/DataLoad.h"

#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Host.h"
#include "engine/avm1/Loads.h"
#include "engine/avm1/UrlEncoding.h"
#include "engine/avm1/UrlPolicy.h"
#include "engine/avm1/Utf8.h"
#include "engine/avm1/VersionRules.h"
#include "engine/avm1/Vm.h"
#include "engine/swf/LegacyText.h"

#include <algorithm>
#include <array>

namespace vdn::avm1 {

namespace {

// Names and values of request headers a script may add: far more than any
// request needs, few enough that a huge array's length cannot stall a call.
constexpr std::int32_t MaximumHeaderItems = 1 << 12;

std::string utf16ToUtf8(const std::vector<std::uint8_t>& bytes, bool bigEndian)
{
    std::vector<std::uint32_t> units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        units.push_back(bigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]));
    return encodeUtf8(units, 0, units.size());
}

Value getBytesLoaded(Vm& vm, Object* self, std::span<const Value>)
{
    return self ? self->get(vm, "_bytesLoaded") : Value();
}

Value getBytesTotal(Vm& vm, Object* self, std::span<const Value>)
{
    return self ? self->get(vm, "_bytesTotal") : Value();
}

// addRequestHeader(name, value) or addRequestHeader([name, value, ...]).
Value addRequestHeader(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self)
        return {};
    Object* headers = self->get(vm, "_customHeaders").objectOrNull();
    if (!headers) {
        headers = vm.newArray();
        self->defineValue("_customHeaders", Value(headers), PropertyFlag::DontEnum);
    }
    if (args.size() >= 2 && args[0].isString() && args[1].isString()) {
        vm.callMethod(Value(headers), "push", args.subspan(0, 2));
    } else if (Object* list = argument(args, 0).objectOrNull()) {
        const Value length = list->get(vm, "length");
        const auto count = std::min<std::int32_t>(vm.toInt32(length), MaximumHeaderItems);
        for (std::int32_t i = 0; i + 1 < count; i += 2) {
            const std::array<Value, 2> pair{list->get(vm, std::to_string(i)), list->get(vm, std::to_string(i + 1))};
            vm.callMethod(Value(headers), "push", pair);
        }
    }
    return {};
}

// System.useCodepage as the script left it.
bool usesCodePage(Vm& vm)
{
    Object* system = vm.global()->get(vm, "System").objectOrNull();
    return system && vm.toBoolean(system->get(vm, "useCodepage"));
}

Value nothing(Vm&, Object*, std::span<const Value>)
{
    return {};
}

} // namespace

Value loadInto(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self || args.empty() || args[0].isUndefined())
        return Value(false);
    core::ResourceRequest request;
    request.url = vm.toString(args[0]);
    return Value(loadText(vm, self, std::move(request)));
}

void receiveText(Vm& vm, Object* self, const Value& text, std::string_view parser)
{
    if (!self)
        return;
    const bool arrived = !text.isUndefined();
    if (arrived) {
        vm.callMethod(Value(self), parser, std::span(&text, 1));
        self->set(vm, "loaded", Value(true));
    }
    const Value success(arrived);
    vm.callMethod(Value(self), "onLoad", std::span(&success, 1));
}

std::string formOf(Vm& vm, Object* source, DisplayObjects displayObjects)
{
    std::string out;
    for (const std::string& name : source->enumerableNames(vm)) {
        const Value value = source->get(vm, name);
        if (displayObjects == DisplayObjects::Left && value.isObject() && value.asObject()->isStageObject())
            continue;
        if (!out.empty())
            out += '&';
        out += urlEscape(name) + '=' + urlEscape(vm.toString(value));
    }
    return out;
}

std::string withQuery(const std::string& url, const std::string& form)
{
    if (form.empty())
        return url;
    return url + (url.find('?') == std::string::npos ? "?" : "&") + form;
}

void attachForm(core::ResourceRequest& request, const std::string& form)
{
    if (request.method == core::ResourceRequest::Method::Post)
        request.body = form;
    else
        request.url = withQuery(request.url, form);
}

std::vector<std::pair<std::string, std::string>> requestHeaders(Vm& vm, Object* self)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (Object* headers = self->get(vm, "_customHeaders").objectOrNull()) {
        const auto count = std::min<std::int32_t>(vm.toInt32(headers->get(vm, "length")), MaximumHeaderItems);
        for (std::int32_t i = 0; i + 1 < count; i += 2)
            pairs.emplace_back(vm.toString(headers->get(vm, std::to_string(i))),
                                         vm.toString(headers->get(vm, std::to_string(i + 1))));
    }
    return pairs;
}

void defineDataLoadMethods(Vm& vm, Object* prototype, Value (*onData)(Vm&, Object*, std::span<const Value>))
{
    vm.defineMethod(prototype, "load", &loadInto);
    vm.defineMethod(prototype, "onData", onData);
    vm.defineMethod(prototype, "onLoad", &nothing);
    vm.defineMethod(prototype, "getBytesLoaded", &getBytesLoaded);
    vm.defineMethod(prototype, "getBytesTotal", &getBytesTotal);
    vm.defineMethod(prototype, "addRequestHeader", &addRequestHeader);
    prototype->defineValue("contentType", Value("application/x-www-form-urlencoded"), PropertyFlag::DontEnum);
}

std::string textOfLoad(Vm& vm, const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return std::string(bytes.begin() + 3, bytes.end());
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return utf16ToUtf8(bytes, false);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return utf16ToUtf8(bytes, true);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!versionRules::actionsAreUtf8(vm.swfVersion()))
        return swf::textInCodePage(text, vm.legacyTextDecoder());
    if (usesCodePage(vm))
        return swf::textOfFile(text, vm.guessedTextDecoder());
    return swf::textOfFile(joinSurrogateHalves(std::string(text)), vm.legacyTextDecoder());
}

core::ResourceRequest::Method requestMethod(Vm& vm, const Value& method)
{
    if (method.isUndefined())
        return core::ResourceRequest::Method::Get;
    return equalsIgnoringCase(vm.toString(method), "POST") ? core::ResourceRequest::Method::Post
                                                          : core::ResourceRequest::Method::Get;
}

bool loadText(Vm& vm, Object* target, core::ResourceRequest request)
{
    Loads* loads = vm.host().loads();
    if (!loads || isRefusedUrl(request.url))
        return false;
    // The counts are the player's, hidden from for..in and toString and
    // kept when a script deletes them.
    target->defineValue("_bytesLoaded", Value(0), PropertyFlag::Hidden);
    target->set(vm, "loaded", Value(false));
    loads->start(vm, target, std::move(request), [](Vm& vm, Object* owner, const core::ResourceResponse& response) {
        if (!response.loaded()) {
            const Value nothing;
            vm.callMethod(Value(owner), "onData", std::span(&nothing, 1));
            return;
        }
        const Value size(static_cast<double>(response.bytes.size()));
        owner->defineValue("_bytesLoaded", size, PropertyFlag::Hidden);
        owner->defineValue("_bytesTotal", size, PropertyFlag::Hidden);
        const Value text(textOfLoad(vm, response.bytes));
        vm.callMethod(Value(owner), "onData", std::span(&text, 1));
    });
    return true;
}

} // namespace vdn::avm1
