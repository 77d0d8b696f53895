// One script run by the rules of each SWF version from 4 to 9: each row is
// a rule of VersionRules.h, and what the script prints in every version.
#include "tests/avm1/VmFixture.h"

#include <array>
#include <functional>

namespace vdn::avm1::test {
namespace {

using Undefined = ActionAssembler::Undefined;

class VersionRules : public VmFixture {};

// trace(if (condition) "yes" else "no")
void traceTruth(A& script, ActionAssembler::Item condition)
{
    script.push({condition}).ifTrue("yes");
    script.trace("no").jump("end");
    script.label("yes").trace("yes");
    script.label("end");
}

// trace(typeof path), the path a chain of members from a variable.
void traceTypeOf(A& script, const char* variable, std::initializer_list<const char*> members)
{
    script.push({variable}).op(ActionCode::GetVariable);
    for (const char* member : members)
        script.push({member}).op(ActionCode::GetMember);
    script.op(ActionCode::TypeOf).op(ActionCode::Trace);
}

// trace(name(argument))
void traceCall(A& script, const char* name, ActionAssembler::Item argument)
{
    script.push({argument, 1, name}).op(ActionCode::CallFunction).op(ActionCode::Trace);
}

TEST_F(VersionRules, EachRuleChangesAtItsVersion)
{
    constexpr std::array<int, 6> versions{4, 5, 6, 7, 8, 9};
    struct Row {
        const char* rule;
        std::function<void(A&)> script;
        // What versions 4 to 9 print; null where the version has no such
        // code (SWF 4 calls no functions).
        std::array<const char*, 6> printed;
    };
    const auto binary = [](ActionAssembler::Item left, ActionAssembler::Item right, ActionCode code) {
        return [=](A& s) { s.push({left, right}).op(code).op(ActionCode::Trace); };
    };
    const Row rows[] = {
        {"swf4Arithmetic: a string's number is its front", binary("12abc", 1, ActionCode::Add),
         {"13", "NaN", "NaN", "NaN", "NaN", "NaN"}},
        {"swf4Arithmetic: no number is 0", binary("abc", 1, ActionCode::Add), {"1", "NaN", "NaN", "NaN", "NaN", "NaN"}},
        {"swf4Arithmetic: x/0 is #ERROR#", binary(1, 0, ActionCode::Divide),
         {"#ERROR#", "Infinity", "Infinity", "Infinity", "Infinity", "Infinity"}},
        {"swf4Arithmetic: truth is 1 or 0", binary(2, 2, ActionCode::Equals),
         {"1", "true", "true", "true", "true", "true"}},
        {"swf4Arithmetic: string comparison is 1 or 0", binary("b", "a", ActionCode::StringLess),
         {"0", "false", "false", "false", "false", "false"}},
        {"undefinedIsNaN: undefined + 1", binary(Undefined{}, 1, ActionCode::Add2),
         {"1", "1", "1", "NaN", "NaN", "NaN"}},
        {"undefinedIsNaN: text + undefined", binary("a", Undefined{}, ActionCode::Add2),
         {"a", "a", "a", "aundefined", "aundefined", "aundefined"}},
        {"undefinedIsNaN: undefined < 1", binary(Undefined{}, 1, ActionCode::Less2),
         {"true", "true", "true", "undefined", "undefined", "undefined"}},
        {"undefinedIsNaN: the length of undefined",
         [](A& s) { s.push({Undefined{}}).op(ActionCode::StringLength).op(ActionCode::Trace); },
         {"0", "0", "0", "9", "9", "9"}},
        {"undefinedIsNaN: String(undefined)", [](A& s) { traceCall(s, "String", Undefined{}); },
         {nullptr, "", "", "undefined", "undefined", "undefined"}},
        {"stringTruthIsLength: \"0\"", [](A& s) { traceTruth(s, "0"); }, {"no", "no", "no", "yes", "yes", "yes"}},
        {"stringTruthIsLength: \"abc\"", [](A& s) { traceTruth(s, "abc"); }, {"no", "no", "no", "yes", "yes", "yes"}},
        {"stringTruthIsLength: \"2\" is true in all", [](A& s) { traceTruth(s, "2"); },
         {"yes", "yes", "yes", "yes", "yes", "yes"}},
        {"stringTruthIsLength: not \"abc\"", [](A& s) { s.push({"abc"}).op(ActionCode::Not).op(ActionCode::Trace); },
         {"1", "true", "true", "false", "false", "false"}},
        {"namesMatchCase",
         [](A& s) { s.setVariable("Foo", 1).push({"foo"}).op(ActionCode::GetVariable).op(ActionCode::Trace); },
         {"1", "1", "1", "undefined", "undefined", "undefined"}},
        {"radixStringsAreNumbers", [](A& s) { traceCall(s, "Number", "0x10"); },
         {nullptr, "NaN", "16", "16", "16", "16"}},
        {"hasGlobalAndSuper", [](A& s) { traceTypeOf(s, "_global", {}); },
         {"undefined", "undefined", "object", "object", "object", "object"}},
        {"version bits: Object.prototype.hasOwnProperty", [](A& s) { traceTypeOf(s, "Object",
         {"prototype", "hasOwnProperty"}); },
         {"undefined", "undefined", "function", "function", "function", "function"}},
        {"version bits: the flash package", [](A& s) { traceTypeOf(s, "flash", {}); },
         {"undefined", "undefined", "undefined", "undefined", "object", "object"}},
        {"unsignedShiftIsUnsigned", binary(-1, 0, ActionCode::BitURShift),
         {"-1", "-1", "-1", "-1", "-1", "4294967295"}},
    };
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < versions.size(); ++i) {
            if (!row.printed[i])
                continue;
            SCOPED_TRACE(std::string(row.rule) + ", SWF " + std::to_string(versions[i]));
            makeVm(versions[i]);
            A script;
            row.script(script);
            EXPECT_EQ(run(script), (Lines{row.printed[i]}));
        }
    }
}

} // namespace
} // namespace vdn::avm1::test
