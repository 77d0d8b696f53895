// The built-in classes without display objects, as tables of calls.
#include "engine/avm1/UrlEncoding.h"
#include "engine/core/TextFonts.h"
#include "tests/avm1/VmFixture.h"

#include <array>
#include <cmath>

namespace vdn::avm1::test {
namespace {

class Builtins : public VmFixture {
protected:
    std::string callText(const Value& receiver, std::string_view method, std::vector<Value> args)
    {
        return vm().toString(vm().callMethod(receiver, method, args));
    }
    Value global(std::string_view name) { return vm().global()->get(vm(), name); }
    Value construct(std::string_view name, std::vector<Value> args)
    {
        return vm().construct(asFunction(global(name)), args);
    }
};

TEST_F(Builtins, StringMethods)
{
    struct Row {
        const char* receiver;
        const char* method;
        std::vector<Value> args;
        const char* expected;
    };
    const Row rows[] = {
        {"hello", "charAt", {Value(1)}, "e"},
        {"hello", "charAt", {Value(9)}, ""},
        {"hello", "charCodeAt", {Value(0)}, "104"},
        {"hello", "charCodeAt", {Value(9)}, "NaN"},
        {"hello", "indexOf", {Value("l")}, "2"},
        {"hello", "indexOf", {Value("l"), Value(3)}, "3"},
        {"hello", "lastIndexOf", {Value("l")}, "3"},
        {"hello", "lastIndexOf", {Value("z")}, "-1"},
        {"hello", "substr", {Value(1), Value(3)}, "ell"},
        {"hello", "substr", {Value(-3)}, "llo"},
        {"hello", "substring", {Value(3), Value(1)}, "el"},
        {"hello", "substring", {Value(-2), Value(2)}, "he"},
        {"hello", "slice", {Value(-3), Value(-1)}, "ll"},
        {"hello", "slice", {Value(3), Value(1)}, ""},
        {"a,b,,c", "split", {Value(",")}, "a,b,,c"},
        {"abc", "split", {Value("")}, "a,b,c"},
        {"a-b-c", "split", {Value("-"), Value(2)}, "a,b"},
        {"MiXeD", "toUpperCase", {}, "MIXED"},
        {"MiXeD", "toLowerCase", {}, "mixed"},
        {"ab", "concat", {Value(1), Value(true)}, "ab1true"},
        {"h\xC3\xA9llo", "charAt", {Value(1)}, "\xC3\xA9"},
        {"h\xC3\xA9llo", "substr", {Value(1), Value(2)}, "\xC3\xA9l"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.receiver) + "." + row.method);
        EXPECT_EQ(callText(Value(row.receiver), row.method, row.args), row.expected);
    }
    Object* wrapper = vm().toObject(Value("h\xC3\xA9llo"));
    EXPECT_EQ(vm().toNumber(wrapper->get(vm(), "length")), 5);
    EXPECT_EQ(vm().toString(vm().call(asFunction(asFunction(global("String"))->get(vm(), "fromCharCode")), Value(),
                                      std::vector<Value>{Value(72), Value(105)})),
              "Hi");
}

// serverString gathers every capability under its short name, in the
// player's order, yes-or-no ones as t and f and the rest URL-encoded.
TEST_F(Builtins, CapabilitiesAreAllListedInTheServerString)
{
    Object* capabilities = global("System").objectOrNull()->get(vm(), "capabilities").objectOrNull();
    ASSERT_NE(capabilities, nullptr);
    const std::string serverString = vm().toString(capabilities->get(vm(), "serverString"));
    std::vector<std::string> codes;
    for (const auto& [code, value] : decodeVariables(serverString))
        codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<std::string>{"A", "SA", "SV", "EV", "MP3", "AE", "VE", "ACC", "PR", "SP", "SB",
                                                "DEB", "V", "M", "R", "DP", "COL", "AR", "OS", "L", "IME", "PT",
                                                "AVD", "LFD"}));
    EXPECT_NE(serverString.find("&V=LNX%20"), std::string::npos);
    EXPECT_NE(serverString.find("&R=1536x864&"), std::string::npos);
    for (const char* name : {"hasAudioEncoder", "hasEmbeddedVideo", "hasIME", "hasScreenBroadcast", "hasScreenPlayback",
                             "hasStreamingAudio", "hasStreamingVideo", "hasVideoEncoder"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(capabilities->get(vm(), name).isBoolean());
    }
}

