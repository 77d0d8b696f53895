// Properties: flags, getters and setters, watchers, __resolve, and the
// collector that frees what scripts dropped.
#include "tests/avm1/VmFixture.h"

namespace vdn::avm1::test {
namespace {

class ObjectModel : public VmFixture {
protected:
    Value callGlobal(std::string_view name, std::vector<Value> args)
    {
        return vm().call(asFunction(vm().global()->get(vm(), name)), Value(), args);
    }
};

TEST_F(ObjectModel, SetPropFlagsMakesPropertiesReadOnlyHiddenOrPermanent)
{
    Object* object = vm().newObject();
    for (const char* name : {"locked", "hidden", "kept"})
        object->set(vm(), name, Value(1));
    callGlobal("ASSetPropFlags", {Value(object), Value("locked"), Value(PropertyFlag::ReadOnly), Value(0)});
    callGlobal("ASSetPropFlags", {Value(object), Value("hidden,kept"), Value(PropertyFlag::DontEnum), Value(0)});
    callGlobal("ASSetPropFlags", {Value(object), Value("kept"), Value(PropertyFlag::DontDelete), Value(0)});
    object->set(vm(), "locked", Value(2));
    EXPECT_EQ(vm().toNumber(object->get(vm(), "locked")), 1);
    EXPECT_EQ(object->enumerableNames(vm()), (std::vector<std::string>{"locked"}));
    EXPECT_FALSE(object->remove(vm(), "kept"));
    EXPECT_TRUE(object->remove(vm(), "hidden"));
    // Clearing the bit again (null names every property) makes it writable.
    callGlobal("ASSetPropFlags", {Value(object), Value::null(), Value(0), Value(PropertyFlag::ReadOnly)});
    object->set(vm(), "locked", Value(3));
    EXPECT_EQ(vm().toNumber(object->get(vm(), "locked")), 3);
}

TEST_F(ObjectModel, VersionFlagsHidePropertiesFromOlderMovies)
{
    makeVm(5);
    EXPECT_TRUE(vm().prototypes().object->get(vm(), "hasOwnProperty").isUndefined());
    makeVm(6);
    EXPECT_FALSE(vm().prototypes().object->get(vm(), "hasOwnProperty").isUndefined());
}

Value getterTwice(Vm& vm, Object* self, std::span<const Value>)
{
    return Value(vm.toNumber(self->get(vm, "_value")) * 2);
}

Value setterStores(Vm& vm, Object* self, std::span<const Value> args)
{
    self->set(vm, "_value", argument(args, 0));
    return {};
}

TEST_F(ObjectModel, AddPropertyRoutesReadsAndWritesThroughTheChain)
{
    Object* prototype = vm().newObject();
    vm().callMethod(Value(prototype), "addProperty",
                    std::vector<Value>{Value("twice"), Value(vm().newNative(&getterTwice)),
                                       Value(vm().newNative(&setterStores))});
    Object* instance = vm().heap().make<Object>(prototype);
    instance->set(vm(), "twice", Value(21));
    EXPECT_EQ(vm().toNumber(instance->get(vm(), "twice")), 42);
    EXPECT_FALSE(instance->findOwn("twice", true));
    EXPECT_EQ(vm().toNumber(instance->get(vm(), "_value")), 21);
}

Value watcherDoubles(Vm& vm, Object*, std::span<const Value> args)
{
    return Value(vm.toNumber(argument(args, 2)) * vm.toNumber(argument(args, 3)));
}

TEST_F(ObjectModel, WatchersSeeAndReplaceNewValues)
{
    Object* object = vm().newObject();
    vm().callMethod(Value(object), "watch",
                    std::vector<Value>{Value("x"), Value(vm().newNative(&watcherDoubles)), Value(10)});
    object->set(vm(), "x", Value(4));
    EXPECT_EQ(vm().toNumber(object->get(vm(), "x")), 40);
    vm().callMethod(Value(object), "unwatch", std::vector<Value>{Value("x")});
    object->set(vm(), "x", Value(4));
    EXPECT_EQ(vm().toNumber(object->get(vm(), "x")), 4);
}

Value resolveByName(Vm&, Object*, std::span<const Value> args)
{
    return Value("resolved " + argument(args, 0).asString());
}

TEST_F(ObjectModel, ResolveAnswersForMissingProperties)
{
    Object* object = vm().newObject();
    object->set(vm(), "__resolve", Value(vm().newNative(&resolveByName)));
    object->set(vm(), "present", Value(1));
    EXPECT_EQ(vm().toString(object->get(vm(), "missing")), "resolved missing");
    EXPECT_EQ(vm().toString(object->get(vm(), "present")), "1");
}

TEST_F(ObjectModel, CollectorFreesUnreachableObjectsOnly)
{
    vm().collectGarbage();
    const std::size_t baseline = vm().heap().cellCount();
    Object* kept = vm().newObject();
    vm().global()->set(vm(), "kept", Value(kept));
    Object* cycle = vm().newObject();
    Object* partner = vm().newObject();
    cycle->set(vm(), "other", Value(partner));
    partner->set(vm(), "other", Value(cycle));
    vm().collectGarbage();
    EXPECT_EQ(vm().heap().cellCount(), baseline + 1);
    EXPECT_EQ(vm().global()->get(vm(), "kept").asObject(), kept);
}

} // namespace
} // namespace vdn::avm1::test
