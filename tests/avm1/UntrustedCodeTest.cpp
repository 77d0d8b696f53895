// What a hostile or broken movie must not get: refused URLs, runaway
// scripts, deep recursion, malformed records.
#include "engine/avm1/SizeLimits.h"
#include "tests/avm1/VmFixture.h"

#include <algorithm>

namespace vdn::avm1::test {
namespace {

class UntrustedCode : public VmFixture {
protected:
    bool diagnosed(std::string_view fragment) const
    {
        return std::any_of(host.diagnostics.begin(), host.diagnostics.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }
    void expectStoppedInTime(const A& script)
    {
        vm().setScriptLimits({256, std::chrono::milliseconds(50)});
        const auto start = std::chrono::steady_clock::now();
        run(script);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(diagnosed("time limit"));
    }
};

TEST_F(UntrustedCode, RefusesScriptAndFileUrls)
{
    A script;
    for (const char* url : {"javascript:alert(1)", "  JavaScript:alert(1)", "vbscript:x", "file:///etc/passwd",
                            "FILE:/etc/passwd"})
        script.getUrl(url, "_blank");
    script.getUrl("http://example.com/page", "_blank");
    script.getUrl("movie.swf", "_level1");
    script.getUrl("FSCommand:quit", "");
    script.push({"javascript:x", "_self"}).record(static_cast<std::uint8_t>(ActionCode::GetUrl2), {0});
    run(script);
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[0].url, "http://example.com/page");
    EXPECT_EQ(host.requests[0].kind, UrlRequest::Kind::Open);
    EXPECT_EQ(host.requests[1].kind, UrlRequest::Kind::LoadMovie);
    EXPECT_EQ(host.fscommands, (Lines{"quit|"}));
    EXPECT_TRUE(diagnosed("refused"));
}

// A clip's getURL method is the getURL action: the same refusals, the
// fscommands, and the method as the third argument says, GET taking the
// clip's variables into the query.
TEST_F(UntrustedCode, ClipGetUrlOpensOnlyWhatTheActionOpens)
{
    FunctionObject* getUrl = asFunction(vm().prototypes().movieClip->get(vm(), "getURL"));
    ASSERT_NE(getUrl, nullptr);
    const Value clip(vm().newObject());
    clip.asObject()->set(vm(), "v", Value("a b"));
    const std::vector<std::vector<Value>> calls = {
        {Value("javascript:alert(1)"), Value("_self")},
        {Value(" file:///etc/passwd")},
        {Value("FSCommand:fullscreen"), Value("true")},
        {Value("http://example.com/a"), Value("_blank"), Value("post")},
        {Value("http://example.com/b")},
        {Value("http://example.com/c"), Value("_self"), Value("GET")},
    };
    for (const std::vector<Value>& args : calls)
        vm().call(getUrl, clip, args);
    ASSERT_EQ(host.requests.size(), 3u);
    EXPECT_EQ(host.requests[0].url, "http://example.com/a");
    EXPECT_EQ(host.requests[0].target, "_blank");
    EXPECT_EQ(host.requests[0].method, UrlRequest::Method::Post);
    EXPECT_EQ(host.requests[1].kind, UrlRequest::Kind::Open);
    EXPECT_EQ(host.requests[1].method, UrlRequest::Method::None);
    EXPECT_EQ(host.requests[2].url, "http://example.com/c?v=a%20b");
    EXPECT_EQ(host.fscommands, (Lines{"fullscreen|true"}));
}

TEST_F(UntrustedCode, StopsInfiniteRecursionAndKeepsRunning)
{
    A body;
    body.push({0, "f"}).op(ActionCode::CallFunction).op(ActionCode::Return);
    A script;
    script.defineFunction("f", {}, body);
    script.push({0, "f"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    script.trace("not reached");
    EXPECT_TRUE(run(script).empty());
    EXPECT_TRUE(diagnosed("levels of recursion"));
    A next;
    next.trace("next script");
    EXPECT_EQ(run(next), (Lines{"next script"}));
}

// The string an uncaught exception is told by comes from the thrown
// object's toString, which is held to the limits as the script was.
TEST_F(UntrustedCode, AnUncaughtExceptionsToStringIsHeldToTheLimits)
{
    struct Row {
        const char* what;
        std::function<void(A&)> toStringBody;
        const char* report;
    };
    const Row rows[] = {
        {"recurses without end",
         [](A& body) {
             body.push({0, "this"}).op(ActionCode::GetVariable).push({"toString"}).op(ActionCode::CallMethod);
             body.op(ActionCode::Return);
         },
         "levels of recursion"},
        {"holds a record cut short",
         [](A& body) { body.record(static_cast<std::uint8_t>(ActionCode::GotoFrame), {1}); },
         "malformed"},
        // Last: running out of time turns the movie's scripts off.
        {"loops forever", [](A& body) { body.label("top").jump("top"); }, "time limit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host.diagnostics.clear();
        A toStringBody;
        row.toStringBody(toStringBody);
        A script;
        script.push({"o", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
        script.push({"o"}).op(ActionCode::GetVariable).push({"toString"}).defineFunction("", {}, toStringBody);
        script.op(ActionCode::SetMember);
        script.push({"o"}).op(ActionCode::GetVariable).op(ActionCode::Throw);
        vm().setScriptLimits({256, std::chrono::milliseconds(50)});
        run(script);
        EXPECT_TRUE(diagnosed(row.report));
    }
}

TEST_F(UntrustedCode, StopsARunawayLoopAtTheTimeLimit)
{
    vm().setScriptLimits({256, std::chrono::milliseconds(50)});
    A script;
    script.label("top").jump("top");
    run(script);
    EXPECT_TRUE(diagnosed("time limit"));
}

// Work that doubles through calls, each too short for the interpreter to
// look at the clock: a function calling itself twice, and an array of two
// copies of an array of two copies... turned into a string.
TEST_F(UntrustedCode, StopsAFunctionCallingItselfTwiceAtTheTimeLimit)
{
    A twice;
    twice.push({"n"}).op(ActionCode::GetVariable).op(ActionCode::Not).ifTrue("end");
    for (int call = 0; call < 2; ++call)
        twice.push({"n"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Subtract).push({1, "f"})
            .op(ActionCode::CallFunction).op(ActionCode::Pop);
    twice.label("end");
    A script;
    script.defineFunction("f", {"n"}, twice);
    script.push({60, 1, "f"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    expectStoppedInTime(script);
}

TEST_F(UntrustedCode, StopsJoiningArraysOfCopiesAtTheTimeLimit)
{
    A script;
    script.push({"a", 0}).op(ActionCode::InitArray).op(ActionCode::SetVariable);
    for (int level = 0; level < 60; ++level)
        script.push({"a", "a"}).op(ActionCode::GetVariable).push({"a"}).op(ActionCode::GetVariable).push({2})
            .op(ActionCode::InitArray).op(ActionCode::SetVariable);
    script.push({"a"}).op(ActionCode::GetVariable).push({""}).op(ActionCode::Add2).op(ActionCode::Pop);
    expectStoppedInTime(script);
}

// Growth without end stops the script with a report before it takes the
// player's memory; the next script runs as usual.
TEST_F(UntrustedCode, RunawayGrowthStopsAtItsLimit)
{
    const auto doubled = [](A& script, ActionCode add, int times) {
        script.setVariable("s", "x");
        for (int i = 0; i < times; ++i)
            script.push({"s", "s"}).op(ActionCode::GetVariable).push({"s"}).op(ActionCode::GetVariable).op(add)
                .op(ActionCode::SetVariable);
    };
    // while (true) { target[n] = n; n++; }, with `step` making the target.
    const auto filled = [](A& script, const char* method) {
        script.push({"o", 0}).op(ActionCode::InitArray).op(ActionCode::SetVariable).setVariable("n", 0);
        script.label("top");
        if (method) {
            script.push({"n"}).op(ActionCode::GetVariable).push({1, "o"}).op(ActionCode::GetVariable)
                .push({method}).op(ActionCode::CallMethod).op(ActionCode::Pop);
        } else {
            script.push({"o"}).op(ActionCode::GetVariable).push({"n"}).op(ActionCode::GetVariable)
                .push({"n"}).op(ActionCode::GetVariable).op(ActionCode::SetMember);
        }
        script.push({"n", "n"}).op(ActionCode::GetVariable).op(ActionCode::Increment).op(ActionCode::SetVariable);
        script.jump("top");
    };
    struct Row {
        const char* name;
        std::function<void(A&)> build;
        const char* report;
    };
    const Row rows[] = {
        {"a string doubled forty times", [&](A& s) { doubled(s, ActionCode::Add2, 40); }, "string grew past"},
        {"the same with SWF 4's add", [&](A& s) { doubled(s, ActionCode::StringAdd, 40); }, "string grew past"},
        {"String.concat doubling",
         [&](A& s) {
             s.setVariable("s", "x");
             for (int i = 0; i < 40; ++i)
                 s.push({"s", "s"}).op(ActionCode::GetVariable).push({1, "s"}).op(ActionCode::GetVariable)
                     .push({"concat"}).op(ActionCode::CallMethod).op(ActionCode::SetVariable);
         },
         "string grew past"},
        {"join with a long separator",
         [&](A& s) {
             doubled(s, ActionCode::Add2, 20);
             s.push({"s"}).op(ActionCode::GetVariable).push({1, 1000, 1, "Array"}).op(ActionCode::NewObject)
                 .push({"join"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
         },
         "string grew past"},
        {"an array pushed without end", [&](A& s) { filled(s, "push"); }, "grew past"},
        {"an array indexed without end", [&](A& s) { filled(s, nullptr); }, "grew past"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeVm(8);
        host.diagnostics.clear();
        A script;
        row.build(script);
        script.trace("not reached");
        EXPECT_TRUE(run(script).empty());
        EXPECT_TRUE(diagnosed(row.report)) << (host.diagnostics.empty() ? "none" : host.diagnostics[0]);
        A next;
        next.trace("next script");
        EXPECT_EQ(run(next), (Lines{"next script"}));
    }
}

// Objects a script keeps alive stop it at the heap's limit; once they are
// let go, the next collection frees them and scripts make objects again.
TEST_F(UntrustedCode, ObjectsAliveAtOnceStopAtTheirLimitAndGoAtTheNextCollection)
{
    vm().setScriptLimits({256, std::chrono::seconds(120)}); // the count stops it, not the clock
    // while (true) o = {next: o, n: n++}; a chain, each object alive
    // through the one made after it.
    A filling;
    filling.setVariable("n", 0);
    filling.label("top");
    filling.push({"o", "next", "o"}).op(ActionCode::GetVariable).push({"n", "n"}).op(ActionCode::GetVariable)
        .push({"n", "n"}).op(ActionCode::GetVariable).op(ActionCode::Increment).op(ActionCode::SetVariable)
        .push({2}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
    filling.jump("top");
    filling.trace("not reached");
    EXPECT_TRUE(run(filling).empty());
    EXPECT_TRUE(diagnosed("objects")) << (host.diagnostics.empty() ? "none" : host.diagnostics[0]);

    A count;
    count.push({"n"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
    const Lines kept = run(count);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GT(std::stod(kept[0]), double(MaximumHeapCells) / 2);
    EXPECT_LE(std::stod(kept[0]), double(MaximumHeapCells));

    A letGo;
    letGo.setVariable("o", 0);
    run(letGo);
    vm().collectGarbage();
    EXPECT_LT(vm().heap().cellCount(), MaximumHeapCells / 16);

    // A thousand objects kept again, well within the limit.
    A again;
    again.push({"o", 0}).op(ActionCode::InitArray).op(ActionCode::SetVariable).setVariable("n", 0);
    again.label("more");
    again.push({0}).op(ActionCode::InitObject).push({1, "o"}).op(ActionCode::GetVariable).push({"push"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop);
    again.push({"n", "n"}).op(ActionCode::GetVariable).op(ActionCode::Increment).op(ActionCode::SetVariable);
    again.push({"n"}).op(ActionCode::GetVariable).push({1000}).op(ActionCode::Less2).ifTrue("more");
    const std::size_t reports = host.diagnostics.size();
    A length;
    length.push({"o"}).op(ActionCode::GetVariable).push({"length"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    EXPECT_EQ(run(again), Lines{});
    EXPECT_EQ(run(length), (Lines{"1000"}));
    EXPECT_EQ(host.diagnostics.size(), reports);
}

// A limit is reported the first time it stops a script, not every frame.
TEST_F(UntrustedCode, EachLimitIsReportedOnce)
{
    A body;
    body.push({0, "f"}).op(ActionCode::CallFunction).op(ActionCode::Return);
    A script;
    script.defineFunction("f", {}, body);
    script.push({0, "f"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    for (int frame = 0; frame < 5; ++frame)
        run(script);
    EXPECT_EQ(std::count_if(host.diagnostics.begin(), host.diagnostics.end(),
                            [](const std::string& line) { return line.find("recursion") != std::string::npos; }),
              1);
}

// Built-ins that call back into built-ins nest without a script level
// between them; the native stack bounds them as the levels bound scripts.
TEST_F(UntrustedCode, AnArrayHoldingItselfConvertsWithoutOverflowingTheStack)
{
    A script;
    script.push({"a", 0}).op(ActionCode::InitArray).op(ActionCode::SetVariable);
    script.push({"a"}).op(ActionCode::GetVariable).push({0, "a"}).op(ActionCode::GetVariable).op(ActionCode::SetMember);
    script.push({"a"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
    run(script);
    EXPECT_TRUE(diagnosed("stack"));
}

TEST_F(UntrustedCode, MalformedRecordsEndTheScriptWithAReport)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* report;
    };
    const Row rows[] = {
        {"branch before the block", {0x99, 2, 0, 0x00, 0x80, 0}, "leaves its action block"},
        {"branch past the block", {0x99, 2, 0, 0xFF, 0x7F, 0}, "leaves its action block"},
        {"record longer than the block", {0x96, 50, 0, 0, 'a'}, "bytes declared"},
        {"length cut off", {0x96, 1}, "length cut off"},
        {"push cut off", {0x96, 3, 0, 6, 1, 2, 0}, "malformed"},
        {"function body past the block", {0x9B, 5, 0, 0, 0, 0, 0xFF, 0x00, 0}, "past its action block"},
        {"skipped with body past the block", {0x96, 1, 0, 3, 0x94, 2, 0, 0xFF, 0x00, 0}, "past its action block"},
        {"constant pool count past its record", {0x88, 2, 0, 0xFF, 0x00, 0}, "malformed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.diagnostics.clear();
        runBytes(row.bytes);
        EXPECT_TRUE(diagnosed(row.report)) << (host.diagnostics.empty() ? "" : host.diagnostics[0]);
    }
}

TEST_F(UntrustedCode, ConstantIndexPastThePoolPushesUndefined)
{
    A script;
    script.constantPool({"zero"});
    script.push({ActionAssembler::Constant{0}}).op(ActionCode::Trace);
    script.push({ActionAssembler::Constant{7}}).op(ActionCode::Trace);
    EXPECT_EQ(run(script), (Lines{"zero", "undefined"}));
    EXPECT_TRUE(diagnosed("past the pool"));
}

TEST_F(UntrustedCode, PrototypeCyclesDoNotHangLookups)
{
    A script;
    script.push({"o", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
    script.push({"o"}).op(ActionCode::GetVariable).push({"__proto__", "o"}).op(ActionCode::GetVariable)
        .op(ActionCode::SetMember);
    script.push({"o"}).op(ActionCode::GetVariable).push({"missing"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    run(script);
    EXPECT_TRUE(diagnosed("prototype chain"));
}

TEST_F(UntrustedCode, HugeArrayIndexesAndArgumentCountsAllocateNothingLarge)
{
    A script;
    script.push({"a", 0}).op(ActionCode::InitArray).op(ActionCode::SetVariable);
    script.push({"a"}).op(ActionCode::GetVariable).push({"2000000000", 1}).op(ActionCode::SetMember);
    script.push({"a"}).op(ActionCode::GetVariable).push({"length"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    for (const char* method : {"reverse", "shift", "join"})
        script.push({0, "a"}).op(ActionCode::GetVariable).push({method}).op(ActionCode::CallMethod)
            .op(ActionCode::Pop);
    script.push({1e9, "parseInt"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    script.trace("done");
    EXPECT_EQ(run(script), (Lines{"2000000001", "done"}));
}

} // namespace
} // namespace vdn::avm1::test
