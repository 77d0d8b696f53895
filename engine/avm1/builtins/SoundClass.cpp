// Sound: event and attached sounds, their volume, pan and transform, and
// the end of a sound reported to the script.
#include "engine/avm1/builtins/SoundClass.h"

#include "engine/avm1/Activation.h"
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Id3Tag.h"
#include "engine/avm1/Loads.h"
#include "engine/avm1/Variables.h"
#include "engine/avm1/Vm.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/core/SoundControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vdn::avm1 {

namespace {

// Kept on _global under a name no script writes, hidden and permanent.
constexpr std::string_view hubName = "\x01sounds";

class SoundObject;

// What the Sound objects of one movie share: the movie's sounds, and the
// objects whose sounds play or whose loads wait, which stay alive until
// they are told.
class SoundHub : public Object {
public:
    explicit SoundHub(core::MovieContext& stage) : Object(nullptr), m_stage(stage) {}

    [[nodiscard]] core::SoundControl& sounds() const { return m_stage.sounds(); }
    // _level0's main timeline, where sound paths start.
    [[nodiscard]] core::MovieClip& root() const { return *m_stage.level(0); }
    std::map<core::SoundInstanceId, SoundObject*> playing;
    // Loads made with no loader, failing on the next frame.
    std::vector<SoundObject*> failedLoads;
    // Whether any Sound of the movie was ever given a sound (attached or
    // loading); see `shadow`.
    bool soundGiven = false;

    void trace(Tracer& tracer) const override;

private:
    core::MovieContext& m_stage;
};

class SoundObject : public Object {
public:
    using Object::Object;

    // undefined: the movie as a whole; or the path of a clip, found anew
    // on every call as Flash Player does, so a clip placed again is found.
    Value target;
    const swf::Sound* sound = nullptr;
    core::SoundInstanceId instance = 0;
    // Where the sound was when it last ended or stopped.
    double stoppedAtMs = 0;
    // A loadSound waits for its answer; the starts made meanwhile play
    // once the sound is there.
    bool loading = false;
    std::vector<swf::SoundInfo> startsWhileLoading;
    // The ID3 tag of the loaded file, as an object without a prototype.
    Value id3;

