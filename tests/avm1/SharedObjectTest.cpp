// Shared objects: where they are kept, their AMF0 files, and the allowance.
#include "engine/avm1/ClassRelations.h"
#include "engine/avm1/Amf0.h"
#include "engine/avm1/SharedObjectPath.h"
#include "engine/avm1/SharedObjectStore.h"
#include "engine/avm1/SolFile.h"
#include "tests/avm1/VmFixture.h"

#include <optional>

namespace vdn::avm1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SharedObjectPath, KeepsEveryMovieInsideItsOwnFolder)
{
    struct Row {
        const char* name;
        const char* movie;
        const char* objectName;
        std::optional<const char*> localPath;
        std::optional<const char*> expected;
    };
    const Row rows[] = {
        {"local file", "/home/u/games/x.swf", "scores", std::nullopt, "localhost/home/u/games/x.swf/scores"},
        {"file URL", "file:///home/u/x.swf", "scores", std::nullopt, "localhost/home/u/x.swf/scores"},
        {"web movie", "http://games.example:8080/a/x.swf?level=2", "s", std::nullopt, "games.example/a/x.swf/s"},
        {"name with folders", "/g/x.swf", "work/addresses", std::nullopt, "localhost/g/x.swf/work/addresses"},
        {"root local path", "/g/x.swf", "s", "/", "localhost/s"},
        {"folder local path", "/g/h/x.swf", "s", "/g", "localhost/g/s"},
        {"own path as local path", "/g/x.swf", "s", "/g/x.swf", "localhost/g/x.swf/s"},
        {"local path elsewhere", "/g/x.swf", "s", "/other", std::nullopt},
        {"local path longer than the movie's", "/g/x.swf", "s", "/g/x.swf/more", std::nullopt},
        {"local path climbing", "/g/x.swf", "s", "/g/..", std::nullopt},
        {"empty name", "/g/x.swf", "", std::nullopt, std::nullopt},
        {"climbing name", "/g/x.swf", "../../../etc/passwd", std::nullopt, std::nullopt},
        {"dot segment", "/g/x.swf", "a/./b", std::nullopt, std::nullopt},
        {"empty segment", "/g/x.swf", "a//b", std::nullopt, std::nullopt},
        {"absolute name", "/g/x.swf", "/etc/x", std::nullopt, std::nullopt},
        {"space", "/g/x.swf", "high score", std::nullopt, std::nullopt},
        {"refused characters", "/g/x.swf", "a~b", std::nullopt, std::nullopt},
        {"backslash", "/g/x.swf", "..\\..\\x", std::nullopt, std::nullopt},
        {"control character", "/g/x.swf", "a\nb", std::nullopt, std::nullopt},
        {"odd characters of the movie's path", "/my games/#1.swf", "s", std::nullopt,
         "localhost/my_games/_1.swf/s"},
        {"movie path with dots", "/a/../b.swf", "s", std::nullopt, "localhost/a/__/b.swf/s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<std::string_view> localPath =
            row.localPath ? std::optional<std::string_view>(*row.localPath) : std::nullopt;
        const auto path = sharedObjectPath(row.movie, row.objectName, localPath);
        ASSERT_EQ(path.has_value(), row.expected.has_value());
        if (path) {
            EXPECT_EQ(*path, *row.expected);
        }
    }
    EXPECT_EQ(sharedObjectDomain("localhost/g/x.swf/s"), "localhost");
}

class SolFiles : public VmFixture {
protected:
    Bytes fileOf(Object* data) { return writeSolFile(vm(), "so", data); }
    // The bytes of one entry's value in a file of that one entry.
    Bytes valueBytes(const Value& value)
    {
        Object* data = vm().newObject();
        data->defineValue("v", value);
        const Bytes file = fileOf(data);
        // Header (6), tag (10), name (2 + 2), version (4), entry name (2 + 1); the entry's end byte.
        return Bytes(file.begin() + 27, file.end() - 1);
    }
    Object* read(const Bytes& file)
    {
        Object* data = vm().newObject();
        readSolFile(vm(), file, data);
        return data;
    }
    Value construct(std::string_view name, std::vector<Value> args)
    {
        return vm().construct(asFunction(vm().global()->get(vm(), name)), args);
    }
};

TEST_F(SolFiles, HeaderAndEntriesAsFlashPlayerWritesThem)
{
    Object* data = vm().newObject();
    data->defineValue("n", Value(1));
    const Bytes expected{0x00, 0xBF, 0, 0, 0, 0x1F, 'T', 'C', 'S', 'O', 0, 4, 0, 0, 0, 0, 0, 2, 's', 'o', 0, 0, 0, 0,
                         0, 1, 'n', 0x00, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x00};
    EXPECT_EQ(fileOf(data), expected);
}

TEST_F(SolFiles, ValuesByType)
{
    ArrayObject* sparse = vm().newArray();
    sparse->setElement(2, Value("x"));
    Object* withFunction = vm().newObject();
    withFunction->defineValue("f", vm().global()->get(vm(), "Object"));
    withFunction->defineValue("a", Value(true));
    Object* hidden = vm().newObject();
    hidden->defineValue("h", Value(1), PropertyFlag::DontEnum);
    struct Row {
        const char* name;
        Value value;
        Bytes expected;
    };
    const Row rows[] = {
        {"undefined", Value(), {0x06}},
        {"null", Value::null(), {0x05}},
        {"boolean", Value(true), {0x01, 0x01}},
        {"number", Value(-2.0), {0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"string", Value("hi"), {0x02, 0, 2, 'h', 'i'}},
        // The count is the length, holes and all; the elements go by name.
        {"sparse array", Value(sparse), {0x08, 0, 0, 0, 3, 0, 1, '2', 0x02, 0, 1, 'x', 0, 0, 0x09}},
        {"function left out", Value(withFunction), {0x03, 0, 1, 'a', 0x01, 0x01, 0, 0, 0x09}},
        {"hidden property left out", Value(hidden), {0x03, 0, 0, 0x09}},
        {"date", construct("Date", {Value(0)}), {0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(valueBytes(row.value), row.expected);
    }
}

TEST_F(SolFiles, AnObjectMetAgainIsAReferenceAndReadsBackAsTheSameObject)
{
    Object* shared = vm().newObject();
    shared->defineValue("k", Value(1));
    Object* data = vm().newObject();
    data->defineValue("first", Value(shared));
    data->defineValue("second", Value(shared));
    // A cycle too: it must end.
    shared->defineValue("self", Value(shared));
    Object* back = read(fileOf(data));
    Object* first = back->get(vm(), "first").objectOrNull();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(back->get(vm(), "second").objectOrNull(), first);
    EXPECT_EQ(first->get(vm(), "self").objectOrNull(), first);
    EXPECT_EQ(vm().toNumber(first->get(vm(), "k")), 1);
}

TEST_F(SolFiles, RoundTripKeepsValuesArraysAndClasses)
{
    FunctionObject* scoreClass = asFunction(vm().global()->get(vm(), "Object"));
    Object* scorePrototype = vm().newObject();
    FunctionObject* score = vm().defineClass("Score", scorePrototype, [](Vm&, Object* self, std::span<const Value>) {
        return Value(self);
    });
    vm().callMethod(Value(scoreClass), "registerClass", std::vector<Value>{Value("game.Score"), Value(score)});
    Value best = vm().construct(score, {});
    best.asObject()->set(vm(), "points", Value(1200));

    Object* data = vm().newObject();
    data->defineValue("name", Value("Ann"));
    data->defineValue("levels", Value(vm().newArray({Value(1), Value("two")})));
    data->defineValue("best", best);
    data->defineValue("when", construct("Date", {Value(86400000.0)}));
    Object* back = read(fileOf(data));

    EXPECT_EQ(vm().toString(back->get(vm(), "name")), "Ann");
    auto* levels = dynamic_cast<ArrayObject*>(back->get(vm(), "levels").objectOrNull());
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->length(), 2);
    EXPECT_EQ(vm().toString(Value(levels)), "1,two");
    Object* bestBack = back->get(vm(), "best").objectOrNull();
    ASSERT_NE(bestBack, nullptr);
    EXPECT_TRUE(isInstanceOf(vm(), Value(bestBack), Value(score)));
    EXPECT_EQ(vm().toNumber(bestBack->get(vm(), "points")), 1200);
    Object* when = back->get(vm(), "when").objectOrNull();
    ASSERT_NE(when, nullptr);
    EXPECT_TRUE(when->isDate());
    EXPECT_EQ(vm().toNumber(when->primitiveValue()), 86400000.0);
}

TEST_F(SolFiles, DamagedFilesAreRefusedAndKeepWhatCameBefore)
{
    const Bytes header{0x00, 0xBF, 0, 0, 0, 0, 'T', 'C', 'S', 'O', 0, 4, 0, 0, 0, 0, 0, 1, 'd', 0, 0, 0, 0};
    // A file of the header and these entry bytes, with its size set right.
    const auto file = [&](Bytes entries) {
        Bytes bytes = header;
        bytes.insert(bytes.end(), entries.begin(), entries.end());
        const auto size = static_cast<std::uint32_t>(bytes.size() - 6);
        bytes[4] = static_cast<std::uint8_t>(size >> 8);
        bytes[5] = static_cast<std::uint8_t>(size);
        return bytes;
    };
    const Bytes good{0, 1, 'a', 0x01, 0x01, 0};
    Bytes deep = good;
    deep.insert(deep.end(), {0, 1, 'b'});
    for (int i = 0; i < 1000; ++i)
        deep.insert(deep.end(), {0x03, 0, 1, 'x'});
    struct Row {
        const char* name;
        Bytes bytes;
    };
    const Row rows[] = {
        {"string past the end", file({0, 1, 'a', 0x01, 0x01, 0, 0, 1, 'b', 0x02, 0xFF, 0xFF, 'x'})},
        {"reference to no object", file({0, 1, 'a', 0x01, 0x01, 0, 0, 1, 'b', 0x07, 0, 0, 0})},
        {"strict array longer than the file", file({0, 1, 'a', 0x01, 0x01, 0, 0, 1, 'b', 0x0A, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"long string longer than the file", file({0, 1, 'a', 0x01, 0x01, 0, 0, 1, 'b', 0x0C, 0x7F, 0xFF, 0xFF, 0xFF})},
        {"object without its end", file({0, 1, 'a', 0x01, 0x01, 0, 0, 1, 'b', 0x03, 0, 1, 'k', 0x05})},
        {"nesting without end", file(deep)},
        {"unknown type", file({0, 1, 'a', 0x01, 0x01, 0, 0, 1, 'b', 0x11})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Object* data = vm().newObject();
        EXPECT_THROW(readSolFile(vm(), row.bytes, data), Amf0Error);
        EXPECT_TRUE(vm().toBoolean(data->get(vm(), "a")));
    }
    struct Header {
        const char* name;
        Bytes bytes;
    };
    Bytes amf3 = file(good);
    amf3[22] = 3;
    Bytes oversized = file(good);
    oversized[5] = 0xFF;
    const Header headers[] = {
        {"empty", {}},
        {"no signature", Bytes(40, 0)},
        {"AMF3 file", amf3},
        {"size past the end", oversized},
    };
    for (const Header& row : headers) {
        SCOPED_TRACE(row.name);
        Object* data = vm().newObject();
        EXPECT_THROW(readSolFile(vm(), row.bytes, data), Amf0Error);
    }
}

// A movie's shared objects through the class, on a store the test keeps.
class SharedObjectClass : public VmFixture {
protected:
    void makeVmOnStore()
    {
        makeVm(8);
        PlayerServices services;
        services.movieUrl = "/games/x.swf";
        services.sharedObjects = store;
        vm().services().setPlayer(services);
    }
    Value getLocal(std::vector<Value> args)
    {
        return vm().callMethod(vm().global()->get(vm(), "SharedObject"), "getLocal", args);
    }

    std::shared_ptr<MemorySharedObjectStore> store = std::make_shared<MemorySharedObjectStore>();
};

TEST_F(SharedObjectClass, DataSurviveTheMovieAndComeBackNextRun)
{
    makeVmOnStore();
    const Value so = getLocal({Value("progress")});
    ASSERT_TRUE(so.isObject());
    EXPECT_TRUE(getLocal({Value("progress")}).identical(so));
    so.asObject()->get(vm(), "data").asObject()->set(vm(), "level", Value(7));
    // Not flushed by the script: the movie's end writes it.
    makeVmOnStore();
    ASSERT_EQ(store->files().count("localhost/games/x.swf/progress"), 1u);
    const Value again = getLocal({Value("progress")});
    EXPECT_EQ(vm().toNumber(again.asObject()->get(vm(), "data").asObject()->get(vm(), "level")), 7);

    vm().callMethod(again, "clear", {});
    EXPECT_EQ(store->files().count("localhost/games/x.swf/progress"), 0u);
    EXPECT_EQ(vm().toNumber(vm().callMethod(again, "getSize", {})), 0);
    EXPECT_TRUE(getLocal({Value("../escape")}).isNull());
    EXPECT_TRUE(getLocal({Value("s"), Value("/elsewhere")}).isNull());
}

// The movie's end writes an XML value by its toString, which a movie can
// make a script that never ends.
TEST_F(SharedObjectClass, TheWritingAtTheMoviesEndIsHeldToTheTimeLimit)
{
    makeVmOnStore();
    vm().setScriptLimits({256, std::chrono::milliseconds(50)});
    A endless;
    endless.label("top").jump("top");
    A script;
    script.push({"s", "s", 1, "SharedObject"}).op(ActionCode::GetVariable).push({"getLocal"});
    script.op(ActionCode::CallMethod).op(ActionCode::SetVariable);
    script.push({"x", 0, "XML"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
    script.push({"x"}).op(ActionCode::GetVariable).push({"toString"}).defineFunction("", {}, endless);
    script.op(ActionCode::SetMember);
    script.push({"s"}).op(ActionCode::GetVariable).push({"data"}).op(ActionCode::GetMember).push({"x"});
    script.push({"x"}).op(ActionCode::GetVariable).op(ActionCode::SetMember);
    run(script);
    const auto start = std::chrono::steady_clock::now();
    makeVmOnStore();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(store->files().count("localhost/games/x.swf/s"), 0u);
}

// An XML value whose toString throws, written at the movie's end: the
// exception is told as uncaught once the writing is done, and the values
// before and after it are written all the same.
TEST_F(SharedObjectClass, AThrowWhileTheMoviesEndWritesCostsNoOtherValue)
{
    makeVmOnStore();
    A thrower;
    thrower.push({"broken"}).op(ActionCode::Throw);
    A script;
    script.push({"s", "s", 1, "SharedObject"}).op(ActionCode::GetVariable).push({"getLocal"});
    script.op(ActionCode::CallMethod).op(ActionCode::SetVariable);
    script.push({"x", 0, "XML"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
    script.push({"x"}).op(ActionCode::GetVariable).push({"toString"}).defineFunction("", {}, thrower);
    script.op(ActionCode::SetMember);
    for (const char* name : {"before", "x", "after"}) {
        script.push({"s"}).op(ActionCode::GetVariable).push({"data"}).op(ActionCode::GetMember).push({name});
        if (std::string_view(name) == "x")
            script.push({"x"}).op(ActionCode::GetVariable);
        else
            script.push({7});
        script.op(ActionCode::SetMember);
    }
    run(script);
    makeVmOnStore();
    EXPECT_EQ(host.lines, Lines{"Warning: Uncaught exception, broken"});
    Object* data = getLocal({Value("s")}).asObject()->get(vm(), "data").asObject();
    EXPECT_EQ(vm().toNumber(data->get(vm(), "before")), 7);
    EXPECT_EQ(vm().toNumber(data->get(vm(), "after")), 7);
    EXPECT_TRUE(data->get(vm(), "x").isObject());
}

TEST_F(SharedObjectClass, FlushWithinTheDomainsAllowanceOnly)
{
    makeVmOnStore();
    // Another movie of the same domain already takes 60 kB.
    store->save("localhost/other.swf/big", Bytes(60 * 1024, 0));
    const Value so = getLocal({Value("s")});
    Object* data = so.asObject()->get(vm(), "data").asObject();
    data->set(vm(), "small", Value(std::string(1000, 'a')));
    EXPECT_TRUE(vm().toBoolean(vm().callMethod(so, "flush", {})));
    EXPECT_GT(vm().toNumber(vm().callMethod(so, "getSize", {})), 1000);
    // Asking for more room than is left fails as an over-large write does.
    EXPECT_FALSE(vm().toBoolean(vm().callMethod(so, "flush", std::vector<Value>{Value(50 * 1024)})));
    data->set(vm(), "large", Value(std::string(50 * 1024, 'b')));
    const Value result = vm().callMethod(so, "flush", {});
    EXPECT_TRUE(result.isBoolean() && !result.asBoolean());
    // The file keeps what the last good flush wrote.
    Object* stored = vm().newObject();
    readSolFile(vm(), *store->load("localhost/games/x.swf/s"), stored);
    EXPECT_TRUE(stored->get(vm(), "large").isUndefined());
    EXPECT_EQ(vm().toString(stored->get(vm(), "small")).size(), 1000u);
}

} // namespace
} // namespace vdn::avm1::test
