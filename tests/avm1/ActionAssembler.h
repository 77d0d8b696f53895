#pragma once

#include "engine/avm1/ActionCodes.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vdn::avm1::test {

// Writes action records for tests, so a case reads as the script it runs.
// Branches go to named labels, resolved when the bytes are taken.
class ActionAssembler {
public:
    struct Null {};
    struct Undefined {};
    struct Register {
        std::uint8_t index;
    };
    struct Constant {
        std::uint16_t index;
    };
    using Item = std::variant<std::string, const char*, double, int, bool, Null, Undefined, Register, Constant>;

    ActionAssembler& push(std::initializer_list<Item> items);
    ActionAssembler& op(ActionCode code);
    ActionAssembler& label(const std::string& name);
    ActionAssembler& jump(const std::string& label);
    ActionAssembler& ifTrue(const std::string& label);
    ActionAssembler& constantPool(const std::vector<std::string>& constants);
    ActionAssembler& storeRegister(std::uint8_t index);
    ActionAssembler& defineFunction(const std::string& name, const std::vector<std::string>& parameters,
                                    const ActionAssembler& body);
    ActionAssembler& defineFunction2(const std::string& name, std::uint8_t registerCount, std::uint16_t flags,
                                     const std::vector<std::pair<std::uint8_t, std::string>>& parameters,
                                     const ActionAssembler& body);
    // catchTarget: a variable name, or a register when catchRegister is set.
    ActionAssembler& tryBlock(const ActionAssembler& tryBody, const ActionAssembler* catchBody,
                              const ActionAssembler* finallyBody, const std::string& catchName,
                              int catchRegister = -1);
    ActionAssembler& with(const ActionAssembler& body);
    ActionAssembler& getUrl(const std::string& url, const std::string& target);
    ActionAssembler& record(std::uint8_t code, const std::vector<std::uint8_t>& payload);

    // Shorthands for the common shapes: trace(value), name = value.
    ActionAssembler& trace(Item value);
    ActionAssembler& setVariable(const std::string& name, Item value);

    // The records without a final End (for bodies).
    [[nodiscard]] std::vector<std::uint8_t> body() const;
    // The records and an End, as a DoAction holds them.
    [[nodiscard]] std::vector<std::uint8_t> bytes() const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::map<std::string, std::size_t> m_labels;
    // Where each branch's 16-bit offset sits, and the label it goes to.
    std::vector<std::pair<std::size_t, std::string>> m_branches;
};

} // namespace vdn::avm1::test
