// NetStream: plays an FLV file of the movie's own through NetConnection
// "null". The file comes through the loader; the stream's clock runs with
// the movie's, its script tags reach the stream's handlers (onMetaData,
// onCuePoint) as the clock passes them, and onStatus hears of the start,
// the buffer, seeks and the end as Flash Player reports them. The pictures
// and the sound are not decoded: a Video showing the stream stays empty.
#include "engine/avm1/Amf0.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FlvFile.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Loads.h"
#include "engine/avm1/Vm.h"

#include <algorithm>

namespace vdn::avm1 {

namespace {

// Flash Player's default for bufferTime, in seconds.
constexpr double DefaultBufferTime = 0.1;

class NetStreamObject : public Object, public FrameWork {
public:
    using Object::Object;

    bool advance(Vm& vm, double nowMs) override;
    void start(Vm& vm, std::vector<std::uint8_t> bytes);
    void seek(Vm& vm, double seconds);
    void status(Vm& vm, std::string_view code, std::string_view level = "status");

    bool playing = false;
    bool paused = false;
    double timeMs = 0;
    double bufferTime = DefaultBufferTime;
    double bytesLoaded = 0;

private:
    // Sends the script tags the clock has reached.
    void dispatchScriptTags(Vm& vm);

    std::vector<std::uint8_t> m_bytes;
    FlvFile m_file;
    std::size_t m_nextTag = 0;
    double m_lastNowMs = 0;
};

Object* allocate(Vm& vm, Object* prototype) { return vm.heap().make<NetStreamObject>(prototype); }

NetStreamObject* streamOf(Object* self) { return dynamic_cast<NetStreamObject*>(self); }

void NetStreamObject::status(Vm& vm, std::string_view code, std::string_view level)
{
    Object* info = vm.newObject();
    info->set(vm, "code", Value(code));
    info->set(vm, "level", Value(level));
    vm.services().queueEvent(this, HostServices::Delivery::Method, "onStatus", {Value(info)});
}

void NetStreamObject::start(Vm& vm, std::vector<std::uint8_t> bytes)
{
    try {
        m_file = readFlvFile(bytes);
    } catch (const FlvError& error) {
        vm.host().diagnostic(std::string("NetStream: ") + error.what());
        status(vm, "NetStream.Play.StreamNotFound", "error");
        return;
    }
    if (m_file.hasVideo)
        vm.reportUnimplemented("video decoding (a stream's pictures are not shown)");
    m_bytes = std::move(bytes);
    bytesLoaded = static_cast<double>(m_bytes.size());
    m_nextTag = 0;
    timeMs = 0;
    playing = true;
    m_lastNowMs = vm.host().elapsedMilliseconds();
    // A local file is all there at once: the buffer is full as it starts.
    status(vm, "NetStream.Play.Start");
    status(vm, "NetStream.Buffer.Full");
    vm.services().addFrameWork(this, this);
}

void NetStreamObject::dispatchScriptTags(Vm& vm)
{
    for (; m_nextTag < m_file.tags.size() && m_file.tags[m_nextTag].timestampMs <= timeMs; ++m_nextTag) {
        const FlvTag& tag = m_file.tags[m_nextTag];
        if (tag.kind != FlvTag::Kind::Script)
            continue;
        try {
            Amf0Reader reader(vm, std::span<const std::uint8_t>(m_bytes).subspan(tag.offset, tag.size));
            const Value name = reader.readValue();
            const Value data = reader.remaining() > 0 ? reader.readValue() : Value();
            // Only handlers: a file must not call the stream's own methods.
            if (name.isString() && name.asString().starts_with("on"))
                vm.services().queueEvent(this, HostServices::Delivery::Method, name.asString(), {data});
        } catch (const Amf0Error& error) {
            vm.host().diagnostic(std::string("NetStream script tag: ") + error.what());
        }
    }
}

bool NetStreamObject::advance(Vm& vm, double nowMs)
{
    const double elapsed = std::max(0.0, nowMs - m_lastNowMs);
    m_lastNowMs = nowMs;
    if (!playing)
        return false;
    if (paused)
        return true;
    dispatchScriptTags(vm);
    timeMs = std::min(timeMs + elapsed, static_cast<double>(m_file.durationMs));
    if (timeMs < m_file.durationMs)
        return true;
    dispatchScriptTags(vm);
    playing = false;
    status(vm, "NetStream.Buffer.Flush");
    status(vm, "NetStream.Play.Stop");
    status(vm, "NetStream.Buffer.Empty");
    return false;
}

void NetStreamObject::seek(Vm& vm, double seconds)
{
    if (m_bytes.empty())
        return;
    timeMs = std::clamp(seconds * 1000, 0.0, static_cast<double>(m_file.durationMs));
    // Script tags before the new time are passed over, those after it come again.
    m_nextTag = 0;
    while (m_nextTag < m_file.tags.size() && m_file.tags[m_nextTag].timestampMs < timeMs)
        ++m_nextTag;
    status(vm, "NetStream.Seek.Notify");
    if (!playing) {
        playing = true;
        m_lastNowMs = vm.host().elapsedMilliseconds();
        vm.services().addFrameWork(this, this);
    }
}

Value construct(Vm&, Object* self, std::span<const Value>) { return Value(self); }

Value play(Vm& vm, Object* self, std::span<const Value> args)
{
    NetStreamObject* stream = streamOf(self);
    if (!stream || args.empty())
        return {};
    stream->playing = false;
    stream->paused = false;
    Loads* loads = vm.host().loads();
    if (!loads) {
        stream->status(vm, "NetStream.Play.StreamNotFound", "error");
        return {};
    }
    loads->cancel(stream);
    core::ResourceRequest request;
    request.url = vm.toString(args[0]);
    loads->start(vm, stream, std::move(request),
                 [](Vm& vm, Object* owner, const core::ResourceResponse& response) {
                     NetStreamObject* stream = streamOf(owner);
                     if (!stream)
                         return;
                     if (!response.loaded()) {
                         stream->status(vm, "NetStream.Play.StreamNotFound", "error");
                         return;
                     }
                     stream->start(vm, response.bytes);
                 });
    return {};
}

// pause() turns pausing over; pause(flag) sets it.
Value pause(Vm& vm, Object* self, std::span<const Value> args)
{
    if (NetStreamObject* stream = streamOf(self))
        stream->paused = args.empty() || args[0].isUndefined() ? !stream->paused : vm.toBoolean(args[0]);
    return {};
}

Value seek(Vm& vm, Object* self, std::span<const Value> args)
{
    if (NetStreamObject* stream = streamOf(self))
        stream->seek(vm, vm.toNumber(argument(args, 0)));
    return {};
}

Value close(Vm& vm, Object* self, std::span<const Value>)
{
    if (NetStreamObject* stream = streamOf(self)) {
        stream->playing = false;
        if (Loads* loads = vm.host().loads())
            loads->cancel(stream);
    }
    return {};
}

Value setBufferTime(Vm& vm, Object* self, std::span<const Value> args)
{
    if (NetStreamObject* stream = streamOf(self))
        stream->bufferTime = std::max(0.0, vm.toNumber(argument(args, 0)));
    return {};
}

Value time(Vm&, Object* self, std::span<const Value>)
{
    const NetStreamObject* stream = streamOf(self);
    return stream ? Value(stream->timeMs / 1000) : Value();
}

Value bufferTime(Vm&, Object* self, std::span<const Value>)
{
    const NetStreamObject* stream = streamOf(self);
    return stream ? Value(stream->bufferTime) : Value();
}

Value bytesLoaded(Vm&, Object* self, std::span<const Value>)
{
    const NetStreamObject* stream = streamOf(self);
    return stream ? Value(stream->bytesLoaded) : Value();
}

// Nothing is decoded, so nothing is buffered and no frames are shown.
Value zero(Vm&, Object*, std::span<const Value>) { return Value(0); }

} // namespace

void installNetStreamClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    vm.defineClass("NetStream", prototype, &construct, nullptr, &allocate);
    vm.defineMethod(prototype, "play", &play);
    vm.defineMethod(prototype, "pause", &pause);
    vm.defineMethod(prototype, "seek", &seek);
    vm.defineMethod(prototype, "close", &close);
    vm.defineMethod(prototype, "setBufferTime", &setBufferTime);
    const std::pair<std::string_view, NativeFunction> properties[] = {
        {"time", &time},           {"bufferTime", &bufferTime},   {"bytesLoaded", &bytesLoaded},
        {"bytesTotal", &bytesLoaded}, {"bufferLength", &zero}, {"currentFps", &zero},
    };
    for (const auto& [name, getter] : properties)
        prototype->defineAccessor(name, vm.newNative(getter), nullptr, PropertyFlag::Hidden);
}

} // namespace vdn::avm1
