// The records that act on timelines and the player: frames, targets,
// display properties, clip copies, drags, URLs, trace and the clock.
#include "engine/avm1/Activation.h"
#include "engine/avm1/DataLoad.h"
#include "engine/avm1/Interpreter.h"
#include "engine/avm1/MovieLoad.h"
#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/Scope.h"
#include "engine/avm1/StageObject.h"
#include "engine/avm1/UrlPolicy.h"
#include "engine/avm1/VariableLoad.h"
#include "engine/avm1/Variables.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/builtins/SoundClass.h"
#include "engine/swf/Reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vdn::avm1 {

namespace {

// The clip the actions act on: the target. A target that has left the
// stage while the script runs gives way to the clip the actions belong to,
// and when that has gone too, to the root, as in Flash Player.
StageObject* currentClip(Activation& activation)
{
    auto* clip = dynamic_cast<StageObject*>(activation.target());
    if (!clip || clip->isOnStage())
        return clip;
    if (auto* base = dynamic_cast<StageObject*>(activation.baseClip()); base && base->isOnStage())
        return base;
    StageObject* root = clip->rootObject();
    return root && root->isOnStage() ? root : nullptr;
}

StageObject* clipFromValue(Activation& activation, const Value& value)
{
    if (value.isString() && value.asString().empty())
        return currentClip(activation);
    auto* clip = dynamic_cast<StageObject*>(targetFromValue(activation, value));
    return clip && clip->isOnStage() ? clip : nullptr;
}

// The clip the frame actions (goto, play, stop) move: the target, or the
// root while a tellTarget names nothing.
StageObject* movingClip(Activation& activation)
{
    if (!activation.target())
        if (auto* base = dynamic_cast<StageObject*>(activation.baseClip()))
            return base->isOnStage() ? base->rootObject() : nullptr;
    return currentClip(activation);
}

template <typename Operation>
Flow onTarget(Activation& activation, Operation operation)
{
    if (StageObject* clip = movingClip(activation))
        operation(*clip);
    return Flow::Continue;
}

Flow actionNextFrame(Activation& a, ActionRecord&)
{
    return onTarget(a, [](StageObject& clip) { clip.nextFrame(); });
}

Flow actionPreviousFrame(Activation& a, ActionRecord&)
{
    return onTarget(a, [](StageObject& clip) { clip.previousFrame(); });
}

Flow actionPlay(Activation& a, ActionRecord&)
{
    return onTarget(a, [](StageObject& clip) { clip.play(); });
}

Flow actionStop(Activation& a, ActionRecord&)
{
    return onTarget(a, [](StageObject& clip) { clip.stop(); });
}

// Quality and sounds belong to the player's other parts; a script asking
// for them is not an error.
Flow actionStopSounds(Activation& activation, ActionRecord&)
{
    stopAllSounds(activation.vm());
    return Flow::Continue;
}

Flow actionIgnored(Activation&, ActionRecord&)
{
    return Flow::Continue;
}

Flow actionGotoFrame(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::uint16_t frame = reader.readU16();
    return onTarget(activation, [&](StageObject& clip) { clip.gotoFrame(frame, false); });
}

Flow actionGoToLabel(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::string label = activation.vm().textOfActions(reader.readString());
    return onTarget(activation, [&](StageObject& clip) { clip.gotoLabel(label, false); });
}

// A frame operand (goto, call, ifFrameLoaded) that is an object is read by
// its toString: a label or a number written out.
Value frameOperand(Activation& activation, Value frame)
{
    return frame.isObject() ? Value(activation.vm().toString(frame)) : frame;
}

// A frame given as a value; "path:frame" names the clip too.
void gotoFrameValue(Activation& activation, const Value& operand, bool andPlay, std::int32_t bias)
{
    StageObject* clip = movingClip(activation);
    const Value frame = frameOperand(activation, operand);
    Value local = frame;
    if (frame.isString()) {
        const std::string& text = frame.asString();
        if (const auto colon = text.rfind(':'); colon != std::string::npos) {
            clip = clipFromValue(activation, Value(text.substr(0, colon)));
            local = Value(text.substr(colon + 1));
        }
    }
    if (clip)
        clip->gotoFrameValue(activation.vm(), local, andPlay, bias);
}

Flow actionGotoFrame2(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::uint8_t flags = reader.readU8();
    const std::int32_t bias = (flags & 0x02) ? reader.readU16() : 0;
    gotoFrameValue(activation, activation.pop(), flags & 0x01, bias);
    return Flow::Continue;
}

// tellTarget moves the target of the timeline actions and the timeline
// variables resolve on. A target that does not exist leaves the properties
// nothing to read, and sends variables and the frame actions to the root.
void retarget(Activation& activation, Object* target)
{
    Vm& vm = activation.vm();
    activation.setTarget(target);
    Object* scopeObject = target;
    if (!scopeObject)
        if (auto* base = dynamic_cast<StageObject*>(activation.baseClip()))
            scopeObject = base->rootObject();
    if (!scopeObject || scopeObject == activation.baseClip()) {
        activation.setScope(activation.baseScope());
        return;
    }
    Scope* base = activation.baseScope();
    Scope* below = base->kind() == Scope::Kind::Target ? base->parent() : base;
    activation.setScope(vm.heap().make<Scope>(Scope::Kind::Target, scopeObject, below));
}

Flow actionSetTarget(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::string path = activation.vm().textOfActions(reader.readString());
    if (path.empty()) {
        retarget(activation, activation.baseClip());
        return Flow::Continue;
    }
    // From a clip taken off the stage no path leads anywhere.
    Object* base = activation.baseClip() ? activation.baseClip() : activation.vm().global();
    if (base->isStageObject() && !base->answeringObject()) {
        retarget(activation, nullptr);
        return Flow::Continue;
    }
    retarget(activation, resolveTargetPath(activation, base, path, PathLookup::TellTarget).objectOrNull());
    return Flow::Continue;
}

Flow actionSetTarget2(Activation& activation, ActionRecord&)
{
    const Value target = activation.pop();
    if (target.isString() && target.asString().empty()) {
        retarget(activation, activation.baseClip());
        return Flow::Continue;
    }
    Object* base = activation.baseClip() ? activation.baseClip() : activation.vm().global();
    // A display object is taken by its path, as references to them go (of
    // two clips with one name, the first answers); any other value names a
    // path by its string (an object's toString runs for it).
    auto* clip = dynamic_cast<StageObject*>(target.objectOrNull());
    const std::string path = clip ? clip->targetPath() : activation.vm().toString(target);
    retarget(activation, resolveTargetPath(activation, base, path, PathLookup::TellTarget).objectOrNull());
    return Flow::Continue;
}

std::optional<DisplayProperty> propertyIndex(Vm& vm, const Value& index)
{
    const double number = std::trunc(vm.toNumber(index));
    if (!(number >= 0 && number < DisplayPropertyCount))
        return std::nullopt;
    return static_cast<DisplayProperty>(static_cast<int>(number));
}

Flow actionGetProperty(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    const auto property = propertyIndex(vm, activation.pop());
    StageObject* clip = clipFromValue(activation, activation.pop());
    activation.push(clip && property ? clip->displayProperty(vm, *property) : Value());
    return Flow::Continue;
}

Flow actionSetProperty(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    const Value value = activation.pop();
    const auto property = propertyIndex(vm, activation.pop());
    StageObject* clip = clipFromValue(activation, activation.pop());
    if (!property)
        return Flow::Continue;
    const Value operand = setPropertyOperand(vm, *property, value);
    if (clip)
        clip->setDisplayProperty(vm, *property, operand);
    return Flow::Continue;
}

Flow actionCloneSprite(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    const double depth = vm.toNumber(activation.pop());
    const std::string name = vm.toString(activation.pop());
    StageObject* source = clipFromValue(activation, activation.pop());
    // The action takes the timeline's depth, which compilers make by
    // adding the offset to the script's.
    if (source && std::isfinite(depth))
        source->duplicate(name, toInt32(depth - ScriptDepthOffset));
    return Flow::Continue;
}

Flow actionRemoveSprite(Activation& activation, ActionRecord&)
{
    if (StageObject* clip = clipFromValue(activation, activation.pop()))
        clip->removeFromStage();
    return Flow::Continue;
}

// The lock-centre and constrain flags are read as numbers, on only when
// they are 1 (true, "1" and an object whose valueOf gives one of them too);
// the constraint is read, bottom first, whether or not a clip is found.
Flow actionStartDrag(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    StageObject* clip = clipFromValue(activation, activation.pop());
    const auto flag = [&] { return vm.toNumber(activation.pop()) == 1; };
    const bool lockCenter = flag();
    std::optional<std::array<double, 4>> bounds;
    if (flag()) {
        const double bottom = vm.toNumber(activation.pop());
        const double right = vm.toNumber(activation.pop());
        const double top = vm.toNumber(activation.pop());
        const double left = vm.toNumber(activation.pop());
        bounds = std::array<double, 4>{left, top, right, bottom};
    }
    if (clip)
        clip->startDrag(lockCenter, bounds);
    return Flow::Continue;
}

Flow actionEndDrag(Activation& a, ActionRecord&)
{
    return onTarget(a, [](StageObject& clip) { clip.stopDrag(); });
}

// Skips `count` records after this one when the frame is not loaded yet.
void skipUnlessLoaded(Activation& activation, ActionRecord& record, std::int32_t frame, std::uint8_t count)
{
    StageObject* clip = currentClip(activation);
    if (!clip || clip->frameLoaded(frame))
        return;
    const std::vector<std::uint8_t>& bytes = activation.block().bytes;
    for (std::uint8_t i = 0; i < count && record.next < bytes.size(); ++i) {
        const std::uint8_t code = bytes[record.next];
        if (code < 0x80) {
            record.next += 1;
        } else if (bytes.size() - record.next >= 3) {
            record.next += 3 + (bytes[record.next + 1] | (bytes[record.next + 2] << 8));
        } else {
            record.next = bytes.size();
        }
    }
    record.next = std::min(record.next, bytes.size());
}

Flow actionWaitForFrame(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::uint16_t frame = reader.readU16();
    skipUnlessLoaded(activation, record, frame, reader.readU8());
    return Flow::Continue;
}

// ifFrameLoaded(frame): the frame is named as a goto names it; a frame
// number is made an index in 32 bits that wrap, as Flash Player's are, and
// a label that is not there asks about the first frame.
Flow actionWaitForFrame2(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::uint8_t count = reader.readU8();
    const Value frame = activation.pop();
    std::int32_t index = 0;
    if (StageObject* clip = currentClip(activation)) {
        const ScriptFrame named = scriptFrame(activation.vm(), frame);
        if (const auto* number = std::get_if<std::int32_t>(&named))
            index = static_cast<std::int32_t>(static_cast<std::uint32_t>(*number) - 1u);
        else if (const auto labelled = clip->frameOfLabel(std::get<std::string>(named)))
            index = *labelled;
    }
    skipUnlessLoaded(activation, record, index, count);
    return Flow::Continue;
}

Flow actionGetUrl(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::string url = activation.vm().textOfActions(reader.readString());
    const std::string target = activation.vm().textOfActions(reader.readString());
    if (const auto level = targetLevel(nullptr, target); level && loadMovieIntoLevel(activation.vm(), *level, url))
        return Flow::Continue;
    requestUrl(activation.vm(), url, target, UrlRequest::Method::None, UrlTargetKind::Window);
    return Flow::Continue;
}

Flow actionGetUrl2(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::uint8_t flags = reader.readU8();
    Vm& vm = activation.vm();
    const Value targetValue = activation.pop();
    const std::string target = vm.toString(targetValue);
    const std::string url = vm.toString(activation.pop());
    const auto method = static_cast<UrlRequest::Method>(std::min(flags & 0x03, 2));
    // The target's toString has run once; a clip goes by itself.
    const Value targetOperand = targetValue.isObject() && targetValue.asObject()->isStageObject() ? targetValue : Value(target);
    if (flags & 0x80) {
        loadVariables(vm, targetFromValue(activation, targetOperand), url, method, activation.target());
        return Flow::Continue;
    }
    if ((flags & 0x40) && loadMovie(vm, targetFromValue(activation, targetOperand), url))
        return Flow::Continue;
    // loadMovieNum, unloadMovieNum: a level by its name, there or not yet.
    if (const auto level = targetLevel(nullptr, target); level && loadMovieIntoLevel(vm, *level, url))
        return Flow::Continue;
    UrlTargetKind kind = UrlTargetKind::Window;
    if (flags & 0x80)
        kind = UrlTargetKind::Variables;
    else if (flags & 0x40)
        kind = UrlTargetKind::Clip;
    // A window opened with GET gets the timeline's variables in its query.
    // FIXME: with POST a browser would be sent them as a form; the host
    // opens windows by address only, so they stay behind.
    const bool sendsQuery = kind == UrlTargetKind::Window && method == UrlRequest::Method::Get && activation.target();
    requestUrl(vm, sendsQuery ? withQuery(url, formOf(vm, activation.target(), DisplayObjects::Left)) : url, target,
               method, kind);
    return Flow::Continue;
}

Flow actionTrace(Activation& activation, ActionRecord&)
{
    const Value value = activation.pop();
    Vm& vm = activation.vm();
    std::string line = value.isUndefined() ? std::string("undefined") : vm.toString(value);
    // The player's output writes a carriage return, alone or before a line
    // feed, as one line break.
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\r') {
            out += line[i];
            continue;
        }
        out += '\n';
        if (i + 1 < line.size() && line[i + 1] == '\n')
            ++i;
    }
    vm.host().trace(out);
    return Flow::Continue;
}

