#include "engine/avm1/ClipObject.h"

#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/Vm.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/InstanceName.h"
#include "engine/core/Linkage.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/core/EditTextObject.h"

#include <algorithm>
#include <limits>

namespace vdn::avm1 {

namespace {

// Flash Player removes script clips from 0 up to a little below the
// deepest it places them at.
constexpr std::int32_t MaximumRemovableDepth = 2130706416;

// The timeline's depth for a script's; it may fall outside the 32 bits a
// display list keys by.
std::int64_t timelineDepth(std::int32_t scriptDepth)
{
    return std::int64_t{scriptDepth} + ScriptDepthOffset;
}

std::string pathOf(const core::MovieClip& clip)
{
    if (!clip.parent())
        return {};
    const std::string above = pathOf(*clip.parent());
    return above.empty() ? clip.placement().name : above + "." + clip.placement().name;
}

} // namespace

ClipObject::ClipObject(Object* prototype, ScriptObjects& scripts, core::MovieClip* clip)
    : StageObject(prototype, clip->placement().name)
    , m_scripts(scripts)
    , m_clip(clip)
    , m_context(clip->context())
    , m_removalsSeen(m_context.removals())
    , m_level(clip->root().depth())
    , m_path(pathOf(*clip))
{
}

std::size_t ClipObject::footprint() const { return Object::footprint() + (m_clip ? sizeof(core::MovieClip) : 0); }

core::MovieClip* ClipObject::clip()
{
    if (m_clip && m_context.removals() == m_removalsSeen)
        return m_clip;
    m_scripts.checkClips();
    if (m_clip) {
        m_removalsSeen = m_context.removals();
        return m_clip;
    }
    // The same path may lead to a clip placed again since.
    core::MovieClip* found = m_scripts.root() ? m_scripts.root()->context().level(m_level) : nullptr;
    std::string_view rest = m_path;
    while (found && !rest.empty()) {
        const std::size_t dot = rest.find('.');
        found = found->childClip(rest.substr(0, dot));
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    return m_path.empty() ? nullptr : found;
}

void ClipObject::detach()
{
    m_clip = nullptr;
}

bool ClipObject::isOnStage() const
{
    return const_cast<ClipObject*>(this)->clip() != nullptr;
}

Object* ClipObject::answeringObject()
{
    core::MovieClip* clip = this->clip();
    // The object of a clip is the runner's object for it until the clip
    // leaves the stage, when the runner forgets it and detaches it.
    if (clip && clip == m_clip)
        return this;
    return clip ? m_scripts.objectFor(*clip) : nullptr;
}

StageObject* parentSeen(ScriptObjects& scripts, core::DisplayObject& object)
{
    if (core::ButtonObject* button = object.shownBy(); button && button->movie().header.version >= 6)
        return scripts.scriptObject(*button);
    return object.parent() ? scripts.objectFor(*object.parent()) : nullptr;
}

StageObject* childNamed(ScriptObjects& scripts, StageObject* holder, const core::MovieClip::DisplayList& list,
                        std::string_view name, bool caseSensitive)
{
    if (name.empty())
        return nullptr;
    const auto rankOf = [](core::DisplayObject::Kind kind) {
        switch (kind) {
        case core::DisplayObject::Kind::MovieClip:
            return 0;
        case core::DisplayObject::Kind::EditText:
            return 1;
        case core::DisplayObject::Kind::Video:
            return 2;
        case core::DisplayObject::Kind::Button:
            return 3;
        case core::DisplayObject::Kind::Shape:
        case core::DisplayObject::Kind::MorphShape:
            return 4;
        default:
            return 5;
        }
    };
    core::DisplayObject* found = nullptr;
    int foundRank = 5;
    for (const auto& [depth, object] : list) {
        const std::string& own = object->placement().name;
        if (own.size() != name.size() || !(caseSensitive ? own == name : core::sameName(own, name)))
            continue;
        const int rank = rankOf(object->kind());
        if (rank < foundRank) {
            found = object.get();
            foundRank = rank;
            if (rank == 0)
                break;
        }
    }
    if (!found)
        return nullptr;
    return foundRank == 4 ? holder : scripts.scriptObject(*found);
}

StageObject* ClipObject::parentObject()
{
    core::MovieClip* clip = this->clip();
    return clip ? parentSeen(m_scripts, *clip) : nullptr;
}

StageObject* ClipObject::childByName(std::string_view name, bool caseSensitive)
{
    core::MovieClip* clip = this->clip();
    return clip ? childNamed(m_scripts, this, clip->displayList(), name, caseSensitive) : nullptr;
}

namespace {

bool namesLockRoot(Vm& vm, std::string_view name)
{
    return vm.caseSensitive() ? name == "_lockroot" : equalsIgnoringCase(name, "_lockroot");
}

} // namespace

bool ClipObject::locksRoot()
{
    core::MovieClip* clip = this->clip();
    return clip && clip->locksRoot();
}

bool ClipObject::lookupExtra(Vm& vm, std::string_view name, Value& out)
{
    if (StageObject::lookupExtra(vm, name, out))
        return true;
    core::MovieClip* clip = this->clip();
    if (!clip || !namesLockRoot(vm, name))
        return false;
    out = Value(clip->locksRoot());
    return true;
}

bool ClipObject::assignExtra(Vm& vm, std::string_view name, const Value& value)
{
    core::MovieClip* clip = this->clip();
    if (!clip || !namesLockRoot(vm, name))
        return StageObject::assignExtra(vm, name, value);
    clip->setLocksRoot(vm.toBoolean(value));
    return true;
}

void ClipObject::extraNames(Vm&, std::vector<std::string>& names)
{
    core::MovieClip* clip = this->clip();
    if (!clip)
        return;
    const auto& children = clip->displayList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const core::DisplayObject& child = *it->second;
        const auto kind = child.kind();
        const bool scripted = kind == core::DisplayObject::Kind::MovieClip || kind == core::DisplayObject::Kind::EditText
                              || kind == core::DisplayObject::Kind::Video || kind == core::DisplayObject::Kind::Button;
        if (scripted && !child.placement().name.empty())
            names.push_back(child.placement().name);
    }
}

StageObject* ClipObject::rootObject()
{
    core::MovieClip* clip = this->clip();
    return m_scripts.rootObject(clip ? clip : m_scripts.root());
}

StageObject* ClipObject::levelObject(int level) { return m_scripts.levelObject(level); }

core::DisplayObject* ClipObject::displayObject()
{
    return clip();
}

Value ClipObject::timelineProperty(Vm&, DisplayProperty property)
{
    core::MovieClip* clip = this->clip();
    switch (property) {
    case DisplayProperty::CurrentFrame:
        return Value(clip->currentFrame() + 1);
    case DisplayProperty::TotalFrames:
        return Value(clip->totalFrames());
    case DisplayProperty::FramesLoaded:
        return Value(clip->framesLoaded());
    case DisplayProperty::DropTarget:
        return Value(m_scripts.dropTarget(*clip));
    default:
        return {};
    }
}

void ClipObject::gotoFrame(std::int32_t frame, bool andPlay)
{
    core::MovieClip* clip = this->clip();
    if (!clip)
        return;
    clip->gotoFrame(frame);
    if (andPlay)
        clip->play();
    else
        clip->stop();
}

void ClipObject::gotoLabel(std::string_view label, bool andPlay)
{
    if (auto frame = frameOfLabel(label))
        gotoFrame(*frame, andPlay);
}

void ClipObject::play()
{
    if (core::MovieClip* clip = this->clip())
        clip->play();
}

void ClipObject::stop()
{
    if (core::MovieClip* clip = this->clip())
        clip->stop();
}

void ClipObject::nextFrame()
{
    if (core::MovieClip* clip = this->clip())
        gotoFrame(clip->currentFrame() + 1, false);
}

void ClipObject::previousFrame()
{
    if (core::MovieClip* clip = this->clip())
        gotoFrame(clip->currentFrame() - 1, false);
}

std::int32_t ClipObject::framesLoaded()
{
    core::MovieClip* clip = this->clip();
    return clip ? clip->framesLoaded() : 0;
}

bool ClipObject::frameLoaded(std::int32_t frame)
{
    core::MovieClip* clip = this->clip();
    return clip && clip->frameLoaded(frame);
}

std::optional<std::int32_t> ClipObject::frameOfLabel(std::string_view label)
{
    core::MovieClip* clip = this->clip();
    return clip ? clip->frameOfLabel(label) : std::nullopt;
}

void ClipObject::callFrame(std::int32_t frame)
{
    if (core::MovieClip* clip = this->clip())
        m_scripts.runFrameActions(*clip, frame);
}

std::int32_t ClipObject::depth()
{
    core::MovieClip* clip = this->clip();
    return clip ? static_cast<std::int32_t>(clip->depth()) - ScriptDepthOffset : 0;
}

StageObject* ClipObject::attachClip(std::optional<std::string_view> exportName, std::string_view name,
                                    std::int32_t depth)
{
    core::MovieClip* clip = this->clip();
    if (!clip)
        return nullptr;
    std::optional<std::uint16_t> spriteId;
    if (exportName) {
        spriteId = core::linkedCharacterId(clip->movie(), *exportName);
        if (!spriteId)
            return nullptr;
    }
    core::Placement placement;
    placement.name = std::string(name);
    return place(*clip, spriteId, timelineDepth(depth), std::move(placement));
}

StageObject* ClipObject::duplicate(std::string_view newName, std::int32_t depth)
{
    core::MovieClip* clip = this->clip();
    if (!clip || !clip->parent())
        return nullptr;
    core::Placement placement = clip->placement();
    placement.name = std::string(newName);
    std::optional<std::uint16_t> spriteId;
    if (placement.characterId != 0)
        spriteId = placement.characterId;
    return place(*clip->parent(), spriteId, timelineDepth(depth), std::move(placement), clip->clipActions(), clip->drawing());
}

StageObject* ClipObject::place(core::MovieClip& parent, std::optional<std::uint16_t> spriteId, std::int64_t depth,
                               core::Placement placement, const swf::ClipActions* clipActions,
                               const core::Drawing* drawing)
{
    if (depth < 0 || depth > MaximumPlacingDepth)
        return nullptr;
    core::MovieClip* placed =
        parent.placeClipByScript(spriteId, static_cast<std::int32_t>(depth), std::move(placement), clipActions, drawing);
    return placed ? m_scripts.objectFor(*placed) : nullptr;
}

void ClipObject::removeFromStage()
{
    core::MovieClip* clip = this->clip();
    if (!clip || !clip->parent())
        return;
    // Timeline depths lie below 16384; the deepest ones are kept apart for
    // the player's own use and cannot be removed by a script either.
    if (clip->depth() < ScriptDepthOffset || clip->depth() >= MaximumRemovableDepth)
        return;
    clip->parent()->removeByScript(clip->depth());
}

void ClipObject::swapDepths(std::int32_t depth)
{
    core::MovieClip* clip = this->clip();
    const std::int64_t target = timelineDepth(depth);
    if (!clip || !clip->parent() || target < 0 || target > std::numeric_limits<std::int32_t>::max())
        return;
    clip->parent()->swapByScript(clip->depth(), static_cast<std::int32_t>(target));
}

std::int32_t ClipObject::nextHighestDepth()
{
    core::MovieClip* clip = this->clip();
    const std::optional<std::int32_t> highest = clip ? clip->highestDepth() : std::nullopt;
    if (!highest || *highest < ScriptDepthOffset)
        return 0;
    return *highest - ScriptDepthOffset + 1;
}

StageObject* ClipObject::instanceAtDepth(std::int32_t depth)
{
    core::MovieClip* clip = this->clip();
    const std::int64_t target = timelineDepth(depth);
    if (!clip || target < 0 || target > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    core::DisplayObject* object = clip->objectAt(static_cast<std::int32_t>(target));
    // A shape has no script object; Flash Player gives its parent for it.
    if (object && object->kind() != core::DisplayObject::Kind::MovieClip &&
        object->kind() != core::DisplayObject::Kind::EditText && object->kind() != core::DisplayObject::Kind::Video)
        return this;
    return object ? m_scripts.scriptObject(*object) : nullptr;
}

void ClipObject::startDrag(bool lockCenter, std::optional<std::array<double, 4>> bounds)
{
    if (core::MovieClip* clip = this->clip())
        m_scripts.startDrag(*clip, lockCenter, bounds);
}

void ClipObject::stopDrag()
{
    m_scripts.stopDrag();
}

} // namespace vdn::avm1