// System.exactSettings starts true from SWF 7 on, and a script may set it.
TEST_F(Builtins, ExactSettingsStartByTheMoviesVersion)
{
    for (const int version : {5, 6, 7, 8}) {
        makeVm(version);
        SCOPED_TRACE(version);
        Object* system = global("System").objectOrNull();
        EXPECT_EQ(vm().toBoolean(system->get(vm(), "exactSettings")), version >= 7);
        system->set(vm(), "exactSettings", Value(version < 7));
        EXPECT_EQ(vm().toBoolean(system->get(vm(), "exactSettings")), version < 7);
    }
}

// call and apply hand an object through as it is, make a primitive an
// object of its class, and run with _global for undefined and null.
TEST_F(Builtins, CallAndApplyMakeTheirThisAnObject)
{
    A body;
    body.push({"this"}).op(ActionCode::GetVariable).op(ActionCode::Return);
    A script;
    script.defineFunction("self", {}, body);
    run(script);
    const Value self = global("self");
    const Value object(vm().newObject());
    struct Row {
        Value given;
        const char* text;
    };
    const Row rows[] = {{Value(123), "123"}, {Value("s"), "s"}, {Value(true), "true"}};
    for (const char* method : {"call", "apply"}) {
        SCOPED_TRACE(method);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.text);
            const Value got = vm().callMethod(self, method, std::vector<Value>{row.given});
            ASSERT_TRUE(got.isObject());
            EXPECT_EQ(vm().toString(got), row.text);
        }
        EXPECT_EQ(vm().callMethod(self, method, std::vector<Value>{object}).objectOrNull(), object.objectOrNull());
        for (const Value& none : {Value(), Value::null()})
            EXPECT_EQ(vm().callMethod(self, method, std::vector<Value>{none}).objectOrNull(), vm().global());
        EXPECT_EQ(vm().callMethod(self, method, {}).objectOrNull(), vm().global());
    }
    // A built-in method called on a primitive works on its text.
    Object* stringPrototype = global("String").objectOrNull()->get(vm(), "prototype").objectOrNull();
    EXPECT_EQ(callText(stringPrototype->get(vm(), "toUpperCase"), "call", {Value("abc")}), "ABC");
    EXPECT_EQ(callText(stringPrototype->get(vm(), "charAt"), "call", {Value(123), Value(1)}), "2");
}

// The player's start-up script leaves its variable o on _global, set to null.
TEST_F(Builtins, EveryMovieFindsGlobalONull)
{
    for (const int version : {5, 8}) {
        makeVm(version);
        A script;
        script.push({"o"}).op(ActionCode::GetVariable).op(ActionCode::TypeOf).op(ActionCode::Trace);
        EXPECT_EQ(run(script), (Lines{"null"}));
        EXPECT_TRUE(vm().global()->hasOwn(vm(), "o"));
    }
}