Flow actionGetTime(Activation& activation, ActionRecord&)
{
    activation.push(Value(std::floor(activation.vm().host().elapsedMilliseconds())));
    return Flow::Continue;
}

// call(frame): the actions of a frame of the target, or of the clip a
// "path:frame" names, run at once on that clip and return here; the
// playhead stays. The frame is named as a goto names it. A script whose own
// clip has left the stage ends once the frame it called has run: that is
// where Flash Player finds its clip gone.
Flow actionCall(Activation& activation, ActionRecord&)
{
    const Value frame = activation.pop();
    StageObject* clip = currentClip(activation);
    Value local = frame;
    if (frame.isString())
        if (const std::size_t colon = frame.asString().rfind(':'); colon != std::string::npos) {
            clip = clipFromValue(activation, Value(frame.asString().substr(0, colon)));
            local = Value(frame.asString().substr(colon + 1));
        }
    if (clip) {
        const ScriptFrame named = scriptFrame(activation.vm(), local);
        if (const auto* number = std::get_if<std::int32_t>(&named)) {
            if (*number >= 1)
                clip->callFrame(*number - 1);
        } else if (const auto labelled = clip->frameOfLabel(std::get<std::string>(named))) {
            clip->callFrame(*labelled);
        }
    }
    auto* base = dynamic_cast<StageObject*>(activation.baseClip());
    return base && !base->isOnStage() ? Flow::Return : Flow::Continue;
}

} // namespace

