// How deep the getter, setter and watcher of one property nest when they
// read and write properties again, and what such reads and writes give
// once the calls nest no deeper.
#include "tests/avm1/VmFixture.h"

#include <algorithm>

namespace vdn::avm1::test {
namespace {

// What the callbacks below do and saw, one row at a time.
struct Log {
    std::vector<std::string> calls;
    // The object and property each callback reads or writes in turn.
    Object* other = nullptr;
    const char* otherName = "p";
};
Log g_log;

Value readsOther(Vm& vm, Object* self, std::span<const Value>)
{
    g_log.calls.push_back("get " + vm.toString(Value(self->get(vm, "tag"))));
    return (g_log.other ? g_log.other : self)->get(vm, g_log.otherName);
}

Value writesOther(Vm& vm, Object* self, std::span<const Value> args)
{
    g_log.calls.push_back("set " + vm.toString(Value(self->get(vm, "tag"))) + " " + vm.toString(argument(args, 0)));
    (g_log.other ? g_log.other : self)->set(vm, g_log.otherName, Value("inner"));
    return Value();
}

Value readsItselfInSetter(Vm& vm, Object* self, std::span<const Value>)
{
    g_log.calls.push_back("set");
    return self->get(vm, "p");
}

Value writesItselfInGetter(Vm& vm, Object* self, std::span<const Value>)
{
    g_log.calls.push_back("get");
    self->set(vm, "p", Value("inner"));
    return Value("got");
}

Value answers(Vm&, Object*, std::span<const Value>)
{
    g_log.calls.push_back("get");
    return Value("got");
}

Value notes(Vm& vm, Object*, std::span<const Value> args)
{
    g_log.calls.push_back("set " + vm.toString(argument(args, 0)));
    return Value();
}

// Reads the property, then writes it, and makes the write "made".
Value watcherReadsAndWrites(Vm& vm, Object* self, std::span<const Value> args)
{
    g_log.calls.push_back("watch " + vm.toString(argument(args, 2)) + " reads " + vm.toString(self->get(vm, "p")));
    self->set(vm, "p", Value("inner"));
    return Value("made");
}

class PropertyNesting : public VmFixture {
protected:
    void SetUp() override
    {
        makeVm(7);
        g_log = Log{};
    }

    Object* withAccessor(NativeFunction getter, NativeFunction setter, const char* tag, const char* name = "p")
    {
        Object* object = vm().newObject();
        object->set(vm(), "tag", Value(tag));
        addAccessor(object, name, getter, setter);
        return object;
    }

    void addAccessor(Object* object, const char* name, NativeFunction getter, NativeFunction setter)
    {
        vm().callMethod(Value(object), "addProperty",
                        std::vector<Value>{Value(name), Value(vm().newNative(getter)),
                                           setter ? Value(vm().newNative(setter)) : Value::null()});
    }

