#include "engine/avm1/TextFields.h"

#include "engine/avm1/Activation.h"
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/LeafStageObject.h"
#include "engine/avm1/Scope.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/TextFieldObject.h"
#include "engine/avm1/UrlPolicy.h"
#include "engine/avm1/Variables.h"
#include "engine/avm1/Vm.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <unordered_set>
#include <vector>

namespace vdn::avm1 {

namespace {

// The fields of a display list, those in the current states of its
// buttons included.
void collectFields(const core::MovieClip::DisplayList& list, std::vector<core::EditTextObject*>& fields)
{
    for (const auto& [depth, object] : list) {
        if (object->kind() == core::DisplayObject::Kind::EditText)
            fields.push_back(static_cast<core::EditTextObject*>(object.get()));
        else if (object->kind() == core::DisplayObject::Kind::MovieClip)
            collectFields(static_cast<const core::MovieClip&>(*object).displayList(), fields);
        else if (object->kind() == core::DisplayObject::Kind::Button)
            collectFields(static_cast<const core::ButtonObject&>(*object).displayList(), fields);
    }
}

// A variable path as the field names it, read or written from the clip the
// field is in, as the timeline's own GetVariable and SetVariable would.
struct BindingScope {
    BindingScope(Vm& vm, ClipObject* clip)
        : block(emptyBlock(vm))
        , activation(vm, block, nullptr, vm.heap().make<Scope>(Scope::Kind::Target, clip, vm.globalScope()),
                     Value(clip), clip, 0)
    {
    }
    static ActionBlockPtr emptyBlock(Vm& vm)
    {
        auto block = std::make_shared<ActionBlock>();
        block->swfVersion = vm.movieSwfVersion();
        return block;
    }
    ActionBlockPtr block;
    Activation activation;
};

// The field shows its variable's value; a variable that does not exist
// yet takes the field's text.
Value showVariable(Vm& vm, Object*, std::span<const Value> args)
{
    auto* object = dynamic_cast<TextFieldObject*>(argument(args, 0).objectOrNull());
    core::EditTextObject* field = object ? object->field() : nullptr;
    if (!field || !field->parent())
        return {};
    BindingScope scope(vm, object->scripts().objectFor(*field->parent()));
    const Value value = getVariable(scope.activation, field->options().variable);
    if (value.isUndefined()) {
        setVariable(scope.activation, field->options().variable, Value(field->text()));
        return {};
    }
    const std::string shown = vm.toString(value);
    if (field->options().html ? shown != field->htmlText() : shown != field->text())
        field->setHtmlText(shown);
    return {};
}

Value storeVariable(Vm& vm, Object*, std::span<const Value> args)
{
    auto* object = dynamic_cast<TextFieldObject*>(argument(args, 0).objectOrNull());
    core::EditTextObject* field = object ? object->field() : nullptr;
    if (!field || !field->parent())
        return {};
    BindingScope scope(vm, object->scripts().objectFor(*field->parent()));
    setVariable(scope.activation, field->options().variable, Value(field->text()));
    return {};
}

// An asfunction: link's function, by its name or path read as a variable
// from the clip the field is in, is called as a method of the object it
// was found on (the clip, a clip on its path, or _global where the scope
// chain ends), with the text after the first comma as its one argument.
Value callLinkFunction(Vm& vm, Object*, std::span<const Value> args)
{
    auto* object = dynamic_cast<TextFieldObject*>(argument(args, 0).objectOrNull());
    core::EditTextObject* field = object ? object->field() : nullptr;
    if (!field || !field->parent())
        return {};
    BindingScope scope(vm, object->scripts().objectFor(*field->parent()));
    const std::string name = vm.toString(argument(args, 1));
    const Name interned = Name::intern(name);
    Object* holder = nullptr;
    const Value found = getVariable(scope.activation, interned, &holder);
    auto* function = dynamic_cast<FunctionObject*>(found.objectOrNull());
    if (!function)
        return {};
    if (!interned.isPath())
        for (Scope* at = scope.activation.scope(); at && !holder; at = at->parent())
            if (at->object() && at->object()->has(vm, interned))
                holder = at->object();
    vm.call(function, holder ? Value(holder) : Value(), args.subspan(std::min<std::size_t>(args.size(), 2)));
    return {};
}

} // namespace

TextFieldObject* TextFields::objectFor(core::EditTextObject& field)
{
    m_scripts.checkClips();
    auto& object = m_objects[&field];
    if (!object) {
        Vm& vm = *m_scripts.vm();
        const int version = field.parent() ? field.parent()->movie().header.version : vm.swfVersion();
        object = vm.heap().make<TextFieldObject>(vm.displayPrototype(version, "TextField"), m_scripts, &field);
        // A field is its own first listener (onChanged, onScroller, focus).
        vm.makeBroadcaster(object);
        if (auto* listeners = dynamic_cast<ArrayObject*>(object->get(vm, "_listeners").objectOrNull()))
            listeners->push(Value(object));
    }
    return object;
}

void TextFields::check()
{
    std::vector<core::EditTextObject*> fields = liveFields();
    const std::unordered_set<const core::EditTextObject*> live(fields.begin(), fields.end());
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (live.count(it->first)) {
            ++it;
        } else {
            it->second->detach();
            it = m_objects.erase(it);
        }
    }
    if (m_focus && !live.count(m_focus))
        m_focus = nullptr;
}

