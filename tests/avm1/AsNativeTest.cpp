// The player's table of its own methods by number.
#include "tests/avm1/VmFixture.h"

#include <cmath>

namespace vdn::avm1::test {
namespace {

class AsNative : public VmFixture {
protected:
    Value global(std::string_view name) { return vm().global()->get(vm(), name); }
    Value call(std::string_view name, std::vector<Value> args)
    {
        return vm().call(asFunction(global(name)), Value(), args);
    }
};

TEST_F(AsNative, EntriesByNumberAreTheBuiltInsTheyName)
{
    struct Row {
        const char* name;
        std::vector<Value> args;
        const char* expected;
    };
    const Row rows[] = {
        {"escape", {Value(100), Value(0)}, "escape"},
        {"unescape by strings", {Value("100"), Value("1")}, "unescape"},
        {"minor wraps at 32 bits", {Value(100), Value(4294967296.0 + 1)}, "unescape"},
        {"Date's getTime", {Value(103), Value(16)}, "getTime"},
        {"Math's sin", {Value(200), Value(3)}, "sin"},
        {"Math's pow", {Value(200), Value(17)}, "pow"},
    };
    Object* datePrototype = global("Date").asObject()->get(vm(), "prototype").asObject();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value entry = call("ASnative", row.args);
        const std::string_view name = row.expected;
        const Value original = name == "getTime"                 ? datePrototype->get(vm(), "getTime")
                               : name == "sin" || name == "pow" ? global("Math").asObject()->get(vm(), name)
                                                                 : global(row.expected);
        EXPECT_TRUE(entry.identical(original));
    }
    const Row missing[] = {
        {"one argument", {Value(100)}, ""},
        {"three arguments", {Value(100), Value(0), Value(0)}, ""},
        {"major not a number", {Value("onehundred"), Value(0)}, ""},
        {"minor beyond 16 bits", {Value(100), Value(65536 + 4)}, ""},
        {"unknown major", {Value(9999), Value(0)}, ""},
    };
    for (const Row& row : missing) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(call("ASnative", row.args).isUndefined());
    }
    // Entry 4 is trace, which writes as the action does.
    const Value trace = call("ASnative", {Value(100), Value(4)});
    vm().call(asFunction(trace), Value(), std::vector<Value>{Value()});
    EXPECT_EQ(host.lines, Lines{"undefined"});
}

Value tracedValueOf(Vm& vm, Object* self, std::span<const Value>)
{
    vm.host().trace(vm.toString(self->get(vm, "name")));
    return Value(1);
}

// Math's numbers without a method are still functions: they convert the
// first two arguments, in order, and give NaN.
TEST_F(AsNative, MathNumbersWithoutAMethodConvertTwoArgumentsAndGiveNaN)
{
    for (int version : {5, 6, 8}) {
        SCOPED_TRACE(version);
        makeVm(version);
        auto noisy = [&](const char* name) {
            Object* object = vm().newObject();
            object->set(vm(), "name", Value(name));
            object->set(vm(), "valueOf", Value(vm().newNative(&tracedValueOf)));
            return Value(object);
        };
        for (double minor : {18.0, 50.0, 65535.0}) {
            SCOPED_TRACE(minor);
            const Value entry = call("ASnative", {Value(200), Value(minor)});
            ASSERT_TRUE(asFunction(entry));
            host.lines.clear();
            const Value result =
                vm().call(asFunction(entry), Value(), std::vector<Value>{noisy("a"), noisy("b"), noisy("c")});
            EXPECT_EQ(host.lines, (Lines{"a", "b"}));
            EXPECT_TRUE(std::isnan(result.asNumber()));
        }
        EXPECT_TRUE(call("ASnative", {Value(200), Value(65536)}).isUndefined());
        EXPECT_TRUE(call("ASnative", {Value(200), Value(-1)}).isUndefined());
    }
}

