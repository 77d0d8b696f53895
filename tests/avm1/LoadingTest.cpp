// What scripts load and the XML trees they build: answers come through the
// loader later and reach onData and onLoad, a waiting object survives
// collection, and a tree never becomes a cycle or too deep to write out.
#include "engine/avm1/Loads.h"
#include "engine/avm1/VmError.h"
#include "tests/avm1/VmFixture.h"

#include <utility>

namespace vdn::avm1::test {
namespace {

// Keeps each request until the test answers it.
class QueueLoader : public core::ResourceLoader {
public:
    void fetch(core::ResourceRequest request, Completion completion) override
    {
        waiting.emplace_back(std::move(request), std::move(completion));
    }
    std::shared_ptr<core::BitmapBuffer> decodePicture(const std::vector<std::uint8_t>&) override { return nullptr; }
    void answer(std::size_t index, core::ResourceResponse response) { waiting.at(index).second(std::move(response)); }

    std::vector<std::pair<core::ResourceRequest, Completion>> waiting;
};

class LoadingHost : public RecordingHost {
public:
    LoadingHost() { m_loads.setLoader(&loader); }
    Loads* loads() override { return &m_loads; }
    void markRoots(Tracer& tracer) override { m_loads.markRoots(tracer); }

    QueueLoader loader;

private:
    Loads m_loads;
};

core::ResourceResponse loadedText(std::string_view text)
{
    core::ResourceResponse response;
    response.outcome = core::ResourceResponse::Outcome::Loaded;
    response.bytes.assign(text.begin(), text.end());
    return response;
}

class LoadingTest : public ::testing::Test {
protected:
    LoadingTest() : m_vm(host, 8) {}

    Object* make(std::string_view className)
    {
        return m_vm.construct(asFunction(m_vm.global()->get(m_vm, className)), {}).asObject();
    }
    Value call(Object* object, std::string_view method, std::vector<Value> args = {})
    {
        return m_vm.callMethod(Value(object), method, args);
    }
    // onLoad traces whether the load succeeded.
    void traceOnLoad(Object* object)
    {
        object->set(m_vm, "onLoad", Value(m_vm.newNative([](Vm& vm, Object*, std::span<const Value> args) {
                        vm.host().trace(vm.toString(argument(args, 0)));
                        return Value();
                    })));
    }

