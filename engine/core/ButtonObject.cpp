#include "engine/core/ButtonObject.h"

#include "engine/core/EditTextObject.h"
#include "engine/core/MovieContext.h"
#include "engine/core/ShapeObject.h"
#include "engine/core/TextObjects.h"

#include <algorithm>

namespace vdn::core {

namespace {

// How many clips hold this one, itself included.
int nestingOf(const MovieClip* clip)
{
    int levels = 0;
    for (; clip; clip = clip->parent())
        ++levels;
    return levels;
}

Placement placementOf(const swf::Button& button, const swf::ButtonRecord& record)
{
    Placement placement;
    placement.characterId = record.characterId;
    placement.matrix = record.matrix;
    // DefineButtonCxform recolours every character of a DefineButton,
    // whose records carry no colour transform of their own.
    placement.colorTransform = button.colorTransform.value_or(record.colorTransform);
    placement.blendMode = record.blendMode;
    return placement;
}

} // namespace

ButtonObject::ButtonObject(MovieContext& context, const swf::Button& button, const swf::MovieDefinition& movie,
                           std::int32_t depth, Placement placement, MovieClip* parent, Origin origin)
    : DisplayObject(Kind::Button, depth, std::move(placement), parent, origin)
    , m_context(context)
    , m_button(button)
    , m_movie(movie)
{
    for (const swf::ButtonRecord& record : m_button.records)
        if (record.states & swf::ButtonState::Up)
            place(record);
}

ButtonObject::~ButtonObject() { m_children.clear(); }

void ButtonObject::setState(State state)
{
    if (state == m_state)
        return;
    m_context.sounds().buttonStateChanged(parent(), m_button, static_cast<std::uint8_t>(m_state),
                                          static_cast<std::uint8_t>(state), &m_movie);
    m_state = state;
    const auto bit = static_cast<std::uint8_t>(state);
    for (auto it = m_children.begin(); it != m_children.end();) {
        const bool stays = std::any_of(m_button.records.begin(), m_button.records.end(), [&](const auto& record) {
            return (record.states & bit) && record.depth == it->first
                   && record.characterId == it->second->placement().characterId;
        });
        if (stays) {
            ++it;
            continue;
        }
        m_context.retire(std::move(it->second));
        it = m_children.erase(it);
    }
    for (const swf::ButtonRecord& record : m_button.records)
        if ((record.states & bit) && !m_children.contains(record.depth))
            place(record);
    markContentChanged();
    m_context.markChanged();
}

void ButtonObject::place(const swf::ButtonRecord& record)
{
    const swf::ResolvedCharacter resolved = m_movie.resolve(record.characterId);
    const swf::Character* character = resolved.character;
    if (!character)
        return;
    Placement placement = placementOf(m_button, record);
    if (const auto* shape = std::get_if<swf::Shape>(character)) {
        m_children.emplace(record.depth, std::make_unique<ShapeObject>(*shape, record.depth, placement, parent()))
            .first->second->setShownBy(this);
    } else if (const auto* morph = std::get_if<swf::MorphShape>(character)) {
        m_children.emplace(record.depth, std::make_unique<MorphShapeObject>(*morph, record.depth, placement, parent()))
            .first->second->setShownBy(this);
    } else if (const auto* sprite = std::get_if<swf::Sprite>(character)) {
        // A sprite may show a button that shows the sprite again.
        if (nestingOf(parent()) >= maximumClipNesting) {
            m_context.reportOnce("clips in buttons nest too deep; the deeper ones are left out");
            return;
        }
        if (!m_context.roomForClip())
            return;
        placement.name = m_context.nextInstanceName();
        placement.scale9Grid = scalingGridOf(*resolved.movie, sprite->id);
        auto clip = std::make_unique<MovieClip>(m_context, sprite->frames, sprite->frameCount, sprite->end, record.depth,
                                                std::move(placement), parent());
        MovieClip& placed = *clip;
        placed.setShownBy(this);
        placed.takeCharactersFrom(*resolved.movie);
        m_children.emplace(record.depth, std::move(clip));
        m_context.clipPlaced(placed);
        placed.enterFirstFrame();
    } else if (auto text = makeTextObject(m_context, *character, record.depth, placement, parent())) {
        // A field in a state belongs, like the state's clips, to the clip
        // that holds the button: its variable is found from there.
        DisplayObject* placed = text.get();
        placed->setShownBy(this);
        m_children.emplace(record.depth, std::move(text));
        if (placed->kind() == Kind::EditText)
            m_context.fieldPlaced(static_cast<EditTextObject&>(*placed));
    } else {
        m_context.reportOnce("a button shows shapes, clips and text; other characters in its states are left out");
        return;
    }
    markContentChanged();
    m_context.markChanged();
}

} // namespace vdn::core