// ASnew answers for the innermost script function: true in one called by
// `new`, through call and from a built-in it runs, false in a function it
// calls plainly and outside any.
TEST_F(AsNative, AsNewTellsWhetherTheRunningFunctionIsAConstructor)
{
    for (int version : {5, 6, 8}) {
        SCOPED_TRACE(version);
        makeVm(version);
        vm().global()->set(vm(), "asNew", call("ASnative", {Value(2), Value(0)}));
        A inner;
        inner.push({0, "asNew"}).op(ActionCode::CallFunction).op(ActionCode::Trace);
        A body;
        body.push({0, "asNew"}).op(ActionCode::CallFunction).op(ActionCode::Trace);
        body.push({A::Null{}, 1, "asNew"}).op(ActionCode::GetVariable).push({"call"}).op(ActionCode::CallMethod);
        body.op(ActionCode::Trace);
        body.push({0, "inner"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
        A script;
        script.defineFunction("inner", {}, inner).defineFunction("f", {}, body);
        script.push({0, "asNew"}).op(ActionCode::CallFunction).op(ActionCode::Trace);
        script.push({0, "f"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
        script.push({0, "f"}).op(ActionCode::NewObject).op(ActionCode::Pop);
        EXPECT_EQ(run(script), (Lines{"false", "false", "false", "false", "true", "true", "false"}));
    }
}

TEST_F(AsNative, SetNativeHangsARunOfEntriesOnAnObject)
{
    Object* target = vm().newObject();
    // Empty names take their numbers; a leading version digit is not part of the name.
    call("ASSetNative", {Value(target), Value(100), Value(",un,,8four"), Value(0)});
    EXPECT_TRUE(target->get(vm(), "un").identical(global("unescape")));
    EXPECT_TRUE(target->get(vm(), "four").isObject());
    EXPECT_FALSE(target->hasOwn(vm(), "8four"));
    EXPECT_TRUE(target->enumerableNames(vm()).empty());
    // A run past the known entries defines nothing.
    call("ASSetNative", {Value(target), Value(100), Value("a,b,c,d,e,f,g"), Value(2)});
    EXPECT_TRUE(target->get(vm(), "a").identical(global("parseInt")));
    EXPECT_FALSE(target->hasOwn(vm(), "d"));
}

// A movie's numbers at the ends of the ranges find no entry rather than
// overflowing on the way: a major beyond int, a run counted past the last
// 32-bit minor.
TEST_F(AsNative, NumbersAtTheEndsOfTheRangesFindNothing)
{
    EXPECT_TRUE(call("ASnative", {Value(1e300), Value(0)}).isUndefined());
    EXPECT_TRUE(call("ASnative", {Value(-1e300), Value(0)}).isUndefined());
    Object* target = vm().newObject();
    call("ASSetNative", {Value(target), Value(200), Value("a,b,c"), Value(2147483647.0)});
    call("ASSetNativeAccessor", {Value(target), Value(200), Value("d,e"), Value(2147483646.0)});
    for (const char* name : {"a", "b", "c", "d", "e"})
        EXPECT_FALSE(target->hasOwn(vm(), name)) << name;
}

// Each name takes two numbers, its getter's and then its setter's; the
// version prefixes are those of ASSetNative.
TEST_F(AsNative, SetNativeAccessorMakesGettersAndSettersOfEntryPairs)
{
    makeVm(7);
    Object* target = vm().newObject();
    const Value made = call("ASSetNativeAccessor",
                            {Value(target), Value(103), Value("year,,1month,8later,10ten,2digit"), Value(0)});
    EXPECT_TRUE(made.isUndefined());
    Property* year = target->findOwn("year", true);
    ASSERT_TRUE(year && year->isAccessor());
    Object* datePrototype = global("Date").asObject()->get(vm(), "prototype").asObject();
    EXPECT_EQ(year->getter, asFunction(datePrototype->get(vm(), "getFullYear")));
    EXPECT_EQ(year->setter, asFunction(datePrototype->get(vm(), "getYear")));
    // The empty name took numbers 2 and 3: month's getter is number 4.
    Property* month = target->findOwn("month", true);
    ASSERT_TRUE(month && month->isAccessor());
    EXPECT_EQ(month->getter, asFunction(datePrototype->get(vm(), "getDay")));
    // Hidden from this SWF 7 movie's reads, listed all the same.
    EXPECT_TRUE(target->findOwn("later", true) && target->get(vm(), "later").isUndefined());
    EXPECT_TRUE(target->findOwn("ten", true) && target->get(vm(), "ten").isUndefined());
    EXPECT_TRUE(target->findOwn("2digit", true));
    EXPECT_EQ(target->enumerableNames(vm()), (std::vector<std::string>{"2digit", "ten", "later", "month", "year"}));
    // Past the table's entries nothing is made.
    call("ASSetNativeAccessor", {Value(target), Value(103), Value("a,b,c,d,e,f,g,h,i,j,k,l"), Value(0)});
    EXPECT_TRUE(target->findOwn("k", true));
    EXPECT_FALSE(target->findOwn("l", true));
}

} // namespace
} // namespace vdn::avm1::test
