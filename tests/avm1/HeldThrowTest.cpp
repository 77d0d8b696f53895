// An exception from a script that an action's own work calls back (a
// conversion, a getter, a comparator, a function) waits for the action to
// end: the action finishes with what the failed call left, no more script
// runs until then, and the exception then reaches the enclosing try.
#include "tests/avm1/VmFixture.h"

#include <algorithm>

namespace vdn::avm1::test {
namespace {

// object.method = function () { trace("object.method"); <then> }
void defineTracing(A& script, const char* object, const char* method, const std::function<void(A&)>& then)
{
    A body;
    body.trace(std::string(object) + "." + method);
    then(body);
    script.push({object}).op(ActionCode::GetVariable).push({method});
    script.defineFunction("", {}, body);
    script.op(ActionCode::SetMember);
}

std::function<void(A&)> throwing(const char* value)
{
    return [value](A& body) { body.push({value}).op(ActionCode::Throw); };
}

std::function<void(A&)> answering(A::Item value)
{
    return [value](A& body) { body.push({value}).op(ActionCode::Return); };
}

class HeldThrow : public VmFixture {
protected:
    // t converts by throwing ("T" from valueOf, "TS" from toString); n
    // converts to 5 and "N"; o is a plain object. Each call is traced.
    static A prelude()
    {
        A script;
        for (const char* name : {"t", "n", "o"})
            script.push({name, 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
        defineTracing(script, "t", "valueOf", throwing("T"));
        defineTracing(script, "t", "toString", throwing("TS"));
        defineTracing(script, "n", "valueOf", answering(5));
        defineTracing(script, "n", "toString", answering("N"));
        return script;
    }

    // try { body; trace("after") } catch (e) { trace("caught " + e) }
    static void tryCatch(A& script, const std::function<void(A&)>& body)
    {
        A tryBody;
        body(tryBody);
        tryBody.trace("after");
        A catchBody;
        catchBody.push({"caught ", "e"}).op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
        script.tryBlock(tryBody, &catchBody, nullptr, "e");
    }
};

// Each row is one action whose work calls back; t's call throws. What the
// action called before the throw ran, nothing after it did, and the catch
// sees the exception; "after", the next action, never runs.
TEST_F(HeldThrow, AnActionsCallbacksStopAtTheFirstThrowAndItsCatchFollowsTheAction)
{
    struct Row {
        const char* name;
        std::function<void(A&)> action;
        Lines trace;
    };
    // The operands, a global's name or a literal, then the action, then a
    // trace of its result.
    struct Operand {
        const char* variable;
        A::Item literal = 0;
    };
    auto push = [](std::vector<Operand> operands, ActionCode code) {
        return [operands, code](A& s) {
            for (const Operand& operand : operands) {
                if (operand.variable)
                    s.push({operand.variable}).op(ActionCode::GetVariable);
                else
                    s.push({operand.literal});
            }
            s.op(code).op(ActionCode::Trace);
        };
    };
    const Operand t{"t"}, n{"n"}, o{"o"};
    auto literal = [](A::Item value) { return Operand{nullptr, value}; };
    const Row rows[] = {
        {"Add2, thrower first", push({t, n}, ActionCode::Add2), {"t.valueOf", "caught T"}},
        {"Add2, thrower second", push({n, t}, ActionCode::Add2), {"n.valueOf", "t.valueOf", "caught T"}},
        {"Add2 against a string", push({literal("text "), t}, ActionCode::Add2), {"t.valueOf", "caught T"}},
        {"Less2", push({t, n}, ActionCode::Less2), {"t.valueOf", "caught T"}},
        {"Equals2 against a number", push({t, literal(1)}, ActionCode::Equals2), {"t.valueOf", "caught T"}},
        {"Multiply", push({n, t}, ActionCode::Multiply), {"n.valueOf", "t.valueOf", "caught T"}},
        {"BitAnd", push({t, n}, ActionCode::BitAnd), {"t.valueOf", "caught T"}},
        {"BitLShift", push({n, t}, ActionCode::BitLShift), {"n.valueOf", "t.valueOf", "caught T"}},
        // StringAdd converts its right operand first.
        {"StringAdd", push({n, t}, ActionCode::StringAdd), {"t.toString", "caught TS"}},
        {"ToNumber", push({t}, ActionCode::ToNumber), {"t.valueOf", "caught T"}},
        {"ToString", push({t}, ActionCode::ToString), {"t.toString", "caught TS"}},
        // trace itself is the action: it prints what a failed toString
        // leaves, then the exception goes on.
        {"Trace", [](A& s) { s.push({"t"}).op(ActionCode::GetVariable).op(ActionCode::Trace); },
         {"t.toString", "[type Object]", "caught TS"}},
        {"GetMember with an object key", push({o, t}, ActionCode::GetMember), {"t.toString", "caught TS"}},
        {"InitObject with an object key",
         [](A& s) {
             s.push({"t"}).op(ActionCode::GetVariable).push({"n"}).op(ActionCode::GetVariable).push({1});
             s.op(ActionCode::InitObject).op(ActionCode::Trace);
         },
         {"t.toString", "caught TS"}},
        {"a built-in's arguments",
         [](A& s) {
             s.push({"n"}).op(ActionCode::GetVariable).push({"t"}).op(ActionCode::GetVariable);
             s.push({2, "Math"}).op(ActionCode::GetVariable).push({"max"}).op(ActionCode::CallMethod);
             s.op(ActionCode::Trace);
         },
         {"t.valueOf", "caught T"}},
        {"a built-in going through elements",
         [](A& s) {
             for (const char* name : {"n", "t", "n"})
                 s.push({name}).op(ActionCode::GetVariable);
             s.push({3}).op(ActionCode::InitArray);
             s.push({0}).op(ActionCode::StackSwap).push({"join"}).op(ActionCode::CallMethod).op(ActionCode::Trace);
         },
         {"n.toString", "t.toString", "caught TS"}},
        {"a comparator",
         [](A& s) {
             s.push({"cmp"});
             A cmp;
             cmp.trace("cmp").push({"C"}).op(ActionCode::Throw);
             s.defineFunction("", {"a", "b"}, cmp).op(ActionCode::SetVariable);
             s.push({3, 1, 2, 3}).op(ActionCode::InitArray).storeRegister(1).op(ActionCode::Pop);
             s.push({"cmp"}).op(ActionCode::GetVariable).push({1, A::Register{1}, "sort"});
             s.op(ActionCode::CallMethod).op(ActionCode::Trace);
         },
         {"cmp", "caught C"}},
        {"a script function called by an action",
         [](A& s) {
             s.push({"f"});
             s.defineFunction("", {}, [] {
                 A body;
                 body.trace("f").push({"F"}).op(ActionCode::Throw).trace("f after");
                 return body;
             }());
             s.op(ActionCode::SetVariable);
             s.push({0, "f"}).op(ActionCode::CallFunction).op(ActionCode::Trace);
         },
         {"f", "caught F"}},
    };
    for (const int version : {6, 8}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", SWF " + std::to_string(version));
            makeVm(version);
            A script = prelude();
            tryCatch(script, row.action);
            script.trace("next");
            Lines expected = row.trace;
            expected.push_back("next");
            EXPECT_EQ(run(script), expected);
        }
    }
}

// A write whose key conversion throws still stores, under the name the
// failed conversion gives; the exception comes after.
TEST_F(HeldThrow, TheActionFinishesWithWhatTheFailedCallLeft)
{
    A script = prelude();
    tryCatch(script, [](A& s) {
        s.push({"o"}).op(ActionCode::GetVariable).push({"t"}).op(ActionCode::GetVariable).push({1});
        s.op(ActionCode::SetMember);
    });
    script.push({"o"}).op(ActionCode::GetVariable).push({"[type Object]"}).op(ActionCode::GetMember);
    script.op(ActionCode::Trace);
    EXPECT_EQ(run(script), (Lines{"t.toString", "caught TS", "1"}));
}

// A conversion inside a callback that catches its own exception: the
// exception belongs to the callback's action and is caught there, and the
// outer action goes on as if nothing was thrown. A finally block runs
// before the exception leaves its try.
TEST_F(HeldThrow, EachActionHoldsOnlyWhatItsOwnCallsThrew)
{
    A script = prelude();
    script.push({"m", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
    defineTracing(script, "m", "valueOf", [](A& body) {
        A inner;
        inner.push({"t"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Add2).op(ActionCode::Trace);
        A handler;
        handler.push({"inner caught ", "e"}).op(ActionCode::GetVariable).op(ActionCode::Add2);
        handler.op(ActionCode::Trace);
        body.tryBlock(inner, &handler, nullptr, "e");
        body.push({7}).op(ActionCode::Return);
    });
    tryCatch(script, [](A& s) {
        s.push({"m"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Add2).op(ActionCode::Trace);
        A body;
        body.push({"t"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Subtract).op(ActionCode::Pop);
        A finally;
        finally.trace("finally");
        s.tryBlock(body, nullptr, &finally, "");
    });
    EXPECT_EQ(run(script), (Lines{"m.valueOf", "t.valueOf", "inner caught T", "8", "t.valueOf", "finally",
                                  "caught T"}));
}

// With no try around it the exception ends the script as uncaught, told
// by its string; the next script runs as usual. A thrown object whose
// toString throws is told by what that failed conversion gives.
TEST_F(HeldThrow, AnUncaughtHeldExceptionEndsItsScript)
{
    for (const char* thrown : {"\"T\"", "t"}) {
        SCOPED_TRACE(thrown);
        makeVm(8);
        A script = prelude();
        if (std::string_view(thrown) == "t") {
            defineTracing(script, "o", "valueOf", [](A& body) {
                body.push({"t"}).op(ActionCode::GetVariable).op(ActionCode::Throw);
            });
            script.push({"o"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Add2).op(ActionCode::Trace);
        } else {
            script.push({"t"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Add2).op(ActionCode::Trace);
        }
        script.trace("not reached");
        const Lines expected = std::string_view(thrown) == "t"
                                   ? Lines{"o.valueOf", "t.toString", "Warning: Uncaught exception, [type Object]"}
                                   : Lines{"t.valueOf", "Warning: Uncaught exception, T"};
        EXPECT_EQ(run(script), expected);
        A next;
        next.trace("next");
        EXPECT_EQ(run(next), (Lines{"next"}));
    }
}

// A limit reached inside a conversion is no exception: no catch sees it,
// the script stops there with a report.
TEST_F(HeldThrow, ALimitInsideAConversionStopsTheScriptPastAnyCatch)
{
    struct Row {
        const char* name;
        std::function<void(A&)> valueOf;
        const char* report;
    };
    const Row rows[] = {
        {"valueOf converting its own object",
         [](A& body) {
             body.push({"this"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Add2).op(ActionCode::Return);
         },
         "recursion"},
        {"valueOf that never returns", [](A& body) { body.label("top").jump("top"); }, "time limit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeVm(8);
        vm().setScriptLimits({256, std::chrono::milliseconds(100)});
        A script;
        script.push({"r", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
        script.push({"r"}).op(ActionCode::GetVariable).push({"valueOf"});
        A body;
        row.valueOf(body);
        script.defineFunction("", {}, body).op(ActionCode::SetMember);
        tryCatch(script, [](A& s) {
            s.push({"r"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Add2).op(ActionCode::Trace);
        });
        script.trace("not reached");
        EXPECT_EQ(run(script), Lines{});
        ASSERT_FALSE(host.diagnostics.empty());
        EXPECT_NE(host.diagnostics.back().find(row.report), std::string::npos) << host.diagnostics.back();
    }
}

// An entry point that starts while a throw is held (an event a built-in
// sends in the middle of its work) runs, and what it leaves uncaught is
// told as its own; the held exception still goes on when the action ends.
TEST_F(HeldThrow, AnEntryStartedWhileAThrowIsHeldRunsAndKeepsItsOwn)
{
    makeVm(8);
    // sends(value, listener): converts the value, then tells the listener.
    vm().global()->set(vm(), "sends", Value(vm().newNative([](Vm& vm, Object*, std::span<const Value> args) -> Value {
                           (void)vm.toString(argument(args, 0));
                           vm.runHandler(argument(args, 1).objectOrNull(), "onEvent");
                           return Value();
                       })));
    A script = prelude();
    script.push({"l", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
    defineTracing(script, "l", "onEvent", throwing("E"));
    tryCatch(script, [](A& s) {
        s.push({"l"}).op(ActionCode::GetVariable).push({"t"}).op(ActionCode::GetVariable);
        s.push({2, "sends"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    });
    EXPECT_EQ(run(script), (Lines{"t.toString", "l.onEvent", "Warning: Uncaught exception, E", "caught TS"}));

    // A handler run as an entry of its own, whose exception is held by
    // the call that ran it, is uncaught at its end.
    host.lines.clear();
    vm().runHandler(vm().global()->get(vm(), "l").objectOrNull(), "onEvent");
    EXPECT_EQ(host.lines, (Lines{"l.onEvent", "Warning: Uncaught exception, E"}));
}

} // namespace
} // namespace vdn::avm1::test