    void trace(Tracer& tracer) const override
    {
        Object::trace(tracer);
        tracer.mark(target);
        tracer.mark(id3);
    }
};

void SoundHub::trace(Tracer& tracer) const
{
    Object::trace(tracer);
    for (const auto& [instance, object] : playing)
        tracer.mark(object);
    for (SoundObject* object : failedLoads)
        tracer.mark(object);
}

SoundHub* hubOf(Vm& vm)
{
    Property* property = vm.global()->findOwn(hubName, true);
    return property ? dynamic_cast<SoundHub*>(property->value.objectOrNull()) : nullptr;
}

Object* allocateSound(Vm& vm, Object* prototype) { return vm.heap().make<SoundObject>(prototype); }

// A path from the main timeline: "a.b", "/a/b", "_root.a", "_parent" steps.
core::MovieClip* clipAtPath(core::MovieClip& root, std::string_view path)
{
    core::MovieClip* clip = &root;
    while (!path.empty() && clip) {
        const std::size_t end = path.find_first_of("./:");
        const std::string_view part = path.substr(0, end);
        path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
        if (part.empty() || part == "_root" || part == "_level0")
            continue;
        clip = part == "_parent" ? clip->parent() : clip->childClip(part);
    }
    return clip;
}

// The clip whose sounds this object controls: null for the movie as a
// whole; none when the target names no clip now. The path is read from
// the timeline of the code calling (Variables.h), from the main timeline
// when the player calls.
std::optional<core::MovieClip*> ownerOf(Vm& vm, SoundObject& self)
{
    SoundHub* hub = hubOf(vm);
    if (!hub)
        return std::nullopt;
    if (self.target.isUndefined())
        return nullptr;
    if (!self.target.isString())
        return std::nullopt;
    if (const Activation* caller = Activation::innermost(); !caller || &caller->vm() != &vm) {
        if (core::MovieClip* found = clipAtPath(hub->root(), self.target.asString()))
            return found;
        return std::nullopt;
    }
    auto* clip = dynamic_cast<ClipObject*>(targetFromCallingCode(vm, self.target));
    if (core::MovieClip* found = clip ? clip->clip() : nullptr)
        return found;
    return std::nullopt;
}

SoundObject* soundOf(Object* self) { return nativeAs<SoundObject>(self); }

std::int32_t wrapped(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

Value soundConstruct(Vm& vm, Object* self, std::span<const Value> args)
{
    SoundObject* sound = soundOf(self);
    if (!sound)
        return Value(self);
    // A clip is held by its path, as Flash Player's clip references are:
    // renamed, it is gone; another of its name placed there is found.
    const Value& target = argument(args, 0);
    if (auto* clip = dynamic_cast<ClipObject*>(target.objectOrNull()))
        sound->target = Value(clip->targetPath());
    else if (!target.isUndefined())
        sound->target = Value(vm.toString(target)); // an object's toString() names its path
    return Value(self);
}

// Runs `body` with the transform of the sound's owner, when it has one now.
template <typename Body>
Value withTransform(Vm& vm, Object* self, Body body)
{
    SoundObject* sound = soundOf(self);
    if (!sound)
        return {};
    const std::optional<core::MovieClip*> owner = ownerOf(vm, *sound);
    if (!owner)
        return {};
    core::SoundControl& sounds = hubOf(vm)->sounds();
    core::SoundTransform transform = sounds.transform(*owner);
    const core::SoundTransform before = transform;
    Value result = body(transform);
    if (transform != before)
        sounds.setTransform(*owner, transform);
    return result;
}

Value getVolume(Vm& vm, Object* self, std::span<const Value>)
{
    return withTransform(vm, self, [](core::SoundTransform& t) { return Value(t.volume); });
}

Value setVolume(Vm& vm, Object* self, std::span<const Value> args)
{
    const Value& volume = argument(args, 0);
    const std::int32_t level = volume.isUndefined() ? 0 : processorInt32(vm.toNumber(volume));
    return withTransform(vm, self, [level](core::SoundTransform& t) {
        t.volume = level;
        return Value();
    });
}

// The pan reads the left level unless it is full, then the right one.
Value getPan(Vm& vm, Object* self, std::span<const Value>)
{
    return withTransform(vm, self, [](core::SoundTransform& t) {
        const std::int64_t pan = t.ll != 100 ? 100 - std::abs(std::int64_t{t.ll}) : std::abs(std::int64_t{t.rr}) - 100;
        return Value(wrapped(pan));
    });
}

Value setPan(Vm& vm, Object* self, std::span<const Value> args)
{
    const Value& value = argument(args, 0);
    const std::int32_t pan = value.isUndefined() ? 0 : processorInt32(vm.toNumber(value));
    return withTransform(vm, self, [pan](core::SoundTransform& t) {
        t.ll = pan >= 0 ? wrapped(100 - std::int64_t{pan}) : 100;
        t.rr = pan >= 0 ? 100 : wrapped(100 + std::int64_t{pan});
        return Value();
    });
}

using TransformField = std::int32_t core::SoundTransform::*;
constexpr std::array<std::pair<std::string_view, TransformField>, 4> transformFields{{
    {"ll", &core::SoundTransform::ll},
    {"lr", &core::SoundTransform::lr},
    {"rr", &core::SoundTransform::rr},
    {"rl", &core::SoundTransform::rl},
}};

Value getTransform(Vm& vm, Object* self, std::span<const Value>)
{
    return withTransform(vm, self, [&vm](core::SoundTransform& t) {
        Object* out = vm.newObject();
        for (const auto& [name, field] : transformFields)
            out->set(vm, name, Value(t.*field));
        return Value(out);
    });
}

// Only the parts the object has itself change, converted as ToInt32 does.
Value setTransform(Vm& vm, Object* self, std::span<const Value> args)
{
    Object* parts = argument(args, 0).objectOrNull();
    if (!parts)
        return {};
    return withTransform(vm, self, [&](core::SoundTransform& t) {
        for (const auto& [name, field] : transformFields) {
            if (parts->hasOwn(vm, name))
                t.*field = vm.toInt32(parts->get(vm, name));
        }
        return Value();
    });
}

Value attachSound(Vm& vm, Object* self, std::span<const Value> args)
{
    SoundObject* sound = soundOf(self);
    SoundHub* hub = hubOf(vm);
    if (!sound || !hub || args.empty())
        return {};
    const swf::Sound* found = hub->sounds().soundByExportName(vm.toString(args[0]));
    // A sound is attached to a clip that is there now, or to nothing.
    if (!found || !ownerOf(vm, *sound))
        return {};
    sound->sound = found;
    sound->instance = 0;
    sound->stoppedAtMs = 0;
    hub->soundGiven = true;
    return {};
}

double durationMs(const SoundHub& hub, const swf::Sound& sound)
{
    return std::round(hub.sounds().durationMs(sound));
}

// A sound being loaded lasts 0 ms and stands at 0 until it is there.
Value getDuration(Vm& vm, Object* self, std::span<const Value>)
{
    SoundObject* sound = soundOf(self);
    SoundHub* hub = hubOf(vm);
    if (!sound || !hub || (!sound->sound && !sound->loading))
        return {};
    return Value(sound->sound ? durationMs(*hub, *sound->sound) : 0.0);
}

Value getPosition(Vm& vm, Object* self, std::span<const Value>)
{
    SoundObject* sound = soundOf(self);
    SoundHub* hub = hubOf(vm);
    if (!sound || !hub || (!sound->sound && !sound->loading))
        return {};
    if (const std::optional<double> playing = hub->sounds().positionMs(sound->instance))
        return Value(std::round(*playing));
    return Value(std::round(sound->stoppedAtMs));
}

void startInstance(Vm& vm, SoundObject& sound, const swf::SoundInfo& info)
{
    SoundHub* hub = hubOf(vm);
    const std::optional<core::MovieClip*> owner = ownerOf(vm, sound);
    if (!hub || !owner || !sound.sound)
        return;
    sound.instance = hub->sounds().start(*sound.sound, info, *owner);
    if (sound.instance != 0)
        hub->playing[sound.instance] = &sound;
}

// start(secondOffset, loops): another instance of the attached sound, from
// the offset, played `loops` times.
Value start(Vm& vm, Object* self, std::span<const Value> args)
{
    SoundObject* sound = soundOf(self);
    if (!sound || (!sound->sound && !sound->loading))
        return {};
    swf::SoundInfo info;
    const double offset = args.empty() ? 0 : vm.toNumber(args[0]);
    if (offset > 0)
        info.inPoint = static_cast<std::uint32_t>(std::min(offset * 44100.0, 4294967295.0));
    if (args.size() > 1) {
        const double loops = vm.toNumber(args[1]);
        if (loops > 1)
            info.loopCount = static_cast<std::uint16_t>(std::min(loops, 65535.0));
    }
    if (sound->loading)
        sound->startsWhileLoading.push_back(info);
    else
        startInstance(vm, *sound, info);
    return {};
}

// stop(): the sounds of the owner (all of them for the movie's Sound);
// stop(linkage): that sound wherever it plays.
Value stop(Vm& vm, Object* self, std::span<const Value> args)
{
    SoundObject* sound = soundOf(self);
    SoundHub* hub = hubOf(vm);
    if (!sound || !hub)
        return {};
    if (sound->sound) {
        if (const std::optional<double> at = hub->sounds().positionMs(sound->instance))
            sound->stoppedAtMs = *at;
    }
    if (!args.empty()) {
        if (const swf::Sound* named = hub->sounds().soundByExportName(vm.toString(args[0])))
            hub->sounds().stopSound(*named);
        return {};
    }
    if (const std::optional<core::MovieClip*> owner = ownerOf(vm, *sound)) {
        if (*owner)
            hub->sounds().stopOwnedBy(*owner);
        else
            stopAllSounds(vm);
    }
    return {};
}

// The names Flash Player gives the common frames beside their own ids.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> id3Names{{
    {"COMM", "comment"},
    {"TALB", "album"},
    {"TCON", "genre"},
    {"TIT2", "songname"},
    {"TPE1", "artist"},
    {"TRCK", "track"},
    {"TYER", "year"},
}};

