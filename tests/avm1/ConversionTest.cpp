// The implicit conversions and comparisons, which change with the SWF
// version of the running code.
#include "tests/avm1/VmFixture.h"

#include <cmath>

namespace vdn::avm1::test {
namespace {

class Conversion : public VmFixture {};

TEST_F(Conversion, UndefinedAndNullFollowTheVersion)
{
    struct Row {
        int version;
        const char* undefinedText;
        double undefinedNumber;
    };
    for (const Row& row : {Row{5, "", 0}, Row{6, "", 0}, Row{7, "undefined", NAN}, Row{8, "undefined", NAN}}) {
        SCOPED_TRACE(row.version);
        makeVm(row.version);
        EXPECT_EQ(vm().toString(Value()), row.undefinedText);
        const double number = vm().toNumber(Value());
        EXPECT_TRUE(std::isnan(row.undefinedNumber) ? std::isnan(number) : number == row.undefinedNumber);
        EXPECT_EQ(vm().toString(Value::null()), "null");
    }
}

TEST_F(Conversion, StringsBecomeBooleansByVersion)
{
    struct Row {
        const char* text;
        bool before7;
        bool from7;
    };
    const Row rows[] = {{"true", false, true}, {"0", false, true}, {"1", true, true}, {"", false, false},
                        {"0x10", true, true}, {"abc", false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        makeVm(6);
        EXPECT_EQ(vm().toBoolean(Value(row.text)), row.before7);
        makeVm(7);
        EXPECT_EQ(vm().toBoolean(Value(row.text)), row.from7);
    }
}

TEST_F(Conversion, ObjectsConvertThroughValueOfAndToString)
{
    makeVm(8);
    Object* object = vm().newObject();
    EXPECT_EQ(vm().toString(Value(object)), "[object Object]");
    EXPECT_TRUE(std::isnan(vm().toNumber(Value(object))));
    ArrayObject* array = vm().newArray({Value(1), Value("a"), Value()});
    EXPECT_EQ(vm().toString(Value(array)), "1,a,undefined");
    Object* wrapper = vm().toObject(Value(5));
    EXPECT_EQ(vm().toNumber(Value(wrapper)), 5);
    FunctionObject* function = vm().newNative([](Vm&, Object*, std::span<const Value>) { return Value(); });
    EXPECT_EQ(vm().toString(Value(function)), "[type Function]");
}

TEST_F(Conversion, LooseEqualityFollowsTheAbstractRules)
{
    makeVm(8);
    Object* object = vm().newObject();
    Object* wrapped = vm().toObject(Value(3));
    struct Row {
        const char* name;
        Value left, right;
        bool equal;
    };
    const Row rows[] = {
        {"undefined == null", Value(), Value::null(), true},
        {"null == 0", Value::null(), Value(0), false},
        {"undefined == 0", Value(), Value(0), false},
        {"1 == '1'", Value(1), Value("1"), true},
        {"'0x10' == 16", Value("0x10"), Value(16), true},
        {"true == 1", Value(true), Value(1), true},
        {"true == '1'", Value(true), Value("1"), true},
        {"NaN == NaN", Value(NAN), Value(NAN), true},
        {"'a' == 'a'", Value("a"), Value("a"), true},
        {"object == itself", Value(object), Value(object), true},
        {"object == another", Value(object), Value(vm().newObject()), false},
        {"new Number(3) == 3", Value(wrapped), Value(3), true},
        {"object == '[object Object]'", Value(object), Value("[object Object]"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vm().looselyEquals(row.left, row.right), row.equal);
        EXPECT_EQ(vm().looselyEquals(row.right, row.left), row.equal);
    }
}

TEST_F(Conversion, LessThanComparesStringsAsTextAndGivesUndefinedForNaN)
{
    makeVm(8);
    EXPECT_TRUE(vm().lessThan(Value("a"), Value("b")).asBoolean());
    EXPECT_TRUE(vm().lessThan(Value("10"), Value("9")).asBoolean());
    EXPECT_FALSE(vm().lessThan(Value(10), Value("9")).asBoolean());
    EXPECT_TRUE(vm().lessThan(Value(NAN), Value(1)).isUndefined());
    EXPECT_TRUE(vm().lessThan(Value("x"), Value(1)).isUndefined());
}

TEST_F(Conversion, TypeOfNamesEachKind)
{
    makeVm(8);
    EXPECT_EQ(vm().typeOf(Value()), "undefined");
    EXPECT_EQ(vm().typeOf(Value::null()), "null");
    EXPECT_EQ(vm().typeOf(Value(1)), "number");
    EXPECT_EQ(vm().typeOf(Value("")), "string");
    EXPECT_EQ(vm().typeOf(Value(false)), "boolean");
    EXPECT_EQ(vm().typeOf(Value(vm().newObject())), "object");
    EXPECT_EQ(vm().typeOf(vm().global()->get(vm(), "parseInt")), "function");
}

} // namespace
} // namespace vdn::avm1::test
