// ContextMenu and ContextMenuItem: the menu the player shows on a right
// click, as a movie may trim it and add its own items (MovieClip.menu,
// Button.menu, TextField.menu hold one). The properties are plain ones, in
// the order Flash Player makes them, so for..in visits them as it does.
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

#include <array>

namespace vdn::avm1 {

namespace {

// The player's own entries, in the order they are made.
constexpr std::array<std::string_view, 8> BuiltInItems{"print", "forward_back", "rewind", "loop",
                                                       "play",  "quality",      "zoom",   "save"};

Object* makeLike(Vm& vm, Object* original) { return vm.heap().make<Object>(original->prototype()); }

void initMenu(Vm& vm, Object* menu, const Value& onSelect)
{
    menu->set(vm, "onSelect", onSelect);
    Object* builtIn = vm.newObject();
    for (std::string_view item : BuiltInItems)
        builtIn->set(vm, item, Value(true));
    menu->set(vm, "builtInItems", Value(builtIn));
    menu->set(vm, "customItems", Value(vm.newArray()));
}

Value menuConstruct(Vm& vm, Object* self, std::span<const Value> args)
{
    if (self)
        initMenu(vm, self, argument(args, 0));
    return Value(self);
}

Value hideBuiltInItems(Vm& vm, Object* self, std::span<const Value>)
{
    Object* builtIn = self ? self->get(vm, "builtInItems").objectOrNull() : nullptr;
    if (builtIn)
        for (std::string_view item : BuiltInItems)
            builtIn->set(vm, item, Value(false));
    return {};
}

// A new menu with the same handler, the same choice of the player's items
// and copies of the custom items.
Value menuCopy(Vm& vm, Object* self, std::span<const Value>)
{
    if (!self)
        return {};
    Object* copy = makeLike(vm, self);
    initMenu(vm, copy, self->get(vm, "onSelect"));
    Object* builtIn = self->get(vm, "builtInItems").objectOrNull();
    Object* copiedBuiltIn = copy->get(vm, "builtInItems").objectOrNull();
    if (builtIn && copiedBuiltIn)
        for (std::string_view item : BuiltInItems)
            copiedBuiltIn->set(vm, item, builtIn->get(vm, item));
    auto* items = dynamic_cast<ArrayObject*>(self->get(vm, "customItems").objectOrNull());
    auto* copiedItems = dynamic_cast<ArrayObject*>(copy->get(vm, "customItems").objectOrNull());
    if (items && copiedItems) {
        const std::int32_t count = std::min(items->length(), ArrayObject::MaximumElements);
        for (std::int32_t i = 0; i < count; ++i)
            copiedItems->push(vm.callMethod(items->element(i), "copy", {}));
    }
    return Value(copy);
}

void initItem(Vm& vm, Object* item, std::span<const Value> args)
{
    item->set(vm, "caption", argument(args, 0));
    item->set(vm, "onSelect", argument(args, 1));
    const auto flag = [&](std::size_t index, bool byDefault) {
        return argument(args, index).isUndefined() ? Value(byDefault) : Value(vm.toBoolean(args[index]));
    };
    item->set(vm, "separatorBefore", flag(2, false));
    item->set(vm, "enabled", flag(3, true));
    item->set(vm, "visible", flag(4, true));
}

Value itemConstruct(Vm& vm, Object* self, std::span<const Value> args)
{
    if (self)
        initItem(vm, self, args);
    return Value(self);
}

Value itemCopy(Vm& vm, Object* self, std::span<const Value>)
{
    if (!self)
        return {};
    Object* copy = makeLike(vm, self);
    const std::array<Value, 5> fields{self->get(vm, "caption"), self->get(vm, "onSelect"),
                                      self->get(vm, "separatorBefore"), self->get(vm, "enabled"),
                                      self->get(vm, "visible")};
    initItem(vm, copy, fields);
    return Value(copy);
}

} // namespace

void installContextMenuClasses(Vm& vm)
{
    Object* menu = vm.newObject();
    vm.defineClass("ContextMenu", menu, &menuConstruct);
    vm.defineMethod(menu, "copy", &menuCopy);
    vm.defineMethod(menu, "hideBuiltInItems", &hideBuiltInItems);

    Object* item = vm.newObject();
    vm.defineClass("ContextMenuItem", item, &itemConstruct);
    vm.defineMethod(item, "copy", &itemCopy);
}

} // namespace vdn::avm1