// sortOn orders objects by fields they hold themselves, with one set of
// options or one per field; a field from a prototype or an addProperty
// compares as undefined, after the numbers and names.
TEST_F(Builtins, SortOnComparesTheElementsOwnFields)
{
    // Elements "p", "q", "r", "s", "t": v is 10, 9, 100, inherited, a getter;
    // w is "b", "a", "a", "c", "d".
    Object* prototype = vm().newObject();
    prototype->set(vm(), "v", Value(1));
    A getter;
    getter.push({1}).op(ActionCode::Return);
    A script;
    script.defineFunction("one", {}, getter);
    run(script);
    const auto makeArray = [&] {
        std::vector<Value> elements;
        const std::vector<std::pair<const char*, Value>> rows = {
            {"p", Value(10)}, {"q", Value(9)}, {"r", Value(100)}, {"s", Value()}, {"t", Value()}};
        const char* w[] = {"b", "a", "a", "c", "d"};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Object* element = vm().newObject();
            element->set(vm(), "id", Value(rows[i].first));
            element->set(vm(), "w", Value(w[i]));
            if (i < 3)
                element->set(vm(), "v", rows[i].second);
            if (i == 3)
                element->setPrototype(prototype);
            if (i == 4)
                element->defineAccessor("v", asFunction(global("one")), nullptr);
            elements.push_back(Value(element));
        }
        return Value(vm().newArray(std::move(elements)));
    };
    const auto ids = [&](const Value& array) {
        std::string out;
        Object* list = array.objectOrNull();
        const int length = static_cast<int>(vm().toNumber(list->get(vm(), "length")));
        for (int i = 0; i < length; ++i)
            out += vm().toString(list->get(vm(), std::to_string(i)).objectOrNull()->get(vm(), "id"));
        return out;
    };
    const double numeric = 16, descending = 2, unique = 4, indexed = 8;
    struct Row {
        std::vector<Value> args;
        const char* order;
    };
    const Row rows[] = {
        {{Value("v"), Value(numeric)}, "qprst"},
        {{Value("v")}, "prqst"},
        {{Value("v"), Value(numeric + descending)}, "strpq"},
        {{Value(vm().newArray({Value("w"), Value("v")})), Value(vm().newArray({Value(0), Value(numeric + descending)}))},
         "rqpst"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.order);
        const Value array = makeArray();
        vm().callMethod(array, "sortOn", row.args);
        EXPECT_EQ(ids(array), row.order);
    }
    const Value array = makeArray();
    EXPECT_EQ(vm().toString(vm().callMethod(array, "sortOn", std::vector<Value>{Value("v"), Value(numeric + indexed)})),
              "1,0,2,3,4");
    EXPECT_EQ(ids(array), "pqrst");
    EXPECT_EQ(vm().toString(vm().callMethod(array, "sortOn", std::vector<Value>{Value("w"), Value(unique)})), "0");
    EXPECT_EQ(ids(array), "pqrst");
}

// TextField.getFontList lists the families the font engine knows.
TEST_F(Builtins, FontListComesFromTheFontEngine)
{
    class TwoFamilies : public core::DeviceFontMetrics {
    public:
        double advance(const core::DeviceFont& font, char16_t character) const override
        {
            return estimate().advance(font, character);
        }
        double ascent(const core::DeviceFont& font) const override { return estimate().ascent(font); }
        double descent(const core::DeviceFont& font) const override { return estimate().descent(font); }
        std::vector<std::string> families() const override { return {"Liberation Sans", "DejaVu Serif"}; }
    };
    const core::DeviceFontMetrics* installed = &core::DeviceFontMetrics::current();
    const TwoFamilies fonts;
    core::DeviceFontMetrics::install(&fonts);
    const Value list = vm().callMethod(global("TextField"), "getFontList", {});
    core::DeviceFontMetrics::install(installed);
    ASSERT_NE(dynamic_cast<ArrayObject*>(list.objectOrNull()), nullptr);
    EXPECT_EQ(vm().toString(list), "Liberation Sans,DejaVu Serif");
}

// SWF 5 code splits at commas when no separator is given, keeps the text
// whole for an empty one, and reads 0 past the end of a string's codes.
TEST_F(Builtins, StringSplitAndCharCodeAtFollowTheVersion)
{
    struct Row {
        const char* method;
        std::vector<Value> args;
        const char* swf5;
        const char* swf6;
    };
    const Row rows[] = {
        {"split", {}, "a|b|c", "a,b,c"},
        {"split", {Value()}, "a|b|c", "a,b,c"},
        {"split", {Value("")}, "a,b,c", "a|,|b|,|c"},
        {"split", {Value(",")}, "a|b|c", "a|b|c"},
        {"charCodeAt", {Value(5)}, "0", "NaN"},
        {"charCodeAt", {Value(-1)}, "NaN", "NaN"},
        {"charCodeAt", {Value(1)}, "44", "44"},
    };
    for (const int version : {5, 6}) {
        makeVm(version);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(version) + " " + row.method + " " + std::to_string(row.args.size()));
            const Value result = vm().callMethod(Value("a,b,c"), row.method, row.args);
            std::string text = vm().toString(result);
            if (auto* list = dynamic_cast<ArrayObject*>(result.objectOrNull())) {
                text.clear();
                for (const Value& element : list->elements())
                    text += (text.empty() ? "" : "|") + vm().toString(element);
            }
            EXPECT_EQ(text, version == 5 ? row.swf5 : row.swf6);
        }
    }
}