std::vector<core::EditTextObject*> TextFields::liveFields() const
{
    std::vector<core::EditTextObject*> fields;
    if (core::MovieClip* root = m_scripts.root())
        for (const auto& [number, level] : root->context().levels())
            collectFields(level->displayList(), fields);
    return fields;
}

void TextFields::markRoots(Tracer& tracer) const
{
    tracer.mark(m_binder);
    for (const auto& [field, object] : m_objects)
        tracer.mark(object);
}

void TextFields::updateBindings(Vm& vm)
{
    for (core::EditTextObject* field : liveFields())
        bind(vm, *field);
}

void TextFields::bind(Vm& vm, core::EditTextObject& field)
{
    if (field.options().variable.empty() || !field.parent())
        return;
    const Value object(objectFor(field));
    vm.runHandler(binder(vm), "show", std::span(&object, 1));
}

void TextFields::writeBinding(Vm& vm, core::EditTextObject& field)
{
    if (field.options().variable.empty() || !field.parent())
        return;
    const Value object(objectFor(field));
    vm.runHandler(binder(vm), "store", std::span(&object, 1));
}

Object* TextFields::binder(Vm& vm)
{
    if (!m_binder) {
        m_binder = vm.newObject();
        vm.defineMethod(m_binder, "show", &showVariable);
        vm.defineMethod(m_binder, "store", &storeVariable);
        vm.defineMethod(m_binder, "call", &callLinkFunction);
    }
    return m_binder;
}

core::EditTextObject* TextFields::focus()
{
    m_scripts.checkClips();
    return m_focus;
}

void TextFields::setFocus(core::EditTextObject* field)
{
    core::EditTextObject* old = focus();
    if (old == field)
        return;
    if (old) {
        old->setFocused(false);
        old->setSelection(0, 0);
        // The field keeps what was being composed in it as typed.
        if (m_composition && m_composition->field == old) {
            m_composition.reset();
            if (Vm* vm = m_scripts.vm())
                changedByUser(*vm, *old);
        }
    }
    m_focus = field;
    if (field)
        field->setFocused(true);
}

void TextFields::changedByUser(Vm& vm, core::EditTextObject& field)
{
    writeBinding(vm, field);
    TextFieldObject* object = objectFor(field);
    const std::array<Value, 2> args{Value("onChanged"), Value(object)};
    vm.runHandler(object, "broadcastMessage", args);
}

