// Actions per second of the ActionScript interpreter. Each script runs as a
// DoAction on a VM with no display objects; the count of actions one pass
// executes is worked out from the script's shape, so items/s reads as
// actions per second, calls/s as script function calls per second and
// definitions/s as functions defined per second.

#include "bench/avm1_interpreter/ScriptLoops.h"
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Host.h"
#include "engine/avm1/Vm.h"
#include "tests/avm1/ActionAssembler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using namespace vdn::avm1;
using vdn::avm1::test::ActionAssembler;

class SilentHost : public Host {
public:
    void trace(std::string_view) override {}
    void diagnostic(std::string_view) override {}
    double elapsedMilliseconds() override { return 0; }
    void requestUrl(const UrlRequest&) override {}
    void fscommand(std::string_view, std::string_view) override {}
    void markRoots(Tracer&) override {}
};

constexpr int Iterations = 100000;

// for (i = 0; i < N; i++) sum = sum + i * 2;   with timeline variables.
// Per pass: 15 actions in the loop test and body.
ActionAssembler variableLoop()
{
    ActionAssembler script;
    script.setVariable("i", 0).setVariable("sum", 0);
    script.label("top");
    script.push({"i"}).op(ActionCode::GetVariable).push({Iterations}).op(ActionCode::Less2).op(ActionCode::Not)
        .ifTrue("end");
    script.push({"sum"}).push({"sum"}).op(ActionCode::GetVariable).push({"i"}).op(ActionCode::GetVariable)
        .push({2}).op(ActionCode::Multiply).op(ActionCode::Add2).op(ActionCode::SetVariable);
    script.push({"i"}).push({"i"}).op(ActionCode::GetVariable).op(ActionCode::Increment)
        .op(ActionCode::SetVariable);
    script.jump("top").label("end");
    return script;
}
constexpr int VariableLoopActionsPerPass = 21;