TEST_F(Builtins, TextFormatNumbersGoByTheWayInAndTheVersion)
{
    // size, leftMargin and indent, each given the value.
    struct Row {
        double value;
        std::array<const char*, 3> constructed;
        std::array<const char*, 3> set7;
        std::array<const char*, 3> set8;
    };
    const Row rows[] = {
        {-10.9, {"-10", "-10", "-10"}, {"-10", "0", "0"}, {"-11", "0", "-11"}},
        {-9.5, {"-9", "-9", "-9"}, {"-9", "0", "0"}, {"-10", "0", "-10"}},
        {1.5, {"1", "1", "1"}, {"1", "1", "1"}, {"2", "2", "2"}},
        {2.5, {"2", "2", "2"}, {"2", "2", "2"}, {"2", "2", "2"}},
    };
    const std::array<std::string_view, 3> fields{"size", "leftMargin", "indent"};
    for (const int version : {7, 8}) {
        makeVm(version);
        for (const Row& row : rows) {
            SCOPED_TRACE("SWF " + std::to_string(version) + ", " + std::to_string(row.value));
            // new TextFormat(font, size, color, bold, italic, underline, url,
            // target, align, leftMargin, rightMargin, indent, leading)
            std::vector<Value> arguments(13, Value(row.value));
            const Value constructed = construct("TextFormat", arguments);
            const Value set = construct("TextFormat", {});
            for (const std::string_view field : fields)
                set.asObject()->set(vm(), field, Value(row.value));
            for (std::size_t i = 0; i < fields.size(); ++i) {
                SCOPED_TRACE(fields[i]);
                EXPECT_EQ(vm().toString(constructed.asObject()->get(vm(), fields[i])), row.constructed[i]);
                EXPECT_EQ(vm().toString(set.asObject()->get(vm(), fields[i])), (version == 7 ? row.set7 : row.set8)[i]);
            }
        }
        // Null leaves the alignment as it was, and unsets the rest.
        const Value format = construct("TextFormat", {});
        format.asObject()->set(vm(), "align", Value("right"));
        format.asObject()->set(vm(), "size", Value(12));
        format.asObject()->set(vm(), "align", Value::null());
        format.asObject()->set(vm(), "size", Value::null());
        EXPECT_EQ(vm().toString(format.asObject()->get(vm(), "align")), "right");
        EXPECT_EQ(vm().toString(format.asObject()->get(vm(), "size")), "null");
    }
}

// TextField's properties are accessors of its prototype; those that came
// with Flash Player 8 (and replaceText, with 7) are hidden from older
// movies, where a write to an instance makes a plain property of its own.
TEST_F(Builtins, TextFieldPropertiesArePerVersion)
{
    struct Row {
        const char* name;
        int since;
        bool accessor;
    };
    const Row rows[] = {{"gridFitType", 8, true}, {"filters", 8, true}, {"sharpness", 8, true},
                        {"text", 6, true},        {"maxChars", 6, true}, {"replaceText", 7, false}};
    for (const int version : {6, 7, 8}) {
        makeVm(version);
        Object* instance = construct("TextField", {}).asObject();
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(version) + " " + row.name);
            const bool visible = version >= row.since;
            EXPECT_EQ(instance->get(vm(), row.name).isUndefined(), !visible || row.accessor);
            instance->set(vm(), row.name, Value("test"));
            // An instance that is no field on the stage keeps nothing through an accessor.
            const Value read = instance->get(vm(), row.name);
            if (visible && row.accessor)
                EXPECT_TRUE(read.isUndefined());
            else
                EXPECT_EQ(vm().toString(read), "test");
        }
    }
}

