// Built-ins that call back into the movie's functions (sort comparators,
// watchers, getters and setters, toString and valueOf, __resolve,
// listeners) stay whole when the function answers inconsistently, changes
// or empties what is being worked on, throws, recurses or runs too long.
#include "tests/avm1/VmFixture.h"

#include <algorithm>

namespace vdn::avm1::test {
namespace {

class HostileCallback : public VmFixture {
protected:
    // Defines the global function `name` with parameters x and y.
    void define(const std::string& name, const A& body)
    {
        A script;
        script.defineFunction(name, {"x", "y"}, body);
        run(script);
    }

    // _global.a = [0, 1, ..., count - 1].
    ArrayObject* numbers(int count)
    {
        std::vector<Value> values;
        for (int i = 0; i < count; ++i)
            values.emplace_back(i);
        ArrayObject* array = vm().newArray(values);
        vm().global()->set(vm(), "a", Value(array));
        return array;
    }

    // The array's elements as numbers, sorted: equal for any permutation.
    std::vector<double> contents(ArrayObject* array)
    {
        std::vector<double> out;
        for (const Value& value : array->elements())
            out.push_back(vm().toNumber(value));
        std::sort(out.begin(), out.end());
        return out;
    }

    bool diagnosed(std::string_view fragment) const
    {
        return std::any_of(host.diagnostics.begin(), host.diagnostics.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }

    // a.method(arguments...) of a global, its result left on the stack.
    static A& callMethod(A& script, const char* object, const char* method, std::initializer_list<A::Item> arguments)
    {
        std::vector<A::Item> items(arguments);
        std::reverse(items.begin(), items.end());
        for (const A::Item& item : items)
            script.push({item});
        script.push({static_cast<int>(arguments.size()), object}).op(ActionCode::GetVariable).push({method});
        return script.op(ActionCode::CallMethod);
    }
};

// Each comparator is run on sixty numbers thirty times. Whatever it does,
// the sort leaves a permutation of what it was given, or stops with the
// script's error and leaves the array as it was.
TEST_F(HostileCallback, SortSurvivesAnyComparator)
{
    struct Row {
        const char* name;
        std::function<void(A&)> body;
        const char* diagnostic; // a limit that stops the script, if any
    };
    const Row rows[] = {
        {"random answers",
         [](A& body) {
             callMethod(body, "Math", "random", {}).push({0.5}).op(ActionCode::Subtract).op(ActionCode::Return);
         },
         nullptr},
        {"always after", [](A& body) { body.push({1}).op(ActionCode::Return); }, nullptr},
        {"NaN", [](A& body) { body.push({"x"}).op(ActionCode::ToNumber).op(ActionCode::Return); }, nullptr},
        {"empties the array",
         [](A& body) {
             body.push({"a"}).op(ActionCode::GetVariable).push({"length", 0}).op(ActionCode::SetMember);
             body.push({"x"}).op(ActionCode::GetVariable).push({"y"}).op(ActionCode::GetVariable)
                 .op(ActionCode::Subtract).op(ActionCode::Return);
         },
         nullptr},
        {"grows the array",
         [](A& body) {
             callMethod(body, "a", "push", {99}).op(ActionCode::Pop);
             body.push({-1}).op(ActionCode::Return);
         },
         nullptr},
        {"throws", [](A& body) { body.push({"boom"}).op(ActionCode::Throw); }, nullptr},
        {"sorts the array inside",
         [](A& body) {
             callMethod(body, "a", "sort", {}).op(ActionCode::Pop);
             body.push({-1}).op(ActionCode::Return);
         },
         nullptr},
        {"sorts the array with itself",
         [](A& body) {
             body.push({"cmp"}).op(ActionCode::GetVariable).push({1, "a"}).op(ActionCode::GetVariable)
                 .push({"sort"}).op(ActionCode::CallMethod).op(ActionCode::Return);
         },
         "recursion"},
        {"never returns", [](A& body) { body.label("top").jump("top"); }, "time limit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeVm(8);
        host.diagnostics.clear();
        host.lines.clear();
        vm().setScriptLimits({256, std::chrono::milliseconds(200)});
        A body;
        row.body(body);
        define("cmp", body);
        ArrayObject* array = numbers(60);
        const std::vector<double> before = contents(array);
        A script;
        script.push({"cmp"}).op(ActionCode::GetVariable).push({1, "a"}).op(ActionCode::GetVariable)
            .push({"sort"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
        for (int i = 0; i < 30; ++i)
            run(script);
        EXPECT_EQ(contents(array), before);
        if (row.diagnostic)
            EXPECT_TRUE(diagnosed(row.diagnostic)) << (host.diagnostics.empty() ? "none" : host.diagnostics[0]);
    }
}

// o.name = a function with parameters n and v and this body.
void setFunction(A& script, const char* object, const char* name, const A& body)
{
    script.push({object}).op(ActionCode::GetVariable).push({name});
    script.defineFunction("", {"n", "v"}, body);
    script.op(ActionCode::SetMember);
}

A returning(std::function<void(A&)> value)
{
    A body;
    value(body);
    body.op(ActionCode::Return);
    return body;
}

void pushThisMember(A& body, const char* name)
{
    body.push({"this"}).op(ActionCode::GetVariable).push({name}).op(ActionCode::GetMember);
}

// Callbacks that turn on what called them. Each script ends with a trace
// that it got through, or is stopped by a limit with a report; either way
// nothing is left broken and the next script runs.
TEST_F(HostileCallback, CallbacksThatTurnOnTheirCallerLeaveTheVmWhole)
{
    struct Row {
        const char* name;
        std::function<void(A&)> build;
        Lines trace;            // before "done"
        const char* stoppedBy;  // a limit's report instead of "done"
    };
    const Row rows[] = {
        {"a watcher that sets what it watches",
         [](A& s) {
             A body;
             body.push({"o"}).op(ActionCode::GetVariable).push({"p", 1}).op(ActionCode::SetMember);
             body.push({"v"}).op(ActionCode::GetVariable).op(ActionCode::Return);
             s.defineFunction("", {"n", "o1", "v"}, body);
             s.push({"p", 2, "o"}).op(ActionCode::GetVariable).push({"watch"}).op(ActionCode::CallMethod)
                 .op(ActionCode::Pop);
             s.push({"o"}).op(ActionCode::GetVariable).push({"p", 5}).op(ActionCode::SetMember);
         },
         {}, nullptr},
        {"a watcher that deletes and unwatches its property",
         [](A& s) {
             A body;
             body.push({"o"}).op(ActionCode::GetVariable).push({"p"}).op(ActionCode::Delete);
             body.push({"p", 1, "o"}).op(ActionCode::GetVariable).push({"unwatch"}).op(ActionCode::CallMethod);
             body.push({7}).op(ActionCode::Return);
             s.defineFunction("", {"n"}, body);
             s.push({"p", 2, "o"}).op(ActionCode::GetVariable).push({"watch"}).op(ActionCode::CallMethod)
                 .op(ActionCode::Pop);
             s.push({"o"}).op(ActionCode::GetVariable).push({"p", 5}).op(ActionCode::SetMember);
             s.push({"o"}).op(ActionCode::GetVariable).push({"p"}).op(ActionCode::GetMember).op(ActionCode::Trace);
         },
         {"7"}, nullptr},
        {"a getter that reads itself",
         [](A& s) {
             s.push({A::Null{}});
             s.defineFunction("", {}, returning([](A& b) { pushThisMember(b, "p"); }));
             s.push({"p", 3, "o"}).op(ActionCode::GetVariable).push({"addProperty"}).op(ActionCode::CallMethod)
                 .op(ActionCode::Pop);
             s.push({"o"}).op(ActionCode::GetVariable).push({"p"}).op(ActionCode::GetMember).op(ActionCode::Trace);
         },
         {"undefined"}, nullptr},
        {"a setter that deletes its property",
         [](A& s) {
             A setter;
             setter.push({"this"}).op(ActionCode::GetVariable).push({"p"}).op(ActionCode::Delete).op(ActionCode::Pop);
             s.defineFunction("", {"v"}, setter);
             s.defineFunction("", {}, returning([](A& b) { b.push({1}); }));
             s.push({"p", 3, "o"}).op(ActionCode::GetVariable).push({"addProperty"}).op(ActionCode::CallMethod)
                 .op(ActionCode::Pop);
             s.push({"o"}).op(ActionCode::GetVariable).push({"p", 2}).op(ActionCode::SetMember);
             s.push({"o"}).op(ActionCode::GetVariable).push({"p"}).op(ActionCode::GetMember).op(ActionCode::Trace);
         },
         {"undefined"}, nullptr},
        {"toString that throws in a conversion",
         [](A& s) {
             A thrower;
             thrower.push({"no"}).op(ActionCode::Throw);
             setFunction(s, "o", "toString", thrower);
             // A string on the other side, so that o's toString is asked.
             s.push({"x", "o"}).op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
         },
         {"Warning: Uncaught exception, no"}, "uncaught"},
        {"valueOf that answers its own object",
         [](A& s) {
             setFunction(s, "o", "valueOf", returning([](A& b) { b.push({"this"}).op(ActionCode::GetVariable); }));
             setFunction(s, "o", "toString", returning([](A& b) { b.push({"this"}).op(ActionCode::GetVariable); }));
             s.push({"o"}).op(ActionCode::GetVariable).push({2}).op(ActionCode::Multiply).op(ActionCode::Trace);
         },
         {"NaN"}, nullptr},
        {"__resolve that resolves again",
         [](A& s) {
             setFunction(s, "o", "__resolve", returning([](A& b) {
                             b.push({"this"}).op(ActionCode::GetVariable).push({"n"}).op(ActionCode::GetVariable);
                             b.push({"x"}).op(ActionCode::Add2).op(ActionCode::GetMember);
                         }));
             s.push({"o"}).op(ActionCode::GetVariable).push({"a"}).op(ActionCode::GetMember).op(ActionCode::Trace);
         },
         {}, "recursion"},
        {"a listener that empties and refills the listeners",
         [](A& s) {
             s.push({"o"}).op(ActionCode::GetVariable).push({1, "AsBroadcaster"}).op(ActionCode::GetVariable)
                 .push({"initialize"})
                 .op(ActionCode::CallMethod).op(ActionCode::Pop);
             A body;
             body.push({"heard"}).op(ActionCode::Trace);
             body.push({"l"}).op(ActionCode::GetVariable).push({1, "o"}).op(ActionCode::GetVariable)
                 .push({"removeListener"})
                 .op(ActionCode::CallMethod).op(ActionCode::Pop);
             body.push({"o"}).op(ActionCode::GetVariable).push({"_listeners"}).op(ActionCode::GetMember)
                 .push({"length", 0}).op(ActionCode::SetMember);
             body.push({"l"}).op(ActionCode::GetVariable).push({1, "o"}).op(ActionCode::GetVariable)
                 .push({"addListener"})
                 .op(ActionCode::CallMethod).op(ActionCode::Pop);
             s.push({"l", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
             setFunction(s, "l", "m", body);
             for (int i = 0; i < 3; ++i)
                 s.push({"l"}).op(ActionCode::GetVariable).push({1, "o"}).op(ActionCode::GetVariable)
                     .push({"addListener"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
             s.push({"m", 1, "o"}).op(ActionCode::GetVariable).push({"broadcastMessage"})
                 .op(ActionCode::CallMethod).op(ActionCode::Pop);
         },
         {"heard"}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeVm(8);
        host.diagnostics.clear();
        A script;
        script.push({"o", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
        row.build(script);
        script.trace("done");
        Lines expected = row.trace;
        if (!row.stoppedBy || std::string_view(row.stoppedBy) == "uncaught")
            expected.push_back("done");
        const Lines traced = run(script);
        if (row.stoppedBy && std::string_view(row.stoppedBy) == "uncaught")
            EXPECT_EQ(traced, row.trace);
        else
            EXPECT_EQ(traced, expected);
        if (row.stoppedBy && std::string_view(row.stoppedBy) != "uncaught")
            EXPECT_TRUE(diagnosed(row.stoppedBy)) << (host.diagnostics.empty() ? "none" : host.diagnostics[0]);
        A next;
        next.trace("next script");
        EXPECT_EQ(run(next), (Lines{"next script"}));
    }
}

} // namespace
} // namespace vdn::avm1::test