// The same loop inside a DefineFunction2 with i and sum in registers, as the
// AS2 compilers write it.
ActionAssembler registerLoop()
{
    ActionAssembler body;
    body.push({0}).storeRegister(1).op(ActionCode::Pop).push({0}).storeRegister(2).op(ActionCode::Pop);
    body.label("top");
    body.push({ActionAssembler::Register{1}, Iterations}).op(ActionCode::Less2).op(ActionCode::Not).ifTrue("end");
    body.push({ActionAssembler::Register{2}, ActionAssembler::Register{1}, 2}).op(ActionCode::Multiply)
        .op(ActionCode::Add2).storeRegister(2).op(ActionCode::Pop);
    body.push({ActionAssembler::Register{1}}).op(ActionCode::Increment).storeRegister(1).op(ActionCode::Pop);
    body.jump("top").label("end");
    body.push({ActionAssembler::Register{2}}).op(ActionCode::Return);
    ActionAssembler script;
    script.defineFunction2("loop", 3, 0, {}, body);
    script.push({0, "loop"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    return script;
}
constexpr int RegisterLoopActionsPerPass = 16;

// add(i, 2) called N times from a register loop, after `script` defined add.
ActionAssembler callLoop(ActionAssembler script)
{
    ActionAssembler body;
    body.push({0}).storeRegister(1).op(ActionCode::Pop);
    body.label("top");
    body.push({ActionAssembler::Register{1}, Iterations}).op(ActionCode::Less2).op(ActionCode::Not).ifTrue("end");
    body.push({ActionAssembler::Register{1}, 1, 2, "add"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    body.push({ActionAssembler::Register{1}}).op(ActionCode::Increment).storeRegister(1).op(ActionCode::Pop);
    body.jump("top").label("end");
    script.defineFunction2("loop", 2, 0, {}, body);
    script.push({0, "loop"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    return script;
}

// function add(a, b) { return a + b; }  as compilers write it for SWF 7:
// parameters in registers, nothing preloaded.
ActionAssembler callLoop()
{
    ActionAssembler add;
    add.push({ActionAssembler::Register{1}, ActionAssembler::Register{2}}).op(ActionCode::Add2)
        .op(ActionCode::Return);
    ActionAssembler definition;
    definition.defineFunction2("add", 3, Function2Flag::SuppressThis | Function2Flag::SuppressArguments | Function2Flag::SuppressSuper, {{1, "a"}, {2, "b"}}, add);
    return callLoop(definition);
}

// The same function as SWF 5 has it (DefineFunction): its parameters are
// locals, and it names no `arguments`.
ActionAssembler callLoopOfDefineFunction()
{
    ActionAssembler add;
    add.push({"a"}).op(ActionCode::GetVariable).push({"b"}).op(ActionCode::GetVariable).op(ActionCode::Add2)
        .op(ActionCode::Return);
    ActionAssembler definition;
    definition.defineFunction("add", {"a", "b"}, add);
    return callLoop(definition);
}

// A SWF 5 style function defined N times from a register loop, as a movie
// that hands each clip of a list a handler of its own does: the definition,
// not the call, is the work. The handler's body is a score update of some
// twenty records.
ActionAssembler definitionLoop()
{
    ActionAssembler handler;
    for (const char* name : {"score", "hits", "combo"}) {
        handler.push({name}).push({name}).op(ActionCode::GetVariable).push({"points"}).op(ActionCode::GetVariable);
        handler.op(ActionCode::Add2).op(ActionCode::SetVariable);
    }
    handler.push({"_root"}).op(ActionCode::GetVariable).push({"label", "score"}).op(ActionCode::GetVariable);
    handler.op(ActionCode::SetMember);
    ActionAssembler body;
    body.push({0}).storeRegister(1).op(ActionCode::Pop);
    body.label("top");
    body.push({ActionAssembler::Register{1}, Iterations}).op(ActionCode::Less2).op(ActionCode::Not).ifTrue("end");
    body.defineFunction("", {"points"}, handler).op(ActionCode::Pop);
    body.push({ActionAssembler::Register{1}}).op(ActionCode::Increment).storeRegister(1).op(ActionCode::Pop);
    body.jump("top").label("end");
    ActionAssembler script;
    script.defineFunction2("loop", 2, 0, {}, body);
    script.push({0, "loop"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    return script;
}

void runScript(benchmark::State& state, const ActionAssembler& script, std::int64_t actionsPerRun)
{
    SilentHost host;
    Vm vm(host, 8);
    auto block = std::make_shared<ActionBlock>();
    block->bytes = script.bytes();
    block->swfVersion = 8;
    for (auto _ : state) {
        vm.runActions(block, nullptr);
        vm.collectGarbageIfDue();
    }
    state.SetItemsProcessed(state.iterations() * actionsPerRun);
}

void TightLoopVariables(benchmark::State& state)
{
    runScript(state, variableLoop(), std::int64_t{Iterations} * VariableLoopActionsPerPass);
}

void TightLoopRegisters(benchmark::State& state)
{
    runScript(state, registerLoop(), std::int64_t{Iterations} * RegisterLoopActionsPerPass);
}

void FunctionCalls(benchmark::State& state)
{
    runScript(state, callLoop(), Iterations);
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Iterations, benchmark::Counter::kIsRate);
}

void FunctionCallsOfDefineFunction(benchmark::State& state)
{
    runScript(state, callLoopOfDefineFunction(), Iterations);
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Iterations, benchmark::Counter::kIsRate);
}

void DefinitionsOfDefineFunction(benchmark::State& state)
{
    // 11 actions a pass; the bodies defined do not run.
    runScript(state, definitionLoop(), std::int64_t{Iterations} * 11);
    state.counters["definitions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Iterations, benchmark::Counter::kIsRate);
}

// The two loops of the benchmark movies at their full size: the time of one
// pass compares directly with another player's time for the same script.
void TimelineVariablesTwoMillion(benchmark::State& state)
{
    // 20 actions a pass.
    runScript(state, bench::timelineVariableLoop(2000000), std::int64_t{2000000} * 20);
}

void FunctionCallsHalfMillion(benchmark::State& state)
{
    // 18 actions a pass and 6 in the function.
    runScript(state, bench::functionCallLoop(500000), std::int64_t{500000} * 24);
}

// A movie holding a million objects (a thousand arrays of a thousand)
// whose frames each make 20,000 objects it drops: the collector's pauses
// over 200 frames, as the longest one and as the mean a frame pays.
void CollectorPausesMillionObjects(benchmark::State& state)
{
    constexpr int Arrays = 1000;
    constexpr int PerArray = 1000;
    constexpr int Frames = 200;
    SilentHost host;
    Vm vm(host, 8);
    Object* kept = vm.newObject();
    vm.global()->set(vm, "kept", Value(kept));
    for (int a = 0; a < Arrays; ++a) {
        std::vector<Value> objects;
        objects.reserve(PerArray);
        for (int i = 0; i < PerArray; ++i)
            objects.emplace_back(vm.newObject());
        kept->set(vm, std::to_string(a), Value(vm.newArray(std::move(objects))));
    }
    vm.collectGarbage();
    using Clock = std::chrono::steady_clock;
    Clock::duration longest{}, total{};
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < Frames; ++frame) {
            for (int i = 0; i < 20000; ++i)
                vm.newObject();
            const auto start = Clock::now();
            vm.collectGarbageIfDue();
            const auto pause = Clock::now() - start;
            longest = std::max(longest, pause);
            total += pause;
            ++frames;
        }
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    state.counters["longest pause ms"] = ms(longest);
    state.counters["mean pause ms/frame"] = ms(total) / static_cast<double>(frames);
}

} // namespace

BENCHMARK(TightLoopVariables)->Unit(benchmark::kMillisecond);
BENCHMARK(TightLoopRegisters)->Unit(benchmark::kMillisecond);
BENCHMARK(FunctionCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(FunctionCallsOfDefineFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(DefinitionsOfDefineFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(TimelineVariablesTwoMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(FunctionCallsHalfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(CollectorPausesMillionObjects)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