// The tag's frames by id, and by name where they have one; comments, which
// may come several times, as an array (and the last one by name).
Object* id3Object(Vm& vm, const std::vector<Id3Frame>& frames)
{
    Object* tag = vm.heap().make<Object>(nullptr);
    for (const Id3Frame& frame : frames) {
        const auto named = std::find_if(id3Names.begin(), id3Names.end(),
                                        [&](const auto& entry) { return entry.first == frame.id; });
        if (named != id3Names.end())
            tag->set(vm, named->second, Value(frame.text));
        if (frame.id != "COMM") {
            tag->set(vm, frame.id, Value(frame.text));
            continue;
        }
        auto* comments = dynamic_cast<ArrayObject*>(tag->get(vm, "COMM").objectOrNull());
        if (!comments) {
            comments = vm.newArray();
            tag->set(vm, "COMM", Value(comments));
        }
        comments->push(Value(frame.text));
    }
    return tag;
}

void receiveSound(Vm& vm, SoundObject& sound, const core::ResourceResponse& response, bool streaming)
{
    SoundHub* hub = hubOf(vm);
    if (response.loaded()) {
        if (const std::vector<Id3Frame> frames = readId3Tag(response.bytes); !frames.empty()) {
            sound.id3 = Value(id3Object(vm, frames));
            // Flash Player passes true, as onLoad's success.
            const Value arrived(true);
            vm.callMethod(Value(&sound), "onID3", std::span(&arrived, 1));
        }
    }
    sound.loading = false;
    const swf::Sound* loaded = hub && response.loaded() ? hub->sounds().adoptMp3File(response.bytes) : nullptr;
    if (loaded) {
        const Value size(static_cast<double>(response.bytes.size()));
        sound.set(vm, "_bytesLoaded", size);
        sound.set(vm, "_bytesTotal", size);
        sound.sound = loaded;
        sound.stoppedAtMs = 0;
        for (const swf::SoundInfo& info : std::exchange(sound.startsWhileLoading, {}))
            startInstance(vm, sound, info);
        if (streaming)
            startInstance(vm, sound, {});
    }
    sound.startsWhileLoading.clear();
    const Value success(loaded != nullptr);
    vm.callMethod(Value(&sound), "onLoad", std::span(&success, 1));
}

