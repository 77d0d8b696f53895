// MovieClipLoader: movies loaded into clips, with progress events; and the
// loading methods of MovieClip (loadMovie, unloadMovie, loadVariables),
// which share its way of loading.
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/DataLoad.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/MovieLoad.h"
#include "engine/avm1/UrlPolicy.h"
#include "engine/avm1/VariableLoad.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

// A loader starts as its own listener, so handlers set on it hear the
// events as well as the listeners added.
Value construct(Vm& vm, Object* self, std::span<const Value>)
{
    if (!self)
        return {};
    vm.makeBroadcaster(self);
    if (auto* listeners = dynamic_cast<ArrayObject*>(self->get(vm, "_listeners").objectOrNull()))
        listeners->push(Value(self));
    return Value(self);
}

// loadClip(url, target): undefined without both, false when the URL is no
// string or the target no clip that can take a movie.
Value loadClip(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self || args.size() < 2)
        return {};
    if (!args[0].isString())
        return Value(false);
    return Value(loadClip(vm, args[1], args[0].asString(), self));
}

Value unloadClip(Vm& vm, Object*, std::span<const Value> args)
{
    Object* target = argument(args, 0).objectOrNull();
    if (!target)
        return Value(false);
    unloadMovie(vm, target);
    return Value(true);
}

// {bytesLoaded, bytesTotal} of the clip, as its own methods count them.
Value getProgress(Vm& vm, Object*, std::span<const Value> args)
{
    Object* target = argument(args, 0).objectOrNull();
    if (!target)
        return {};
    Object* progress = vm.newObject();
    progress->set(vm, "bytesLoaded", vm.callMethod(Value(target), "getBytesLoaded", {}));
    progress->set(vm, "bytesTotal", vm.callMethod(Value(target), "getBytesTotal", {}));
    return Value(progress);
}

// clip.loadMovie(url, method).
Value clipLoadMovie(Vm& vm, Object* self, std::span<const Value> args)
{
    if (self && !argument(args, 0).isUndefined())
        loadMovie(vm, self, vm.toString(args[0]));
    return {};
}

// clip.loadVariables(url, method): the pairs become the clip's variables.
Value clipLoadVariables(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self || argument(args, 0).isUndefined())
        return {};
    UrlRequest::Method method = UrlRequest::Method::None;
    if (args.size() > 1) {
        const bool post = requestMethod(vm, args[1]) == core::ResourceRequest::Method::Post;
        method = post ? UrlRequest::Method::Post : UrlRequest::Method::Get;
    }
    loadVariables(vm, self, vm.toString(args[0]), method, self);
    return {};
}

// clip.getURL(url, window, method): as the getURL action, from the clip,
// whose variables go with GET; a window named "_levelN" takes the movie
// into that level.
Value clipGetUrl(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self || args.empty())
        return {};
    const std::string url = vm.toString(args[0]);
    const std::string window = argument(args, 1).isUndefined() ? std::string() : vm.toString(args[1]);
    if (const auto level = targetLevel(nullptr, window); level && loadMovieIntoLevel(vm, *level, url))
        return {};
    UrlRequest::Method method = UrlRequest::Method::None;
    if (args.size() > 2) {
        const bool post = requestMethod(vm, args[2]) == core::ResourceRequest::Method::Post;
        method = post ? UrlRequest::Method::Post : UrlRequest::Method::Get;
    }
    const bool sendsQuery = method == UrlRequest::Method::Get;
    requestUrl(vm, sendsQuery ? withQuery(url, formOf(vm, self, DisplayObjects::Left)) : url, window, method,
               UrlTargetKind::Window);
    return {};
}

Value clipUnloadMovie(Vm& vm, Object* self, std::span<const Value>)
{
    if (self)
        unloadMovie(vm, self);
    return {};
}

} // namespace

void installMovieClipLoaderClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    vm.defineClass("MovieClipLoader", prototype, &construct);
    vm.defineMethod(prototype, "loadClip", &loadClip);
    vm.defineMethod(prototype, "unloadClip", &unloadClip);
    vm.defineMethod(prototype, "getProgress", &getProgress);
    if (Object* clipPrototype = vm.prototypes().movieClip) {
        vm.defineMethod(clipPrototype, "loadMovie", &clipLoadMovie);
        vm.defineMethod(clipPrototype, "unloadMovie", &clipUnloadMovie);
        vm.defineMethod(clipPrototype, "loadVariables", &clipLoadVariables);
        vm.defineMethod(clipPrototype, "getURL", &clipGetUrl);
    }
}

} // namespace vdn::avm1
