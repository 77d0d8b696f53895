#pragma once

#include "engine/avm1/Value.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace vdn::avm1 {

class Object;
struct Property;
class Vm;

// Bytes that are not the AMF0 they claim to be: a length past the end, a
// reference to an object not yet read, nesting beyond the limit.
class Amf0Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The AMF0 encoding of script values, as Flash Player keeps shared objects
// and sends LocalConnection messages: numbers, booleans, strings, objects,
// arrays as ECMA arrays, dates, XML as its text, objects of a class given an
// alias with Object.registerClass as typed objects, and an object met a
// second time as a reference to the first.
class Amf0Writer {
public:
    explicit Amf0Writer(Vm& vm) : m_vm(vm) {}

    void writeValue(const Value& value);
    // The name and value of one property, without a marker: the entries of
    // an object and of a shared object's file.
    void writePropertyName(std::string_view name);
    // Whether a value is stored at all: functions and movie clips are not,
    // and the property that holds one is left out.
    [[nodiscard]] static bool isStored(const Value& value);
    // Whether a property is written: an enumerable plain one holding a
    // stored value.
    [[nodiscard]] static bool isStoredProperty(const Property& property);
    // The enumerable plain properties of an object, in the order they were
    // made, as the player writes them. Getters are not run: writing happens
    // while the movie unloads too, when no script may run.
    void writeProperties(Object* object);

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    void writeU8(std::uint8_t value) { m_bytes.push_back(value); }
    void writeU16(std::uint16_t value);
    void writeU32(std::uint32_t value);

private:
    void writeDouble(double value);
    void writeShortString(std::string_view text);
    void writeObject(Object* object);
    // The alias Object.registerClass gave the object's constructor, if any.
    [[nodiscard]] std::string aliasOf(Object* object);

    Vm& m_vm;
    std::vector<std::uint8_t> m_bytes;
    std::unordered_map<const Object*, std::uint16_t> m_references;
    int m_depth = 0;
};

class Amf0Reader {
public:
    Amf0Reader(Vm& vm, std::span<const std::uint8_t> bytes) : m_vm(vm), m_bytes(bytes) {}

    // Each throws Amf0Error where the bytes fail a check.
    Value readValue();
    std::string readShortString();
    std::uint8_t readU8();
    std::uint16_t readU16();
    std::uint32_t readU32();
    void skip(std::size_t count);
    [[nodiscard]] std::size_t remaining() const { return m_bytes.size() - m_position; }
    [[nodiscard]] std::size_t position() const { return m_position; }

private:
    void need(std::size_t count, const char* what);
    double readDouble();
    std::string readString(std::size_t length);
    // Reads name/value pairs up to the end marker into the object.
    void readProperties(Object* object);
    Value readTypedObject();
    Value construct(std::string_view className, std::span<const Value> args);

    Vm& m_vm;
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
    std::vector<Object*> m_references;
    int m_depth = 0;
};

} // namespace vdn::avm1
