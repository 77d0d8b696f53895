#pragma once

#include "engine/avm1/Name.h"
#include "engine/avm1/SharedText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vdn::avm1 {

class Object;

// A script value as Flash Player 8 has them, in 16 bytes. Objects are owned
// by the Heap; a Value only points at one, so copying a Value never copies
// an object. Script strings never change once made, so a string is one
// counted text shared by every copy: pushing, popping and copying a string
// value allocate nothing. The count is not atomic: a VM and its values live
// on one thread.
class Value {
public:
    enum class Type : std::uint8_t { Undefined, Null, Boolean, Number, String, Object };

    // User-provided, so that a const Value needs no initializer for every compiler.
    Value() noexcept {}
    Value(bool b) : m_type(Type::Boolean) { m_boolean = b; }
    Value(double n) : m_type(Type::Number) { m_number = n; }
    Value(int n) : m_type(Type::Number) { m_number = static_cast<double>(n); }
    Value(std::string s) : m_type(Type::String) { m_string = new SharedText(std::move(s)); }
    // A string value sharing the name's interned text.
    explicit Value(const Name& name) : m_type(Type::String)
    {
        m_string = name.m_text;
        ++m_string->references;
    }
    Value(std::string_view s) : Value(std::string(s)) {}
    Value(const char* s) : Value(std::string(s)) {}
    // A null pointer gives null, so a failed lookup of an object reads as null.
    Value(Object* object) : m_type(object ? Type::Object : Type::Null) { m_object = object; }
    // A pointer to an object whose class is not complete where it is used
    // converts to neither Object* nor a string, and would silently become
    // a boolean: it is refused at compile time instead.
    Value(const void*) = delete;

    Value(const Value& other) : m_type(other.m_type), m_bits(other.m_bits)
    {
        if (m_type == Type::String)
            ++m_string->references;
    }
    Value(Value&& other) noexcept : m_type(other.m_type), m_bits(other.m_bits) { other.m_type = Type::Undefined; }
    Value& operator=(const Value& other)
    {
        Value copy(other);
        swap(copy);
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        Value moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Value()
    {
        if (m_type == Type::String)
            releaseText(m_string);
    }

    static Value null() { return Value(static_cast<Object*>(nullptr)); }

    [[nodiscard]] Type type() const { return m_type; }
    [[nodiscard]] bool isUndefined() const { return type() == Type::Undefined; }
    [[nodiscard]] bool isNull() const { return type() == Type::Null; }
    [[nodiscard]] bool isNullish() const { return type() <= Type::Null; }
    [[nodiscard]] bool isBoolean() const { return type() == Type::Boolean; }
    [[nodiscard]] bool isNumber() const { return type() == Type::Number; }
    [[nodiscard]] bool isString() const { return type() == Type::String; }
    [[nodiscard]] bool isObject() const { return type() == Type::Object; }
    [[nodiscard]] bool isPrimitive() const { return type() != Type::Object; }

    // Each is for a value of its own type only.
    [[nodiscard]] bool asBoolean() const { return m_boolean; }
    [[nodiscard]] double asNumber() const { return m_number; }
    [[nodiscard]] const std::string& asString() const { return m_string->text; }
    [[nodiscard]] Object* asObject() const { return m_object; }
    // The object, or nullptr for any other value.
    [[nodiscard]] Object* objectOrNull() const { return isObject() ? asObject() : nullptr; }

    // Same type and same value, objects by identity (no conversion).
    [[nodiscard]] bool identical(const Value& other) const;

private:
    friend class Name;

    void swap(Value& other) noexcept
    {
        std::swap(m_type, other.m_type);
        std::swap(m_bits, other.m_bits);
    }

    Type m_type = Type::Undefined;
    union {
        std::uint64_t m_bits = 0;
        bool m_boolean;
        double m_number;
        SharedText* m_string;
        Object* m_object;
    };
};

Name Name::of(const Value& stringValue)
{
    SharedText* text = stringValue.m_string;
    if (text->table && text->table == currentNameTable) {
        ++text->references;
        return Name(text);
    }
    return ofUninterned(text);
}

} // namespace vdn::avm1
