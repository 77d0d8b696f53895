#include "engine/avm1/MovieLoad.h"

#include "engine/avm1/Activation.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/Loads.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/StageObject.h"
#include "engine/avm1/UrlEncoding.h"
#include "engine/avm1/UrlPolicy.h"
#include "engine/avm1/VariableLoad.h"
#include "engine/avm1/Variables.h"
#include "engine/avm1/Vm.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/LoadedMovie.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/core/SharedLibraries.h"
#include "engine/swf/ArrivingMovie.h"
#include "engine/swf/FormatError.h"

#include <array>
#include <cmath>

namespace vdn::avm1 {

namespace {

core::MovieClip* loadableClip(Object* target)
{
    auto* clipObject = dynamic_cast<ClipObject*>(target);
    core::MovieClip* clip = clipObject ? clipObject->clip() : nullptr;
    return clip && clip->parent() ? clip : nullptr;
}

// Movies loaded into clips of movies loaded into clips, and so on: far
// deeper than players' menus and games go, and shallow enough that a movie
// loading itself into each of its clips stops before its copies pile up.
constexpr int MaximumLoadedMovieNesting = 8;

// Movies and pictures loaded into clips, alive at once: a movie whose
// every copy loads copies into several of its clips would otherwise fill
// the stage a frame at a time, each arrival costing a walk of all of it.
constexpr int MaximumLoadedMovies = 128;

int loadedMoviesWithin(const core::MovieClip& clip)
{
    int count = clip.loadedBytes() ? 1 : 0;
    for (const auto& [depth, object] : clip.displayList()) {
        if (object->kind() == core::DisplayObject::Kind::MovieClip)
            count += loadedMoviesWithin(static_cast<const core::MovieClip&>(*object));
        if (object->kind() == core::DisplayObject::Kind::Button)
            for (const auto& [inner, shown] : static_cast<const core::ButtonObject&>(*object).displayList())
                if (shown->kind() == core::DisplayObject::Kind::MovieClip)
                    count += loadedMoviesWithin(static_cast<const core::MovieClip&>(*shown));
    }
    return count;
}

int loadedMoviesOnStage(const core::MovieContext& context)
{
    int count = 0;
    for (const auto& [number, level] : context.levels())
        count += loadedMoviesWithin(*level);
    return count;
}

// How many loaded movies hold the clip.
int loadedMoviesAround(const core::MovieClip& clip)
{
    int around = 0;
    for (const core::MovieClip* at = clip.parent(); at; at = at->parent())
        if (at->loadedBytes())
            ++around;
    return around;
}

// The deepest level a number names, as far as "_levelN" reads.
constexpr double MaximumLevel = 1000000;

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

// A load's URL as _url reads it: a relative one goes against _level0's.
std::string absoluteUrl(const core::MovieContext& stage, const std::string& url)
{
    const core::MovieClip* main = stage.level(0);
    return main ? core::urlRelativeTo(main->movieUrl(), url) : url;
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

// A movie has taken its place: the URL's variables, and the listener's
// onLoadStart.
void announceStart(Vm& vm, Object* loaded, Object* listener, const std::string& url)
{
    if (loaded)
        setQueryVariables(vm, loaded, url);
    const std::array<Value, 1> start{Value(loaded)};
    tell(vm, listener, "onLoadStart", start);
}

void announceProgress(Vm& vm, Object* loaded, Object* listener, std::size_t come, std::size_t total)
{
    const std::array<Value, 3> progress{Value(loaded), Value(static_cast<double>(come)),
                                        Value(static_cast<double>(total))};
    tell(vm, listener, "onLoadProgress", progress);
}

// The whole movie has come: onLoadComplete, and onLoadInit once the first
// frames of all the movies this frame brought have run
// (Loads::firstFramesDue).
void announceCompletion(Vm& vm, Object* loaded, Object* listener, int httpStatus)
{
    const std::array<Value, 2> complete{Value(loaded), Value(httpStatus)};
    tell(vm, listener, "onLoadComplete", complete);
    // A movie whose first frame waits for its libraries is ready once the
    // frame has run.
    const auto waiting = [loaded] {
        auto* clipObject = dynamic_cast<ClipObject*>(loaded);
        const core::MovieClip* clip = clipObject ? clipObject->clip() : nullptr;
        return clip && !clip->entered() && clip->totalFrames() > 0;
    };
    if (Loads* loads = vm.host().loads())
        loads->afterFirstFrames(
            {loaded, listener},
            [loaded, listener](Vm& vm) {
                const std::array<Value, 1> init{Value(loaded)};
                tell(vm, listener, "onLoadInit", init);
            },
            waiting);
}

// A movie that came whole: everything at once.
void announceArrival(Vm& vm, Object* loaded, Object* listener, const std::string& url, std::size_t bytes,
                     int httpStatus)
{
    announceStart(vm, loaded, listener, url);
    announceProgress(vm, loaded, listener, bytes, bytes);
    announceCompletion(vm, loaded, listener, httpStatus);
}

void arrive(Vm& vm, Object* target, Object* listener, const std::string& url, const core::ResourceResponse& response)
{
    core::MovieClip* clip = loadableClip(target);
    if (!clip)
        return;
    const bool room = clip->loadedBytes() || loadedMoviesOnStage(clip->context()) < MaximumLoadedMovies;
    std::shared_ptr<const swf::MovieDefinition> movie =
        response.loaded() && room ? movieOf(response.bytes) : nullptr;
    std::shared_ptr<core::BitmapBuffer> picture;
    core::ResourceLoader* loader = vm.host().loads() ? vm.host().loads()->loader() : nullptr;
    if (!movie && response.loaded() && room && loader)
        picture = loader->decodePicture(response.bytes);
    if (!response.loaded() || !room) {
        // The clip is known by the URL it was given even when nothing came.
        clip->setMovieUrl(absoluteUrl(clip->context(), url));
        const std::array<Value, 2> details{Value(target), Value("URLNotFound")};
        tell(vm, listener, "onLoadError", details);
        return;
    }
    // A file that is neither a movie nor a picture leaves the clip empty,
    // counting no bytes, and is announced as any arrival.
    const std::size_t bytes = movie || picture ? response.bytes.size() : 0;
    ScriptObjects& scripts = static_cast<ClipObject*>(target)->scripts();
    core::MovieClip* placed = picture ? core::replaceClipWithPicture(*clip, std::move(picture))
                                      : core::replaceClipContent(*clip, movie, url);
    if (placed) {
        placed->setLoadedBytes(static_cast<std::uint32_t>(bytes));
        placed->setMovieUrl(absoluteUrl(placed->context(), url));
    }
    announceArrival(vm, placed ? scripts.objectFor(*placed) : target, listener, url, bytes, response.httpStatus);
}

// An empty movie with the stage's header, for a level left with nothing.
std::shared_ptr<const swf::MovieDefinition> emptyMovie(const swf::MovieDefinition& like)
{
    auto movie = std::make_shared<swf::MovieDefinition>();
    movie->header = like.header;
    movie->header.frameCount = 0;
    return movie;
}

void arriveInLevel(Vm& vm, int level, Object* listener, const std::string& url,
                   const core::ResourceResponse& response)
{
    core::MovieContext* stage = vm.host().stage();
    std::shared_ptr<const swf::MovieDefinition> movie = response.loaded() ? movieOf(response.bytes) : nullptr;
    if (!stage || !movie) {
        const std::array<Value, 2> details{Value(), Value("URLNotFound")};
        tell(vm, listener, "onLoadError", details);
        return;
    }
    const std::string absolute = absoluteUrl(*stage, url);
    core::MovieClip& root = stage->loadLevel(level, movie, url);
    if (level == 0) {
        const swf::Rect& frame = movie->header.frameSize;
        resizeStage(vm, vm.input().viewWidth, vm.input().viewHeight, frame.width().pixels(), frame.height().pixels());
    }
    root.setLoadedBytes(static_cast<std::uint32_t>(response.bytes.size()));
    root.setMovieUrl(absolute);
    announceArrival(vm, vm.host().levelObject(level), listener, url, response.bytes.size(), response.httpStatus);
}

// A movie on its way into a clip or a level in pieces (a download): it takes
// its place as soon as its first frame has come and plays the frames that
// have come (swf::ArrivingMovie), waiting at the first one still to come.
// The listener hears onLoadStart then, onLoadProgress at each piece, and
// onLoadComplete and onLoadInit once the whole has come; the clip's
// onClipEvent(data) and onData run at each piece, as Flash Player tells a
// clip of each section of a movie it loads. A file that is not a movie, or
// a movie whose first frame is still to come when the whole has, is
// answered as a load that came whole.
struct StreamedMovie {
    // Where the movie goes: the movie taking its place there, and what is
    // there now, which a later load may have taken.
    std::function<Object*(Vm&, std::shared_ptr<const swf::MovieDefinition>)> place;
    std::function<core::MovieClip*(Vm&)> there;
    std::function<Object*(Vm&)> object;
    std::function<void(Vm&, const core::ResourceResponse&)> whole;
    Object* listener = nullptr;
    std::string url;
    swf::ArrivingMovie movie;
    bool placed = false;
    bool noMovie = false;

    // The clip the movie plays in, while no later load took its place.
    core::MovieClip* playing(Vm& vm) const
    {
        core::MovieClip* clip = placed ? there(vm) : nullptr;
        const auto definition = movie.movie();
        return clip && definition && &clip->movie() == definition.get() ? clip : nullptr;
    }

    void arrive(Vm& vm, std::span<const std::uint8_t> bytes, std::size_t expectedTotal)
    {
        if (noMovie)
            return;
        bool grew = false;
        try {
            grew = movie.arrive(bytes);
        } catch (const std::exception&) {
            noMovie = true;
            return;
        }
        if (!placed) {
            if (!movie.movie())
                return;
            Object* loaded = place(vm, movie.movie());
            if (!loaded) {
                noMovie = true;
                return;
            }
            placed = true;
            announceStart(vm, loaded, listener, url);
        }
        core::MovieClip* clip = playing(vm);
        if (!clip)
            return;
        if (grew)
            clip->context().sharedLibraries().movieArrived(movie.movie(), url);
        const auto come = static_cast<std::uint32_t>(bytes.size());
        const std::size_t total = std::max(expectedTotal, bytes.size());
        clip->setLoadedBytes(static_cast<std::uint32_t>(total));
        clip->setBytesCome(come);
        Object* loaded = object(vm);
        announceProgress(vm, loaded, listener, bytes.size(), total);
        announceClipData(vm, loaded);
    }

    void complete(Vm& vm, const core::ResourceResponse& response)
    {
        if (!placed) {
            whole(vm, response);
            return;
        }
        if (response.loaded()) {
            try {
                movie.complete(response.bytes);
            } catch (const std::exception&) {
                // What came before plays on, cut where the file goes wrong.
            }
        }
        core::MovieClip* clip = playing(vm);
        if (!clip)
            return;
        clip->context().sharedLibraries().movieArrived(movie.movie(), url);
        Object* loaded = object(vm);
        if (!response.loaded()) {
            const std::array<Value, 2> details{Value(loaded), Value("LoadNeverCompleted")};
            tell(vm, listener, "onLoadError", details);
            return;
        }
        clip->setLoadedBytes(static_cast<std::uint32_t>(response.bytes.size()));
        clip->setBytesCome(std::nullopt);
        announceProgress(vm, loaded, listener, response.bytes.size(), response.bytes.size());
        announceClipData(vm, loaded);
        announceCompletion(vm, loaded, listener, response.httpStatus);
    }
};

// Starts the load of a movie into a clip or a level; see StreamedMovie.
bool startStreamedMovie(Vm& vm, Loads& loads, Object* owner, const std::string& url,
                        std::shared_ptr<StreamedMovie> streamed, Object* companion, std::string target)
{
    core::ResourceRequest request;
    request.url = url;
    return loads.startArriving(
        vm, owner, std::move(request),
        [streamed](Vm& vm, Object*, std::span<const std::uint8_t> bytes, std::size_t expectedTotal) {
            streamed->arrive(vm, bytes, expectedTotal);
        },
        [streamed](Vm& vm, Object*, const core::ResourceResponse& response) { streamed->complete(vm, response); },
        companion, std::move(target));
}

} // namespace

std::optional<int> targetLevel(Object* target, std::string_view name)
{
    if (auto* clipObject = dynamic_cast<ClipObject*>(target))
        if (core::MovieClip* clip = clipObject->clip(); clip && !clip->parent())
            return clip->depth();
    return target ? std::nullopt : levelNumber(name, false);
}

bool loadMovieIntoLevel(Vm& vm, int level, const std::string& url, Object* listener)
{
    core::MovieContext* stage = vm.host().stage();
    Loads* loads = vm.host().loads();
    if (!stage || !loads || isRefusedUrl(url))
        return false;
    if (url.empty()) {
        if (level == 0)
            stage->loadLevel(0, emptyMovie(stage->definition()));
        else
            stage->unloadLevel(level);
        return true;
    }
    auto streamed = std::make_shared<StreamedMovie>();
    streamed->place = [level, url](Vm& vm, std::shared_ptr<const swf::MovieDefinition> movie) -> Object* {
        core::MovieContext* stage = vm.host().stage();
        if (!stage)
            return nullptr;
        core::MovieClip& root = stage->loadLevel(level, movie, url);
        if (level == 0) {
            const swf::Rect& frame = movie->header.frameSize;
            resizeStage(vm, vm.input().viewWidth, vm.input().viewHeight, frame.width().pixels(),
                        frame.height().pixels());
        }
        root.setMovieUrl(absoluteUrl(*stage, url));
        return vm.host().levelObject(level);
    };
    streamed->there = [level](Vm& vm) {
        core::MovieContext* stage = vm.host().stage();
        return stage ? stage->level(level) : nullptr;
    };
    streamed->object = [level](Vm& vm) { return vm.host().levelObject(level); };
    streamed->whole = [level, listener, url](Vm& vm, const core::ResourceResponse& response) {
        arriveInLevel(vm, level, listener, url, response);
    };
    streamed->listener = listener;
    streamed->url = url;
    // The load belongs to the stage, not to the level it replaces.
    startStreamedMovie(vm, *loads, listener ? listener : vm.global(), url, std::move(streamed), nullptr,
                       "_level" + std::to_string(level));
    return true;
}

bool loadMovie(Vm& vm, Object* target, const std::string& url, Object* listener)
{
    if (const auto level = targetLevel(target, {}))
        return loadMovieIntoLevel(vm, *level, url, listener);
    Loads* loads = vm.host().loads();
    core::MovieClip* clip = loadableClip(target);
    if (!clip || !loads || isRefusedUrl(url))
        return false;
    if (url.empty()) {
        unloadMovie(vm, target);
        return true;
    }
    if (loadedMoviesAround(*clip) >= MaximumLoadedMovieNesting)
        return false;
    auto streamed = std::make_shared<StreamedMovie>();
    streamed->place = [target, url](Vm&, std::shared_ptr<const swf::MovieDefinition> movie) -> Object* {
        core::MovieClip* clip = loadableClip(target);
        if (!clip || (!clip->loadedBytes() && loadedMoviesOnStage(clip->context()) >= MaximumLoadedMovies))
            return nullptr;
        ScriptObjects& scripts = static_cast<ClipObject*>(target)->scripts();
        core::MovieClip* placed = core::replaceClipContent(*clip, std::move(movie), url);
        if (!placed)
            return nullptr;
        placed->setMovieUrl(absoluteUrl(placed->context(), url));
        return scripts.objectFor(*placed);
    };
    // The clip's old object answers through the clip now in its place.
    streamed->there = [target](Vm&) { return loadableClip(target); };
    streamed->object = [target](Vm&) -> Object* {
        core::MovieClip* clip = loadableClip(target);
        return clip ? static_cast<ClipObject*>(target)->scripts().objectFor(*clip) : nullptr;
    };
    streamed->whole = [target, listener, url](Vm& vm, const core::ResourceResponse& response) {
        arrive(vm, target, listener, url, response);
    };
    streamed->listener = listener;
    streamed->url = url;
    return startStreamedMovie(vm, *loads, listener ? listener : target, url, std::move(streamed),
                              listener ? target : nullptr, {});
}

bool loadClip(Vm& vm, const Value& target, const std::string& url, Object* listener)
{
    if (target.isNumber()) {
        const double level = std::trunc(target.asNumber());
        if (!(level >= 0 && level <= MaximumLevel))
            return false;
        return loadMovieIntoLevel(vm, static_cast<int>(level), url, listener);
    }
    if (target.isString()) {
        if (const auto level = targetLevel(nullptr, target.asString()))
            return loadMovieIntoLevel(vm, *level, url, listener);
        Activation* caller = Activation::innermost();
        Object* named = caller && &caller->vm() == &vm ? targetFromValue(*caller, target) : nullptr;
        return named && loadMovie(vm, named, url, listener);
    }
    Object* clip = target.objectOrNull();
    return clip && clip->isStageObject() && loadMovie(vm, clip, url, listener);
}

std::optional<double> loadedByteCount(Object* clip, ByteCount count)
{
    auto* clipObject = dynamic_cast<ClipObject*>(clip);
    for (const core::MovieClip* at = clipObject ? clipObject->clip() : nullptr; at; at = at->parent()) {
        if (const auto bytes = at->loadedBytes())
            return static_cast<double>(count == ByteCount::Come && at->bytesCome() ? *at->bytesCome() : *bytes);
        // The movie the stage opened with counts the length its header
        // declares, which is all of it that is read.
        if (!at->parent())
            return static_cast<double>(count == ByteCount::Come && at->bytesCome() ? *at->bytesCome()
                                                                                 : at->movie().header.fileLength);
    }
    return std::nullopt;
}

void unloadMovie(Vm& vm, Object* target)
{
    if (const auto level = targetLevel(target, {})) {
        loadMovieIntoLevel(vm, *level, {});
        return;
    }
    core::MovieClip* clip = loadableClip(target);
    if (!clip)
        return;
    core::replaceClipContent(*clip, nullptr);
}

} // namespace vdn::avm1