void TextFields::followLink(Vm& vm, core::EditTextObject& field, std::size_t index)
{
    if (index >= field.length() || !field.parent())
        return;
    const core::TextFormat format = field.textFormat(index, index + 1);
    const std::string url = format.url.value_or("");
    if (url.empty())
        return;
    constexpr std::string_view scriptScheme = "asfunction:";
    if (url.size() >= scriptScheme.size() && equalsIgnoringCase(std::string_view(url).substr(0, scriptScheme.size()), scriptScheme)) {
        const std::string rest = url.substr(scriptScheme.size());
        const std::size_t comma = rest.find(',');
        std::vector<Value> args{Value(objectFor(field)), Value(rest.substr(0, comma))};
        if (comma != std::string::npos)
            args.emplace_back(rest.substr(comma + 1));
        vm.runHandler(binder(vm), "call", args);
        return;
    }
    requestUrl(vm, url, format.target.value_or(""), UrlRequest::Method::None, UrlTargetKind::Window);
}

bool TextFields::keyDown(Vm& vm, int keyCode, bool shift)
{
    core::EditTextObject* field = focus();
    if (!field || !field->acceptsInput())
        return false;
    using Key = core::EditTextObject::EditKey;
    std::optional<Key> key;
    switch (keyCode) {
    case 8: key = Key::Backspace; break;
    case 46: key = Key::Delete; break;
    case 37: key = Key::Left; break;
    case 38: key = Key::Up; break;
    case 39: key = Key::Right; break;
    case 40: key = Key::Down; break;
    case 36: key = Key::Home; break;
    case 35: key = Key::End; break;
    case 13: key = Key::Enter; break;
    default: break;
    }
    if (!key)
        return false;
    if (field->editKey(*key, shift))
        changedByUser(vm, *field);
    return true;
}

bool TextFields::typeText(Vm& vm, std::u16string_view text)
{
    core::EditTextObject* field = focus();
    if (!field || !field->acceptsInput())
        return false;
    // What the input method finishes stands in place of its composition.
    if (m_composition && m_composition->field == field)
        field->setSelection(m_composition->begin, m_composition->begin + m_composition->length);
    m_composition.reset();
    if (field->typeText(text))
        changedByUser(vm, *field);
    return true;
}

void TextFields::compose(std::u16string_view text, std::optional<std::pair<std::size_t, std::size_t>> cursor)
{
    core::EditTextObject* field = focus();
    if (!field || !field->acceptsInput() || (m_composition && m_composition->field != field))
        m_composition.reset();
    if (!field || !field->acceptsInput() || (!m_composition && text.empty()))
        return;
    if (m_composition)
        field->setSelection(m_composition->begin, m_composition->begin + m_composition->length);
    const std::size_t begin = field->selectionBegin();
    field->typeText(text);
    const std::size_t length = field->caret() - begin;
    m_composition.reset();
    if (length == 0)
        return;
    m_composition = Composition{field, begin, length};
    if (cursor)
        field->setSelection(begin + std::min(cursor->first, length), begin + std::min(cursor->second, length));
}

void TextFields::editCommand(Vm& vm, std::string_view command)
{
    core::EditTextObject* field = focus();
    if (!field)
        return;
    using Key = core::EditTextObject::EditKey;
    const std::size_t begin = field->selectionBegin();
    const std::size_t end = field->selectionEnd();
    const bool copies = !field->options().password && begin < end;
    if (command == "SelectAll") {
        field->setSelection(0, field->length());
    } else if (command == "Copy" || command == "Cut") {
        if (copies)
            m_clipboard = field->styledText().text().substr(begin, end - begin);
        if (command == "Cut" && copies && field->acceptsInput() && field->typeText(u""))
            changedByUser(vm, *field);
    } else if (command == "Paste") {
        // An empty clipboard pastes nothing, and leaves the selection.
        if (!m_clipboard.empty())
            typeText(vm, m_clipboard);
    } else if (command == "Enter" || command == "MoveLeft" || command == "MoveRight") {
        const Key key = command == "Enter" ? Key::Enter : command == "MoveLeft" ? Key::Left : Key::Right;
        if (field->editKey(key))
            changedByUser(vm, *field);
    }
}

} // namespace vdn::avm1
