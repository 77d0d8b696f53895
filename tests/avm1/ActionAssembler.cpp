#include "tests/avm1/ActionAssembler.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace vdn::avm1::test {

namespace {

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putString(std::vector<std::uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

} // namespace

ActionAssembler& ActionAssembler::record(std::uint8_t code, const std::vector<std::uint8_t>& payload)
{
    m_bytes.push_back(code);
    if (code >= 0x80) {
        putU16(m_bytes, static_cast<std::uint16_t>(payload.size()));
        m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    }
    return *this;
}

ActionAssembler& ActionAssembler::push(std::initializer_list<Item> items)
{
    std::vector<std::uint8_t> payload;
    for (const Item& item : items) {
        if (auto* text = std::get_if<std::string>(&item)) {
            payload.push_back(0);
            putString(payload, *text);
        } else if (auto* literal = std::get_if<const char*>(&item)) {
            payload.push_back(0);
            putString(payload, *literal);
        } else if (auto* number = std::get_if<double>(&item)) {
            payload.push_back(6);
            const auto bits = std::bit_cast<std::uint64_t>(*number);
            putU32(payload, static_cast<std::uint32_t>(bits >> 32));
            putU32(payload, static_cast<std::uint32_t>(bits));
        } else if (auto* integer = std::get_if<int>(&item)) {
            payload.push_back(7);
            putU32(payload, static_cast<std::uint32_t>(*integer));
        } else if (auto* boolean = std::get_if<bool>(&item)) {
            payload.push_back(5);
            payload.push_back(*boolean ? 1 : 0);
        } else if (std::holds_alternative<Null>(item)) {
            payload.push_back(2);
        } else if (std::holds_alternative<Undefined>(item)) {
            payload.push_back(3);
        } else if (auto* reg = std::get_if<Register>(&item)) {
            payload.push_back(4);
            payload.push_back(reg->index);
        } else if (auto* constant = std::get_if<Constant>(&item)) {
            if (constant->index < 256) {
                payload.push_back(8);
                payload.push_back(static_cast<std::uint8_t>(constant->index));
            } else {
                payload.push_back(9);
                putU16(payload, constant->index);
            }
        }
    }
    return record(static_cast<std::uint8_t>(ActionCode::Push), payload);
}

ActionAssembler& ActionAssembler::op(ActionCode code)
{
    return record(static_cast<std::uint8_t>(code), {});
}

ActionAssembler& ActionAssembler::label(const std::string& name)
{
    m_labels[name] = m_bytes.size();
    return *this;
}

ActionAssembler& ActionAssembler::jump(const std::string& label)
{
    record(static_cast<std::uint8_t>(ActionCode::Jump), {0, 0});
    m_branches.emplace_back(m_bytes.size() - 2, label);
    return *this;
}

ActionAssembler& ActionAssembler::ifTrue(const std::string& label)
{
    record(static_cast<std::uint8_t>(ActionCode::If), {0, 0});
    m_branches.emplace_back(m_bytes.size() - 2, label);
    return *this;
}

ActionAssembler& ActionAssembler::constantPool(const std::vector<std::string>& constants)
{
    std::vector<std::uint8_t> payload;
    putU16(payload, static_cast<std::uint16_t>(constants.size()));
    for (const std::string& constant : constants)
        putString(payload, constant);
    return record(static_cast<std::uint8_t>(ActionCode::ConstantPool), payload);
}

ActionAssembler& ActionAssembler::storeRegister(std::uint8_t index)
{
    return record(static_cast<std::uint8_t>(ActionCode::StoreRegister), {index});
}

ActionAssembler& ActionAssembler::defineFunction(const std::string& name, const std::vector<std::string>& parameters,
                                                 const ActionAssembler& body)
{
    const std::vector<std::uint8_t> code = body.body();
    std::vector<std::uint8_t> payload;
    putString(payload, name);
    putU16(payload, static_cast<std::uint16_t>(parameters.size()));
    for (const std::string& parameter : parameters)
        putString(payload, parameter);
    putU16(payload, static_cast<std::uint16_t>(code.size()));
    record(static_cast<std::uint8_t>(ActionCode::DefineFunction), payload);
    m_bytes.insert(m_bytes.end(), code.begin(), code.end());
    return *this;
}

ActionAssembler& ActionAssembler::defineFunction2(const std::string& name, std::uint8_t registerCount,
                                                  std::uint16_t flags,
                                                  const std::vector<std::pair<std::uint8_t, std::string>>& parameters,
                                                  const ActionAssembler& body)
{
    const std::vector<std::uint8_t> code = body.body();
    std::vector<std::uint8_t> payload;
    putString(payload, name);
    putU16(payload, static_cast<std::uint16_t>(parameters.size()));
    payload.push_back(registerCount);
    putU16(payload, flags);
    for (const auto& [reg, parameterName] : parameters) {
        payload.push_back(reg);
        putString(payload, parameterName);
    }
    putU16(payload, static_cast<std::uint16_t>(code.size()));
    record(static_cast<std::uint8_t>(ActionCode::DefineFunction2), payload);
    m_bytes.insert(m_bytes.end(), code.begin(), code.end());
    return *this;
}

ActionAssembler& ActionAssembler::tryBlock(const ActionAssembler& tryBody, const ActionAssembler* catchBody,
                                           const ActionAssembler* finallyBody, const std::string& catchName,
                                           int catchRegister)
{
    const std::vector<std::uint8_t> tryCode = tryBody.body();
    const std::vector<std::uint8_t> catchCode = catchBody ? catchBody->body() : std::vector<std::uint8_t>{};
    const std::vector<std::uint8_t> finallyCode = finallyBody ? finallyBody->body() : std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> payload;
    std::uint8_t flags = 0;
    if (catchBody)
        flags |= 0x01;
    if (finallyBody)
        flags |= 0x02;
    if (catchRegister >= 0)
        flags |= 0x04;
    payload.push_back(flags);
    putU16(payload, static_cast<std::uint16_t>(tryCode.size()));
    putU16(payload, static_cast<std::uint16_t>(catchCode.size()));
    putU16(payload, static_cast<std::uint16_t>(finallyCode.size()));
    if (catchRegister >= 0)
        payload.push_back(static_cast<std::uint8_t>(catchRegister));
    else
        putString(payload, catchName);
    record(static_cast<std::uint8_t>(ActionCode::Try), payload);
    m_bytes.insert(m_bytes.end(), tryCode.begin(), tryCode.end());
    m_bytes.insert(m_bytes.end(), catchCode.begin(), catchCode.end());
    m_bytes.insert(m_bytes.end(), finallyCode.begin(), finallyCode.end());
    return *this;
}

ActionAssembler& ActionAssembler::with(const ActionAssembler& body)
{
    const std::vector<std::uint8_t> code = body.body();
    std::vector<std::uint8_t> payload;
    putU16(payload, static_cast<std::uint16_t>(code.size()));
    record(static_cast<std::uint8_t>(ActionCode::With), payload);
    m_bytes.insert(m_bytes.end(), code.begin(), code.end());
    return *this;
}

ActionAssembler& ActionAssembler::getUrl(const std::string& url, const std::string& target)
{
    std::vector<std::uint8_t> payload;
    putString(payload, url);
    putString(payload, target);
    return record(static_cast<std::uint8_t>(ActionCode::GetUrl), payload);
}

ActionAssembler& ActionAssembler::trace(Item value)
{
    push({value});
    return op(ActionCode::Trace);
}

ActionAssembler& ActionAssembler::setVariable(const std::string& name, Item value)
{
    push({name, value});
    return op(ActionCode::SetVariable);
}

std::vector<std::uint8_t> ActionAssembler::body() const
{
    std::vector<std::uint8_t> out = m_bytes;
    for (const auto& [position, label] : m_branches) {
        auto it = m_labels.find(label);
        if (it == m_labels.end())
            throw std::logic_error("no label " + label);
        const auto offset = static_cast<std::int64_t>(it->second) - static_cast<std::int64_t>(position + 2);
        out[position] = static_cast<std::uint8_t>(offset);
        out[position + 1] = static_cast<std::uint8_t>(offset >> 8);
    }
    return out;
}

std::vector<std::uint8_t> ActionAssembler::bytes() const
{
    std::vector<std::uint8_t> out = body();
    out.push_back(0);
    return out;
}

} // namespace vdn::avm1::test