// loadSound(url, isStreaming): an MP3 file becomes the object's sound once
// it has come, on a later frame; a streaming one starts playing then.
// Without a loader every load fails, on the next frame as an answer would.
Value loadSound(Vm& vm, Object* self, std::span<const Value> args)
{
    SoundObject* sound = soundOf(self);
    SoundHub* hub = hubOf(vm);
    if (!sound || !hub || args.empty())
        return {};
    Loads* loads = vm.host().loads();
    hub->soundGiven = true;
    if (!loads) {
        hub->failedLoads.push_back(sound);
        return {};
    }
    // A new load takes the place of one still waiting, and of its starts.
    loads->cancel(sound);
    sound->sound = nullptr;
    sound->loading = true;
    sound->startsWhileLoading.clear();
    sound->set(vm, "_bytesLoaded", Value(0));
    sound->set(vm, "_bytesTotal", Value());
    const bool streaming = args.size() > 1 && vm.toBoolean(args[1]);
    core::ResourceRequest request;
    request.url = vm.toString(args[0]);
    loads->start(vm, sound, std::move(request),
                 [streaming](Vm& vm, Object* owner, const core::ResourceResponse& response) {
                     receiveSound(vm, static_cast<SoundObject&>(*owner), response, streaming);
                 });
    return {};
}

Value nothing(Vm&, Object*, std::span<const Value>) { return {}; }

Value getId3(Vm&, Object* self, std::span<const Value>)
{
    SoundObject* sound = soundOf(self);
    return sound ? sound->id3 : Value();
}

// What the last loadSound brought; undefined before any.
Value getBytesLoaded(Vm& vm, Object* self, std::span<const Value>)
{
    return self && self->hasOwn(vm, "_bytesLoaded") ? self->get(vm, "_bytesLoaded") : Value();
}

Value getBytesTotal(Vm& vm, Object* self, std::span<const Value>)
{
    return self && self->hasOwn(vm, "_bytesTotal") ? self->get(vm, "_bytesTotal") : Value();
}