TEST_F(Builtins, StyleSheetTransformReadsEachCssPropertyAsFlashPlayerDoes)
{
    struct Row {
        const char* property;
        Value value;
        const char* field;
        const char* expected;
    };
    const Row rows[] = {
        {"fontSize", Value("42px"), "size", "42"},
        {"fontSize", Value(1.9), "size", "1"},
        {"fontSize", Value(-5), "size", "null"},
        {"fontSize", Value(0.5), "size", "null"},
        {"leading", Value("\t-10 "), "leading", "-10"},
        {"leading", Value("x"), "leading", "0"},
        {"leading", Value(0), "leading", "null"},
        {"marginLeft", Value("-10"), "leftMargin", "0"},
        {"marginRight", Value("10suffix"), "rightMargin", "10"},
        {"letterSpacing", Value("- 10"), "letterSpacing", "NaN"},
        {"kerning", Value("true"), "kerning", "true"},
        {"kerning", Value(true), "kerning", "false"},
        {"kerning", Value(-1.1), "kerning", "true"},
        {"kerning", Value(0.5), "kerning", "false"},
        {"color", Value("#faFAfa"), "color", "16448250"},
        {"color", Value("#456"), "color", "null"},
        {"color", Value(" #faFAfa"), "color", "null"},
        {"fontFamily", Value("  A  ,, B "), "font", "A  ,B "},
        {"fontFamily", Value(true), "font", "true"},
        {"fontFamily", Value(0), "font", "null"},
        {"textAlign", Value("CENTER"), "align", "center"},
        {"textAlign", Value(" left"), "align", "null"},
        {"fontWeight", Value("bold"), "bold", "true"},
        {"fontWeight", Value("Bold"), "bold", "null"},
        {"fontStyle", Value("normal"), "italic", "false"},
        {"textDecoration", Value("underline"), "underline", "true"},
        {"display", Value("none"), "display", "none"},
        {"display", Value("Inline"), "display", "block"},
    };
    const Value styleSheet = asFunction(global("TextField"))->get(vm(), "StyleSheet");
    ASSERT_TRUE(styleSheet.isObject());
    const Value sheet = vm().construct(asFunction(styleSheet), {});
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.property) + " = " + vm().toString(row.value));
        Object* style = vm().newObject();
        style->set(vm(), row.property, row.value);
        const std::vector<Value> arguments{Value(style)};
        const Value format = vm().callMethod(sheet, "transform", arguments);
        ASSERT_TRUE(format.isObject());
        EXPECT_EQ(vm().toString(format.asObject()->get(vm(), row.field)), row.expected);
    }
    const std::vector<Value> none{Value::null()};
    EXPECT_TRUE(vm().callMethod(sheet, "transform", none).isNull());
    EXPECT_TRUE(vm().callMethod(sheet, "transform", {}).isNull());
}

// toLowerCase and toUpperCase go by the player's case table in every
// version: one character to one, the player's own turns included, and
// characters without a case (or outside the Basic Multilingual Plane) kept.
TEST_F(Builtins, CaseMappingFollowsThePlayersTable)
{
    struct Row {
        const char* upper;
        const char* lowered;
        const char* lower;
        const char* raised;
    };
    const Row rows[] = {
        {"AZ\xC3\x80\xC3\x9E", "az\xC3\xA0\xC3\xBE", "az\xC3\xBF", "AZ\xC5\xB8"},             // Latin-1, ÿ to Ÿ
        {"\xC4\x80\xC4\xB0", "\xC4\x81i", "\xC4\x81\xC4\xB1", "\xC4\x80I"},                  // Ā, İ to i, ı to I
        {"\xCE\xA3\xD0\x96\xD5\x80", "\xCF\x83\xD0\xB6\xD5\xB0", "\xCF\x82\xD0\xB6",
         "\xCE\xA2\xD0\x96"},                                                                   // Σ Ж Հ, ς to U+03A2
        {"\xE1\x82\xA0", "\xE1\x83\x90", "\xE1\xBE\x80", "\xE1\xBE\x88"},                   // Ⴀ to ა, ᾀ to ᾈ
        {"\xEF\xBC\xA1\xE2\x85\xA0", "\xEF\xBD\x81\xE2\x85\xB0", "1-\xF0\x9F\x98\x8B", "1-\xF0\x9F\x98\x8B"},
    };
    for (const int version : {6, 8}) {
        makeVm(version);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(version) + " " + row.upper);
            EXPECT_EQ(callText(Value(row.upper), "toLowerCase", {}), row.lowered);
            EXPECT_EQ(callText(Value(row.lower), "toUpperCase", {}), row.raised);
        }
    }
}