    static std::size_t count(const std::string& call)
    {
        return static_cast<std::size_t>(std::count(g_log.calls.begin(), g_log.calls.end(), call));
    }
};

// A getter or setter that reads or writes its own property nests 65 deep;
// the innermost read answers the value the property holds, which is what
// the outermost write gave (undefined before any), and the innermost write
// stores without calling.
TEST_F(PropertyNesting, AnAccessorOfItsOwnPropertyNests65Deep)
{
    Object* object = withAccessor(&readsOther, &writesOther, "o");
    EXPECT_TRUE(object->get(vm(), "p").isUndefined());
    EXPECT_EQ(count("get o"), 65u);

    g_log.calls.clear();
    object->set(vm(), "p", Value("outer"));
    EXPECT_EQ(count("set o outer"), 1u);
    EXPECT_EQ(count("set o inner"), 64u);

    g_log.calls.clear();
    EXPECT_EQ(vm().toString(object->get(vm(), "p")), "outer");
    EXPECT_EQ(count("get o"), 65u);
    // The chain unwound: the next write nests as deep again.
    g_log.calls.clear();
    object->set(vm(), "p", Value("again"));
    EXPECT_EQ(g_log.calls.size(), 65u);
}

Value readsTwin(Vm& vm, Object* self, std::span<const Value>)
{
    g_log.calls.push_back("get " + vm.toString(self->get(vm, "tag")));
    return self->get(vm, "twin").objectOrNull()->get(vm, "p");
}

// The depth is the property's: two objects' properties that read each
// other nest 65 each, even with one getter function; a property on a
// prototype is one property through whichever object it is reached.
TEST_F(PropertyNesting, EachPropertyCountsItsOwnDepth)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one prototype's property" : "two objects' properties");
        g_log = Log{};
        FunctionObject* getter = vm().newNative(&readsTwin);
        Object* prototype = vm().newObject();
        Object* first = vm().heap().make<Object>(prototype);
        Object* second = vm().heap().make<Object>(prototype);
        for (Object* object : shared ? std::vector<Object*>{prototype} : std::vector<Object*>{first, second})
            vm().callMethod(Value(object), "addProperty", std::vector<Value>{Value("p"), Value(getter), Value::null()});
        first->set(vm(), "tag", Value("a"));
        second->set(vm(), "tag", Value("b"));
        first->set(vm(), "twin", Value(second));
        second->set(vm(), "twin", Value(first));
        EXPECT_TRUE(first->get(vm(), "p").isUndefined());
        EXPECT_EQ(count("get a"), shared ? 33u : 65u);
        EXPECT_EQ(count("get b"), shared ? 32u : 65u);
    }
}

// The getter, setter and watcher calls of a property count together: a
// setter and a getter that call each other nest 65 calls in all, 33 and
// 32, and a read or write that starts the chain from the other end runs as
// deep again; a watcher's read is answered the held value once 65 calls
// nest.
TEST_F(PropertyNesting, GetterSetterAndWatcherCallsShareOneDepth)
{
    Object* object = withAccessor(&writesItselfInGetter, &readsItselfInSetter, "o");
    object->set(vm(), "p", Value("outer"));
    EXPECT_EQ(count("set"), 33u);
    EXPECT_EQ(count("get"), 32u);
    g_log.calls.clear();
    EXPECT_EQ(vm().toString(object->get(vm(), "p")), "got");
    EXPECT_EQ(count("get"), 33u);
    EXPECT_EQ(count("set"), 32u);

    // A watcher runs first and the setter is given what it made, after
    // the watcher is done: the 65th watcher's write stores, its read
    // answers that, and each of the 65 settings still reaches the setter.
    g_log = Log{};
    Object* watched = withAccessor(&answers, &notes, "w");
    vm().callMethod(Value(watched), "watch",
                    std::vector<Value>{Value("p"), Value(vm().newNative(&watcherReadsAndWrites))});
    watched->set(vm(), "p", Value("outer"));
    EXPECT_EQ(count("watch outer reads got"), 1u);
    EXPECT_EQ(count("watch inner reads got"), 63u);
    EXPECT_EQ(count("watch inner reads undefined"), 1u);
    EXPECT_EQ(count("get"), 64u);
    EXPECT_EQ(count("set made"), 65u);

    // A plain property's watcher nests as deep; the innermost write stores
    // as given and each watcher's answer is stored after it.
    g_log = Log{};
    Object* plain = vm().newObject();
    vm().callMethod(Value(plain), "watch",
                    std::vector<Value>{Value("p"), Value(vm().newNative(&watcherReadsAndWrites))});
    plain->set(vm(), "p", Value("outer"));
    EXPECT_EQ(count("watch outer reads undefined"), 1u);
    EXPECT_EQ(count("watch inner reads undefined"), 64u);
    EXPECT_EQ(vm().toString(plain->get(vm(), "p")), "made");
}

} // namespace
} // namespace vdn::avm1::test
