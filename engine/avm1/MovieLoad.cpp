#include "engine/avm1/MovieLoad.h"

#include "engine/avm1/ClipObject.h"
#include "engine/avm1/Loads.h"
#include "engine/avm1/ScriptRunner.h"
#include "engine/avm1/UrlEncoding.h"
#include "engine/avm1/UrlPolicy.h"
#include "engine/avm1/Vm.h"
#include "engine/core/LoadedMovie.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/swf/FormatError.h"

#include <array>

namespace vdn::avm1 {

namespace {

core::MovieClip* loadableClip(Object* target)
{
    auto* clipObject = dynamic_cast<ClipObject*>(target);
    core::MovieClip* clip = clipObject ? clipObject->clip() : nullptr;
    return clip && clip->parent() ? clip : nullptr;
}

void tell(Vm& vm, Object* listener, std::string_view event, std::span<const Value> details)
{
    if (!listener)
        return;
    std::vector<Value> arguments{Value(event)};
    arguments.insert(arguments.end(), details.begin(), details.end());
    vm.callMethod(Value(listener), "broadcastMessage", arguments);
}

// The movie in the bytes, or null for anything that is no movie this
// player reads.
std::shared_ptr<const swf::MovieDefinition> movieOf(const std::vector<std::uint8_t>& bytes)
{
    try {
        return swf::parseMovie(bytes);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The query string of the movie's URL gives the loaded movie its first
// variables, as flashvars do, before its first frame runs.
void setQueryVariables(Vm& vm, Object* clip, const std::string& url)
{
    const std::size_t query = url.find('?');
    if (query == std::string::npos)
        return;
    const std::string_view text = std::string_view(url).substr(query + 1);
    for (const auto& [name, value] : decodeVariables(text.substr(0, text.find('#'))))
        clip->set(vm, name, Value(value));
}

void arrive(Vm& vm, Object* target, Object* listener, const std::string& url, const core::ResourceResponse& response)
{
    core::MovieClip* clip = loadableClip(target);
    if (!clip)
        return;
    std::shared_ptr<const swf::MovieDefinition> movie = response.loaded() ? movieOf(response.bytes) : nullptr;
    std::shared_ptr<core::BitmapBuffer> picture;
    core::ResourceLoader* loader = vm.host().loads() ? vm.host().loads()->loader() : nullptr;
    if (!movie && response.loaded() && loader)
        picture = loader->decodePicture(response.bytes);
    if (!movie && !picture) {
        const std::array<Value, 2> details{Value(target), Value("URLNotFound")};
        tell(vm, listener, "onLoadError", details);
        return;
    }
    auto& runner = static_cast<ClipObject*>(target)->runner();
    core::MovieContext& context = clip->context();
    core::MovieClip* placed =
        movie ? core::replaceClipContent(*clip, movie) : core::replaceClipWithPicture(*clip, std::move(picture));
    runner.displayChanged();
    if (placed)
        placed->setLoadedBytes(static_cast<std::uint32_t>(response.bytes.size()));
    Object* loaded = placed ? runner.objectFor(*placed) : target;
    setQueryVariables(vm, loaded, url);
    const Value size(static_cast<double>(response.bytes.size()));
    const std::array<Value, 3> progress{Value(loaded), size, size};
    tell(vm, listener, "onLoadStart", std::span(progress).subspan(0, 1));
    tell(vm, listener, "onLoadProgress", progress);
    const std::array<Value, 2> complete{Value(loaded), Value(response.httpStatus)};
    tell(vm, listener, "onLoadComplete", complete);
    context.runQueuedActions();
    tell(vm, listener, "onLoadInit", std::span(progress).subspan(0, 1));
}

} // namespace

bool loadMovie(Vm& vm, Object* target, const std::string& url, Object* listener)
{
    Loads* loads = vm.host().loads();
    if (!loadableClip(target) || !loads || isRefusedUrl(url))
        return false;
    if (url.empty()) {
        unloadMovie(vm, target);
        return true;
    }
    core::ResourceRequest request;
    request.url = url;
    loads->start(vm, listener ? listener : target, std::move(request),
                 [target, listener, url](Vm& vm, Object*, const core::ResourceResponse& response) {
                     arrive(vm, target, listener, url, response);
                 },
                 listener ? target : nullptr);
    return true;
}

std::optional<double> loadedByteCount(Object* clip)
{
    auto* clipObject = dynamic_cast<ClipObject*>(clip);
    for (const core::MovieClip* at = clipObject ? clipObject->clip() : nullptr; at; at = at->parent())
        if (const auto bytes = at->loadedBytes())
            return static_cast<double>(*bytes);
    return std::nullopt;
}

void unloadMovie(Vm&, Object* target)
{
    core::MovieClip* clip = loadableClip(target);
    if (!clip)
        return;
    auto& runner = static_cast<ClipObject*>(target)->runner();
    core::replaceClipContent(*clip, nullptr);
    runner.displayChanged();
}

} // namespace vdn::avm1
