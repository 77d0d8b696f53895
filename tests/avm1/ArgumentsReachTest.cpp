// Which DefineFunction bodies may name `arguments`, and that calls of those
// that may still see it however the name is made.
#include "engine/avm1/ArgumentsReach.h"
#include "tests/avm1/VmFixture.h"

#include <gtest/gtest.h>

namespace vdn::avm1::test {
namespace {

using A = ActionAssembler;
using Lines = std::vector<std::string>;

bool mayName(const A& body, const std::vector<Value>* pool = nullptr)
{
    const std::vector<std::uint8_t> bytes = body.body();
    return codeMayNameArguments(bytes, 0, bytes.size()) || poolMentionsArguments(pool);
}

struct Case {
    const char* what;
    A body;
    bool mayName;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    const auto add = [&](const char* what, A body, bool expected) { all.push_back({what, std::move(body), expected}); };
    add("reads a parameter",
        A().push({"a"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Add2).op(ActionCode::Return), false);
    add("a local from a product",
        A().push({"c", "a"}).op(ActionCode::GetVariable).push({"b"}).op(ActionCode::GetVariable)
            .op(ActionCode::Multiply).op(ActionCode::DefineLocal).push({"c"}).op(ActionCode::GetVariable)
            .op(ActionCode::Return),
        false);
    add("calls with a literal count and with a counted one",
        A().push({2, 1, 2, "f"}).op(ActionCode::CallFunction).op(ActionCode::Pop)
            .push({"n"}).op(ActionCode::GetVariable).push({"f"}).op(ActionCode::CallFunction).op(ActionCode::Pop),
        false);
    add("a loop on a local",
        A().push({"i", 0}).op(ActionCode::DefineLocal).label("top").push({"i"}).op(ActionCode::GetVariable)
            .push({3}).op(ActionCode::Less2).op(ActionCode::Not).ifTrue("end").push({"i", "i"})
            .op(ActionCode::GetVariable).op(ActionCode::Increment).op(ActionCode::SetVariable).jump("top")
            .label("end"),
        false);
    add("names it", A().push({"arguments"}).op(ActionCode::GetVariable).op(ActionCode::Trace), true);
    add("names it in another letter case", A().push({"ARGUMENTS"}).op(ActionCode::GetVariable).op(ActionCode::Trace),
        true);
    add("a path through it", A().push({"arguments.length"}).op(ActionCode::GetVariable).op(ActionCode::Trace), true);
    add("sets it", A().push({"arguments", 1}).op(ActionCode::SetVariable), true);
    add("a name joined at run time",
        A().push({"argu", "ments"}).op(ActionCode::Add2).op(ActionCode::GetVariable).op(ActionCode::Trace), true);
    add("a name held by a variable",
        A().push({"s"}).op(ActionCode::GetVariable).op(ActionCode::GetVariable).op(ActionCode::Trace), true);
    add("a name in a register", A().push({A::Register{1}}).op(ActionCode::GetVariable).op(ActionCode::Trace), true);
    add("a name defined by a value held in a variable",
        A().push({"s"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::SetVariable), true);
    add("a name that arrives by a branch",
        A().push({"s"}).op(ActionCode::GetVariable).jump("read").push({"x"}).label("read")
            .op(ActionCode::GetVariable).op(ActionCode::Trace),
        true);
    add("a target path through it",
        A().push({"arguments", 0}).op(ActionCode::GetProperty).op(ActionCode::Trace), true);
    add("tellTarget to it",
        A().record(static_cast<std::uint8_t>(ActionCode::SetTarget), {'a', 'r', 'g', 'u', 'm', 'e', 'n', 't', 's', 0}),
        true);
    add("a target path of another clip",
        A().push({"_root.ball", 0}).op(ActionCode::GetProperty).op(ActionCode::Trace), false);
    add("for..in over it", A().push({"arguments"}).op(ActionCode::Enumerate), true);
    add("for..in over a local",
        A().push({"o"}).op(ActionCode::Enumerate).push({A::Null{}}).op(ActionCode::Equals2).op(ActionCode::Pop),
        false);
    add("a name under values of a count not known",
        A().push({"s"}).op(ActionCode::GetVariable).push({"o"}).op(ActionCode::GetVariable)
            .op(ActionCode::Enumerate2).op(ActionCode::GetVariable),
        true);
    add("a closure that sees the caller's",
        A().defineFunction2("g", 1, Function2Flag::SuppressArguments, {},
                            A().push({"arguments"}).op(ActionCode::GetVariable).op(ActionCode::Return)),
        true);
    A finallyBody;
    finallyBody.trace("f");
    add("a try block", A().tryBlock(A().trace("t"), nullptr, &finallyBody, ""), true);
    return all;
}

TEST(ArgumentsReach, OnlyNamesMadeOfTheBodysOwnHarmlessLiteralsLetACallGoWithoutTheArray)
{
    for (const Case& c : cases())
        EXPECT_EQ(mayName(c.body), c.mayName) << c.what;
}

TEST(ArgumentsReach, APoolMentioningItOrARecordPastTheEndOrABranchIntoARecordMayNameIt)
{
    const A reads = A().push({A::Constant{0}}).op(ActionCode::GetVariable).op(ActionCode::Trace);
    const std::vector<Value> harmless{Value("x")}, mentioning{Value("x"), Value("myArguments")};
    EXPECT_FALSE(mayName(reads, &harmless));
    EXPECT_TRUE(mayName(reads, &mentioning));
    EXPECT_TRUE(mayName(A().constantPool({"arguments"}).push({A::Constant{0}}).op(ActionCode::Pop)));

    std::vector<std::uint8_t> cut = A().push({"x"}).op(ActionCode::GetVariable).body();
    cut.pop_back();
    cut.pop_back();
    EXPECT_TRUE(codeMayNameArguments(cut, 0, cut.size()));
    // A body said to run past its block.
    const std::vector<std::uint8_t> whole = A().push({"x"}).op(ActionCode::Pop).body();
    EXPECT_TRUE(codeMayNameArguments(whole, 0, whole.size() + 1));
    EXPECT_TRUE(codeMayNameArguments(whole, whole.size() + 1, 0));

    // A jump of -2 lands on its own offset bytes.
    std::vector<std::uint8_t> intoItself = A().record(static_cast<std::uint8_t>(ActionCode::Jump), {0xFE, 0xFF}).body();
    EXPECT_TRUE(codeMayNameArguments(intoItself, 0, intoItself.size()));
}

class ArgumentsOfCalls : public VmFixture {};

TEST_F(ArgumentsOfCalls, AFunctionSeesItsArgumentsHoweverItNamesThem)
{
    for (int version : {6, 8}) {
        makeVm(version);
        A script;
        script.defineFunction("direct", {"a"},
                              A().push({"arguments"}).op(ActionCode::GetVariable).push({"length"})
                                  .op(ActionCode::GetMember).op(ActionCode::Return));
        script.defineFunction("joined", {},
                              A().push({"argu", "ments"}).op(ActionCode::Add2).op(ActionCode::GetVariable)
                                  .push({0}).op(ActionCode::GetMember).op(ActionCode::Return));
        script.defineFunction("held", {},
                              A().push({"name"}).op(ActionCode::GetVariable).op(ActionCode::GetVariable)
                                  .push({1}).op(ActionCode::GetMember).op(ActionCode::Return));
        script.defineFunction("plain", {"a"},
                              A().push({"a"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Add2)
                                  .op(ActionCode::Return));
        script.setVariable("name", "arguments");
        script.push({3, 2, 1, 3, "direct"}).op(ActionCode::CallFunction).op(ActionCode::Trace);
        script.push({"x", 1, "joined"}).op(ActionCode::CallFunction).op(ActionCode::Trace);
        script.push({"y", "x", 2, "held"}).op(ActionCode::CallFunction).op(ActionCode::Trace);
        script.push({41, 1, "plain"}).op(ActionCode::CallFunction).op(ActionCode::Trace);
        EXPECT_EQ(run(script), (Lines{"3", "x", "y", "42"})) << "SWF " << version;
    }
}

// A DefineFunction's code is read once, but the constant pool in force is
// asked each time the record runs: the same record defines a function
// without the array, then, under a pool naming it, one with it.
TEST_F(ArgumentsOfCalls, ThePoolInForceCountsEachTimeTheFunctionIsDefined)
{
    makeVm(8);
    A script;
    script.setVariable("i", 0);
    script.label("top");
    script.push({"i"}).op(ActionCode::GetVariable).ifTrue("second");
    script.constantPool({"x"}).jump("define");
    script.label("second");
    script.constantPool({"arguments"});
    script.label("define");
    script.defineFunction("f", {},
                          A().push({A::Constant{0}}).op(ActionCode::GetVariable).push({"length"})
                              .op(ActionCode::GetMember).op(ActionCode::Return));
    script.push({2, 1, 2, "f"}).op(ActionCode::CallFunction).op(ActionCode::Trace);
    script.push({"i", "i"}).op(ActionCode::GetVariable).op(ActionCode::Increment).op(ActionCode::SetVariable);
    script.push({"i"}).op(ActionCode::GetVariable).push({2}).op(ActionCode::Less2).ifTrue("top");
    EXPECT_EQ(run(script), (Lines{"undefined", "2"}));
}

} // namespace
} // namespace vdn::avm1::test