void registerTimelineActions(HandlerTable& table)
{
    setHandler(table, ActionCode::NextFrame, &actionNextFrame);
    setHandler(table, ActionCode::PreviousFrame, &actionPreviousFrame);
    setHandler(table, ActionCode::Play, &actionPlay);
    setHandler(table, ActionCode::Stop, &actionStop);
    setHandler(table, ActionCode::ToggleQuality, &actionIgnored);
    setHandler(table, ActionCode::StopSounds, &actionStopSounds);
    setHandler(table, ActionCode::StrictMode, &actionIgnored);
    setHandler(table, ActionCode::GotoFrame, &actionGotoFrame);
    setHandler(table, ActionCode::GoToLabel, &actionGoToLabel);
    setHandler(table, ActionCode::GotoFrame2, &actionGotoFrame2);
    setHandler(table, ActionCode::SetTarget, &actionSetTarget);
    setHandler(table, ActionCode::SetTarget2, &actionSetTarget2);
    setHandler(table, ActionCode::GetProperty, &actionGetProperty);
    setHandler(table, ActionCode::SetProperty, &actionSetProperty);
    setHandler(table, ActionCode::CloneSprite, &actionCloneSprite);
    setHandler(table, ActionCode::RemoveSprite, &actionRemoveSprite);
    setHandler(table, ActionCode::StartDrag, &actionStartDrag);
    setHandler(table, ActionCode::EndDrag, &actionEndDrag);
    setHandler(table, ActionCode::WaitForFrame, &actionWaitForFrame);
    setHandler(table, ActionCode::WaitForFrame2, &actionWaitForFrame2);
    setHandler(table, ActionCode::GetUrl, &actionGetUrl);
    setHandler(table, ActionCode::GetUrl2, &actionGetUrl2);
    setHandler(table, ActionCode::Trace, &actionTrace);
    setHandler(table, ActionCode::GetTime, &actionGetTime);
    setHandler(table, ActionCode::Call, &actionCall);
}

} // namespace vdn::avm1