    LoadingHost host;
    Vm m_vm;
};

TEST_F(LoadingTest, LoadVarsHearsOfItsLoadOnlyWhenTheAnswerComes)
{
    Object* variables = make("LoadVars");
    traceOnLoad(variables);
    EXPECT_TRUE(m_vm.toBoolean(call(variables, "load", {Value("data.txt")})));
    ASSERT_EQ(host.loader.waiting.size(), 1u);
    EXPECT_EQ(host.loader.waiting[0].first.url, "data.txt");
    EXPECT_TRUE(host.lines.empty());
    EXPECT_EQ(m_vm.toString(call(variables, "getBytesLoaded")), "0");

    host.loader.answer(0, loadedText("a=1&b=two%20words"));
    EXPECT_EQ(host.lines, Lines{"true"});
    EXPECT_EQ(m_vm.toString(variables->get(m_vm, "b")), "two words");
    EXPECT_EQ(m_vm.toString(call(variables, "getBytesTotal")), "17");
    EXPECT_TRUE(m_vm.toBoolean(variables->get(m_vm, "loaded")));
}

// A load replaced by another into the same place, or cancelled, is still
// on its way at the loader, which cannot take it back: it counts until its
// answer comes.
TEST_F(LoadingTest, LoadsReplacedOrCancelledCountUntilTheirAnswersCome)
{
    Loads loads;
    loads.setLoader(&host.loader);
    Object* owner = m_vm.newObject();
    const auto ignore = [](Vm&, Object*, const core::ResourceResponse&) {};
    const auto ask = [&](std::string target) {
        return loads.start(m_vm, owner, core::ResourceRequest{"movie.swf"}, ignore, nullptr, std::move(target));
    };
    for (int load = 0; load < 1000; ++load)
        ask("_level1");
    EXPECT_EQ(host.loader.waiting.size(), Loads::MaximumPendingLoads);
    EXPECT_FALSE(ask("_level2"));
    loads.cancel(owner);
    EXPECT_FALSE(ask("_level2"));
    for (std::size_t answered = 0; answered < Loads::MaximumPendingLoads; ++answered)
        host.loader.answer(answered, loadedText(""));
    EXPECT_TRUE(ask("_level2"));
}

TEST_F(LoadingTest, AFailedLoadSaysSoAndSetsNothing)
{
    for (const auto outcome : {core::ResourceResponse::Outcome::NotFound, core::ResourceResponse::Outcome::Refused,
                               core::ResourceResponse::Outcome::HostNotFound}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        Object* document = make("XML");
        traceOnLoad(document);
        call(document, "load", {Value("missing.xml")});
        core::ResourceResponse response;
        response.outcome = outcome;
        host.lines.clear();
        host.loader.answer(host.loader.waiting.size() - 1, response);
        EXPECT_EQ(host.lines, Lines{"false"});
        EXPECT_FALSE(document->get(m_vm, "loaded").isBoolean() && m_vm.toBoolean(document->get(m_vm, "loaded")));
    }
}

// A post carries the script's variables or document and its headers, and
// nothing else; the answer goes to the target.
TEST_F(LoadingTest, SendAndLoadPostsOnlyWhatTheScriptGave)
{
    Object* variables = make("LoadVars");
    variables->set(m_vm, "name", Value("a b"));
    call(variables, "addRequestHeader", {Value("X-One"), Value("1")});
    Object* document = make("XML");
    call(document, "parseXML", {Value("<q/>")});
    call(document, "addRequestHeader", {Value(m_vm.newArray({Value("X-Two"), Value("2"), Value("X-Odd")}))});
    Object* target = make("LoadVars");
    traceOnLoad(target);
    call(variables, "sendAndLoad", {Value("form.cgi"), Value(target), Value("POST")});
    call(document, "sendAndLoad", {Value("xml.cgi"), Value(target)});
    ASSERT_EQ(host.loader.waiting.size(), 2u);
    using Headers = std::vector<std::pair<std::string, std::string>>;
    const core::ResourceRequest& form = host.loader.waiting[0].first;
    EXPECT_EQ(form.method, core::ResourceRequest::Method::Post);
    EXPECT_EQ(form.body, "name=a%20b");
    EXPECT_EQ(form.headers, (Headers{{"X-One", "1"}}));
    const core::ResourceRequest& xml = host.loader.waiting[1].first;
    EXPECT_EQ(xml.body, "<q />");
    EXPECT_EQ(xml.headers, (Headers{{"X-Two", "2"}}));
    host.loader.answer(0, loadedText("reply=yes"));
    EXPECT_EQ(m_vm.toString(target->get(m_vm, "reply")), "yes");
}

// A timeline's loadVariables with GET or POST sends the timeline's
// variables along, as a query after the URL's own or as the body; without
// a method it sends nothing.
TEST_F(LoadingTest, LoadVariablesSendsTheTimelinesVariablesByItsMethod)
{
    FunctionObject* loadVariables = asFunction(m_vm.prototypes().movieClip->get(m_vm, "loadVariables"));
    ASSERT_NE(loadVariables, nullptr);
    Object* timeline = m_vm.newObject();
    timeline->set(m_vm, "score", Value("10 pts"));
    timeline->set(m_vm, "name", Value("x&y"));
    struct Row {
        std::vector<Value> args;
        const char* url;
        const char* body;
        core::ResourceRequest::Method method;
    };
    const Row rows[] = {
        {{Value("save.cgi"), Value("POST")}, "save.cgi", "name=x%26y&score=10%20pts", core::ResourceRequest::Method::Post},
        {{Value("save.cgi?v=1"), Value("get")}, "save.cgi?v=1&name=x%26y&score=10%20pts", "",
         core::ResourceRequest::Method::Get},
        {{Value("save.cgi")}, "save.cgi", "", core::ResourceRequest::Method::Get},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        m_vm.call(loadVariables, Value(timeline), rows[i].args);
        ASSERT_EQ(host.loader.waiting.size(), i + 1);
        const core::ResourceRequest& request = host.loader.waiting[i].first;
        EXPECT_EQ(request.url, rows[i].url);
        EXPECT_EQ(request.body, rows[i].body);
        EXPECT_EQ(request.method, rows[i].method);
    }
}

TEST_F(LoadingTest, RefusedSchemesAreNotRequested)
{
    Object* variables = make("LoadVars");
    EXPECT_FALSE(m_vm.toBoolean(call(variables, "load", {Value(" javascript:alert(1)")})));
    EXPECT_FALSE(m_vm.toBoolean(call(variables, "load", {Value("file:///etc/passwd")})));
    EXPECT_TRUE(host.loader.waiting.empty());
}

// Nothing but the pending load refers to the XML object: it must still be
// there, and parsed into, when the answer comes.
TEST_F(LoadingTest, AnObjectWaitingForItsAnswerSurvivesCollection)
{
    Object* document = make("XML");
    traceOnLoad(document);
    call(document, "load", {Value("a.xml")});
    m_vm.collectGarbage();
    host.loader.answer(0, loadedText("<a><b/></a>"));
    EXPECT_EQ(host.lines, Lines{"true"});
}

TEST_F(LoadingTest, AFaultInTheAnswersScriptStopsOnlyThatScript)
{
    Object* variables = make("LoadVars");
    variables->set(m_vm, "onLoad", Value(m_vm.newNative([](Vm&, Object*, std::span<const Value>) -> Value {
                       throw ScriptThrow{Value("broken")};
                   })));
    call(variables, "load", {Value("x.txt")});
    host.loader.answer(0, loadedText("a=1"));
    EXPECT_EQ(host.lines, Lines{"Warning: Uncaught exception, broken"});
}

TEST_F(LoadingTest, ATreeNeverTakesInItsOwnAncestor)
{
    Object* document = make("XML");
    call(document, "parseXML", {Value("<a><b><c/></b></a>")});
    Object* a = document->get(m_vm, "firstChild").asObject();
    Object* c = a->get(m_vm, "firstChild").asObject()->get(m_vm, "firstChild").asObject();
    call(c, "appendChild", {Value(a)});
    call(c, "appendChild", {Value(c)});
    EXPECT_EQ(m_vm.toString(Value(document)), "<a><b><c /></b></a>");
    call(document, "appendChild", {Value(c)});
    EXPECT_EQ(m_vm.toString(Value(document)), "<a><b /></a><c />");
    EXPECT_EQ(m_vm.toString(a->get(m_vm, "firstChild").asObject()->get(m_vm, "childNodes")), "");
}

// A script can chain nodes deeper than the C++ stack would take by recursion.
TEST_F(LoadingTest, DeepTreesAreWrittenOutAndClonedWithoutRecursion)
{
    Object* document = make("XML");
    Object* node = document;
    constexpr int depth = 200000;
    for (int i = 0; i < depth; ++i) {
        Object* child = call(document, "createElement", {Value("n")}).asObject();
        call(node, "appendChild", {Value(child)});
        node = child;
    }
    Object* copy = call(document, "cloneNode", {Value(true)}).asObject();
    const std::string markup = m_vm.toString(Value(copy));
    EXPECT_EQ(markup.size(), std::string("<n>").size() * (depth - 1) + std::string("</n>").size() * (depth - 1) +
                                 std::string("<n />").size());
}

} // namespace
} // namespace vdn::avm1::test