// duration, position and id3 read through the prototype. Flash Player
// makes them the prototype's properties only once the movie first gives any
// Sound a sound (attachSound finds one, or loadSound starts): until then a
// write makes a property of the object's own, which hides them until it is
// deleted; from then on, on every Sound, old or new, writes are refused.
template <const char* name>
Value shadow(Vm& vm, Object* self, std::span<const Value> args)
{
    SoundObject* sound = soundOf(self);
    const SoundHub* hub = hubOf(vm);
    if (sound && hub && !hub->soundGiven)
        sound->defineValue(name, argument(args, 0));
    return {};
}

constexpr char durationName[] = "duration";
constexpr char id3Name[] = "id3";
constexpr char positionName[] = "position";

} // namespace

void connectSounds(Vm& vm, core::MovieContext& stage)
{
    // One hub for every set of built-ins: the sounds are the player's.
    const Value hub(vm.heap().make<SoundHub>(stage));
    for (Object* global : vm.globals())
        global->defineValue(hubName, hub, PropertyFlag::Hidden | PropertyFlag::ReadOnly);
}

void dispatchSoundEvents(Vm& vm)
{
    SoundHub* hub = hubOf(vm);
    if (!hub)
        return;
    for (core::SoundInstanceId instance : hub->sounds().takeFinished()) {
        const auto found = hub->playing.find(instance);
        if (found == hub->playing.end())
            continue;
        SoundObject* sound = found->second;
        hub->playing.erase(found);
        if (sound->sound)
            sound->stoppedAtMs = durationMs(*hub, *sound->sound);
        vm.runHandler(sound, "onSoundComplete");
    }
    // Sounds stopped before their end are told nothing.
    std::erase_if(hub->playing, [&](const auto& entry) { return !hub->sounds().positionMs(entry.first); });
    for (SoundObject* sound : std::exchange(hub->failedLoads, {})) {
        const Value failed[] = {Value(false)};
        vm.runHandler(sound, "onLoad", failed);
    }
}

void stopAllSounds(Vm& vm)
{
    if (SoundHub* hub = hubOf(vm)) {
        hub->sounds().stopOwnedBy(nullptr);
        hub->playing.clear();
    }
}

void installSoundClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    vm.defineClass("Sound", prototype, &soundConstruct, nullptr, &allocateSound);
    vm.defineMethod(prototype, "getPan", &getPan);
    vm.defineMethod(prototype, "getTransform", &getTransform);
    vm.defineMethod(prototype, "getVolume", &getVolume);
    vm.defineMethod(prototype, "setPan", &setPan);
    vm.defineMethod(prototype, "setTransform", &setTransform);
    vm.defineMethod(prototype, "setVolume", &setVolume);
    vm.defineMethod(prototype, "stop", &stop);
    vm.defineMethod(prototype, "attachSound", &attachSound);
    vm.defineMethod(prototype, "start", &start);
    // SWF 6 added these.
    constexpr std::uint16_t swf6 = PropertyFlag::Hidden | PropertyFlag::Version6;
    vm.defineMethod(prototype, "getDuration", &getDuration, swf6);
    vm.defineMethod(prototype, "setDuration", &nothing, swf6);
    vm.defineMethod(prototype, "getPosition", &getPosition, swf6);
    vm.defineMethod(prototype, "setPosition", &nothing, swf6);
    vm.defineMethod(prototype, "loadSound", &loadSound, swf6);
    vm.defineMethod(prototype, "getBytesLoaded", &getBytesLoaded, swf6);
    vm.defineMethod(prototype, "getBytesTotal", &getBytesTotal, swf6);
    // Whether a loaded file's server policy is asked for; loads here are
    // confined by the movie's sandbox either way.
    prototype->defineValue("checkPolicyFile", Value(false), PropertyFlag::DontEnum);
    prototype->defineAccessor(durationName, vm.newNative(&getDuration), vm.newNative(&shadow<durationName>), swf6);
    prototype->defineAccessor(id3Name, vm.newNative(&getId3), vm.newNative(&shadow<id3Name>), swf6);
    prototype->defineAccessor(positionName, vm.newNative(&getPosition), vm.newNative(&shadow<positionName>), swf6);
}

} // namespace vdn::avm1