TEST_F(Builtins, ArrayMethods)
{
    auto numbers = [&](std::initializer_list<Value> values) { return Value(vm().newArray(values)); };
    struct Row {
        const char* name;
        std::function<Value()> receiver;
        const char* method;
        std::vector<Value> args;
        const char* result;
        const char* after;
    };
    const int numeric = 16, descending = 2, caseInsensitive = 1, indexed = 8, unique = 4;
    const Row rows[] = {
        {"push", [&] { return numbers({Value(1)}); }, "push", {Value(2), Value(3)}, "3", "1,2,3"},
        {"pop", [&] { return numbers({Value(1), Value(2)}); }, "pop", {}, "2", "1"},
        {"shift", [&] { return numbers({Value(1), Value(2)}); }, "shift", {}, "1", "2"},
        {"unshift", [&] { return numbers({Value(2)}); }, "unshift", {Value(0), Value(1)}, "3", "0,1,2"},
        {"slice", [&] { return numbers({Value(1), Value(2), Value(3), Value(4)}); }, "slice", {Value(1), Value(-1)},
         "2,3", "1,2,3,4"},
        {"splice", [&] { return numbers({Value(1), Value(2), Value(3), Value(4)}); }, "splice",
         {Value(1), Value(2), Value("x")}, "2,3", "1,x,4"},
        {"concat", [&] { return numbers({Value(1)}); }, "concat", {numbers({Value(2), Value(3)}), Value(4)},
         "1,2,3,4", "1"},
        {"join", [&] { return numbers({Value(1), Value(2)}); }, "join", {Value(" - ")}, "1 - 2", "1,2"},
        {"reverse", [&] { return numbers({Value(1), Value(2), Value(3)}); }, "reverse", {}, "3,2,1", "3,2,1"},
        {"sort as text", [&] { return numbers({Value(10), Value(9), Value(1)}); }, "sort", {}, "1,10,9", "1,10,9"},
        {"sort numeric", [&] { return numbers({Value(10), Value(9), Value(1)}); }, "sort", {Value(numeric)},
         "1,9,10", "1,9,10"},
        {"sort descending", [&] { return numbers({Value(10), Value(9), Value(1)}); }, "sort",
         {Value(numeric | descending)}, "10,9,1", "10,9,1"},
        {"sort ignoring case", [&] { return numbers({Value("b"), Value("A"), Value("c")}); }, "sort",
         {Value(caseInsensitive)}, "A,b,c", "A,b,c"},
        {"sort indexed", [&] { return numbers({Value("b"), Value("a"), Value("c")}); }, "sort", {Value(indexed)},
         "1,0,2", "b,a,c"},
        {"sort unique with a duplicate", [&] { return numbers({Value("b"), Value("b")}); }, "sort", {Value(unique)},
         "0", "b,b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value receiver = row.receiver();
        EXPECT_EQ(callText(receiver, row.method, row.args), row.result);
        EXPECT_EQ(vm().toString(receiver), row.after);
    }
}

TEST_F(Builtins, ArrayLengthGrowsAndCuts)
{
    Value array = construct("Array", {Value(3)});
    EXPECT_EQ(vm().toString(array), "undefined,undefined,undefined");
    Object* object = array.asObject();
    object->set(vm(), "5", Value("x"));
    EXPECT_EQ(vm().toNumber(object->get(vm(), "length")), 6);
    object->set(vm(), "length", Value(2));
    EXPECT_TRUE(object->get(vm(), "5").isUndefined());
    EXPECT_EQ(vm().toString(construct("Array", {Value(1), Value(2)})), "1,2");
}

// A written name moves the length as a 32-bit reading of it does: wrapping
// past 2^32, negative names included, and the length wrapping past 2^31.
TEST_F(Builtins, ArrayLengthFollowsWrittenNamesIn32Bits)
{
    struct Row {
        std::int32_t lengthBefore;
        const char* name;
        double lengthAfter;
    };
    const Row rows[] = {
        {4, "9", 10},
        {4, "2", 4},
        {4, "-5", 4},
        {4, "2147483648", 4},       // reads as -2^31, below the length
        {4, "2147483647", -2147483648.0},
        {-2147483648, "2147483648", -2147483647},
        {-2, "4294967294", -1},     // -2 is at the length
        {0, "4294967296", 1},       // wraps to 0
        {1, "-2147483649", -2147483648.0},
        {1, "302231454903659441160191", -2147483648.0}, // 2^78 + 2^31 - 1
        {1, "302231454903657293676544", 1},             // 2^78
        {4, "1e9", 4},
        {4, "x7", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Object* array = vm().newArray();
        array->set(vm(), "length", Value(row.lengthBefore));
        array->set(vm(), row.name, Value("v"));
        EXPECT_EQ(vm().toNumber(array->get(vm(), "length")), row.lengthAfter);
    }
}

// The methods move elements by writing and deleting them, so an element's
// flags hold: a read-only one keeps its value, a DontDelete one its place in
// the for..in order, and neither goes when the length is cut.
TEST_F(Builtins, ArrayMethodsKeepToElementFlags)
{
    const std::uint16_t dontDelete = PropertyFlag::DontDelete, readOnly = PropertyFlag::ReadOnly;
    struct Row {
        const char* name;
        const char* element;
        std::uint16_t flags;
        std::function<void(Value&)> change;
        const char* values;
        const char* order;
    };
    const Row rows[] = {
        {"reverse, nothing protected", "0", 0, [&](Value& a) { vm().callMethod(a, "reverse", {}); }, "5,4,3,2,1",
         "3,1,4,0,2"},
        {"reverse past a DontDelete element", "0", dontDelete, [&](Value& a) { vm().callMethod(a, "reverse", {}); },
         "5,4,3,2,1", "3,1,4,2,0"},
        {"reverse over a read-only DontDelete element", "0", dontDelete | readOnly,
         [&](Value& a) { vm().callMethod(a, "reverse", {}); }, "1,4,3,2,1", "3,1,4,2,0"},
        {"reverse over a read-only element", "0", readOnly, [&](Value& a) { vm().callMethod(a, "reverse", {}); },
         "5,4,3,2,1", "3,1,4,0,2"},
        {"shift leaves a DontDelete last element", "4", dontDelete,
         [&](Value& a) { vm().callMethod(a, "shift", {}); }, "2,3,4,5", "3,2,1,0,4"},
        {"a cut length spares DontDelete", "3", dontDelete,
         [&](Value& a) { a.asObject()->set(vm(), "length", Value(1)); }, "1", "3,0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Value array(vm().newArray({Value(1), Value(2), Value(3), Value(4), Value(5)}));
        array.asObject()->findOwn(row.element, true)->flags = row.flags;
        row.change(array);
        EXPECT_EQ(vm().toString(array), row.values);
        std::string order;
        for (const std::string& name : array.asObject()->enumerableNames(vm()))
            order += (order.empty() ? "" : ",") + name;
        EXPECT_EQ(order, row.order);
    }
}

TEST_F(Builtins, ArraySpliceCountsAndGenericReceivers)
{
    struct Row {
        const char* name;
        std::vector<Value> args;
        const char* result;
        const char* after;
    };
    const Row rows[] = {
        {"count undefined", {Value(1), Value()}, "undefined", "1,2,3"},
        {"count negative", {Value(1), Value(-1)}, "undefined", "1,2,3"},
        {"count cut to a whole number", {Value(1), Value(1.9)}, "2", "1,3"},
        {"start undefined", {Value()}, "undefined", "1,2,3"},
        {"start null", {Value::null()}, "1,2,3", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Value array(vm().newArray({Value(1), Value(2), Value(3)}));
        EXPECT_EQ(callText(array, "splice", row.args), row.result);
        EXPECT_EQ(vm().toString(array), row.after);
    }
    // An object that only inherits from an array joins its own stored values:
    // none here, neither the prototype's nor a getter's.
    Object* object = vm().newObject();
    object->set(vm(), "length", Value(3));
    object->defineAccessor("2", asFunction(global("String")), nullptr);
    object->set(vm(), "__proto__", Value(vm().newArray({Value("a"), Value("b")})));
    EXPECT_EQ(vm().toString(Value(object)), "undefined,undefined,undefined");
}

TEST_F(Builtins, NumberBooleanAndMath)
{
    EXPECT_EQ(callText(Value(255), "toString", {Value(16)}), "ff");
    EXPECT_EQ(vm().toString(vm().call(asFunction(global("Number")), Value(), std::vector<Value>{Value("12")})), "12");
    EXPECT_EQ(vm().typeOf(construct("Number", {Value(1)})), "object");
    EXPECT_EQ(callText(construct("Boolean", {Value(1)}), "toString", {}), "true");
    Object* math = global("Math").asObject();
    auto mathCall = [&](std::string_view name, std::vector<Value> args) {
        return vm().toNumber(vm().callMethod(Value(math), name, args));
    };
    EXPECT_EQ(mathCall("round", {Value(-2.5)}), -2);
    EXPECT_EQ(mathCall("round", {Value(2.5)}), 3);
    EXPECT_EQ(mathCall("max", {}), -INFINITY);
    EXPECT_TRUE(std::isnan(mathCall("max", {Value(1), Value("x")})));
    EXPECT_EQ(mathCall("pow", {Value(2), Value(10)}), 1024);
    const double random = mathCall("random", {});
    EXPECT_TRUE(random >= 0 && random < 1);
}

TEST_F(Builtins, DatesComputeCalendarFieldsInUtc)
{
    const Value date = construct("Date", {Value(2000), Value(0), Value(1)});
    EXPECT_EQ(callText(date, "getDay", {}), "6");
    EXPECT_EQ(callText(date, "toString", {}), "Sat Jan 1 00:00:00 GMT+0000 2000");
    EXPECT_EQ(callText(date, "getTime", {}), "946684800000");
    callText(date, "setMonth", {Value(12)});
    EXPECT_EQ(callText(date, "getFullYear", {}), "2001");
    EXPECT_EQ(callText(date, "getMonth", {}), "0");
    const Value leap = construct("Date", {Value(2004), Value(1), Value(29), Value(23), Value(59), Value(59)});
    EXPECT_EQ(callText(leap, "getDate", {}), "29");
    EXPECT_EQ(callText(leap, "getSeconds", {}), "59");
    const Value epoch = construct("Date", {Value(0)});
    EXPECT_EQ(callText(epoch, "getFullYear", {}), "1970");
    EXPECT_EQ(callText(construct("Date", {Value(NAN)}), "getDate", {}), "NaN");
    // Times past the range (or infinite) are no time, not a calendar overflow.
    EXPECT_EQ(callText(construct("Date", {Value(INFINITY)}), "toString", {}), "Invalid Date");
    EXPECT_EQ(callText(construct("Date", {Value(8.64e15 + 1)}), "getTime", {}), "NaN");
}

TEST_F(Builtins, IntervalsFireOnTheMovieClockUntilCleared)
{
    A tick;
    tick.push({"count"}).push({"count"}).op(ActionCode::GetVariable).op(ActionCode::Increment)
        .op(ActionCode::SetVariable);
    A script;
    script.setVariable("count", 0);
    script.push({"id"}).push({100}).defineFunction("", {}, tick).push({2, "setInterval"})
        .op(ActionCode::CallFunction).op(ActionCode::SetVariable);
    run(script);
    host.nowMs = 250;
    vm().runTimers();
    A read;
    read.push({"count"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
    read.push({"id"}).op(ActionCode::GetVariable).push({1, "clearInterval"}).op(ActionCode::CallFunction);
    EXPECT_EQ(run(read), (Lines{"2"}));
    host.nowMs = 1000;
    vm().runTimers();
    A again;
    again.push({"count"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
    EXPECT_EQ(run(again), (Lines{"2"}));
}

TEST_F(Builtins, BroadcasterCallsEachListener)
{
    A script;
    script.push({"b", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
    script.push({"b"}).op(ActionCode::GetVariable).push({1, "AsBroadcaster"}).op(ActionCode::GetVariable)
        .push({"initialize"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    A handler;
    handler.push({"x"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
    script.push({"l", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
    script.push({"l"}).op(ActionCode::GetVariable).push({"onPing"}).defineFunction("", {"x"}, handler)
        .op(ActionCode::SetMember);
    script.push({"l"}).op(ActionCode::GetVariable).push({1, "b"}).op(ActionCode::GetVariable).push({"addListener"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({"hi", "onPing", 2, "b"}).op(ActionCode::GetVariable).push({"broadcastMessage"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop);
    EXPECT_EQ(run(script), (Lines{"hi"}));
}

} // namespace
} // namespace vdn::avm1::test
