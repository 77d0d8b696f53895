#include "engine/avm1/ArgumentsReach.h"

#include "engine/avm1/ActionCodes.h"

#include <algorithm>
#include <optional>
#include <set>
#include <span>
#include <string_view>

namespace vdn::avm1 {

namespace {

bool mentionsArguments(std::string_view text)
{
    constexpr std::string_view word = "arguments";
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == b; })
           != text.end();
}

struct Record {
    std::size_t offset;
    ActionCode code;
    std::span<const std::uint8_t> payload;
    std::size_t next;
};

// The records of [begin, end) in their order, or nothing when one runs past
// the end.
std::optional<std::vector<Record>> readRecords(const std::vector<std::uint8_t>& block, std::size_t begin,
                                               std::size_t end)
{
    std::vector<Record> records;
    std::size_t position = begin;
    while (position < end) {
        const std::uint8_t code = block[position];
        std::span<const std::uint8_t> payload;
        std::size_t next = position + 1;
        if (code >= 0x80) {
            if (end - position < 3)
                return std::nullopt;
            const std::size_t length = block[position + 1] | (block[position + 2] << 8);
            if (end - position - 3 < length)
                return std::nullopt;
            payload = std::span(block).subspan(position + 3, length);
            next = position + 3 + length;
        }
        records.push_back({position, static_cast<ActionCode>(code), payload, next});
        position = next;
    }
    return records;
}

// The strings of a Push or ConstantPool payload from `at`, each as read.
template <typename Visit>
bool eachString(std::span<const std::uint8_t> payload, std::size_t at, Visit visit)
{
    const auto* first = reinterpret_cast<const char*>(payload.data());
    const std::string_view rest(first + at, payload.size() - at);
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos)
        return false;
    visit(rest.substr(0, nul));
    return true;
}

// What is known of a value on the stack: whether, taken as a name, it might
// spell `arguments`, and the number it is when it is a literal number.
struct Slot {
    bool mayBeArguments = true;
    std::optional<double> number;
};
constexpr Slot Unknown{};
constexpr Slot Harmless{false, std::nullopt};

class Stack {
public:
    // Control may come here from elsewhere: nothing below is known.
    void forget()
    {
        m_slots.clear();
        m_floorKnown = false;
    }
    void push(Slot slot) { m_slots.push_back(slot); }
    Slot pop()
    {
        if (m_slots.empty())
            // Below a call's own values a pop reads undefined.
            return m_floorKnown ? Harmless : Unknown;
        const Slot top = m_slots.back();
        m_slots.pop_back();
        return top;
    }
    void drop(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            pop();
    }
    // Pops a count and that many values; false when the count is unknown,
    // after which nothing below is known.
    bool dropCounted(std::size_t perItem)
    {
        const Slot count = pop();
        if (!count.number || !(*count.number >= 0) || *count.number > 65535) {
            forget();
            return false;
        }
        drop(static_cast<std::size_t>(*count.number) * perItem);
        return true;
    }
    [[nodiscard]] Slot top() const { return m_slots.empty() ? (m_floorKnown ? Harmless : Unknown) : m_slots.back(); }

private:
    std::vector<Slot> m_slots;
    bool m_floorKnown = true;
};

// Follows one Push; false when it pushes a type the player does not know.
bool push(Stack& stack, const Record& record)
{
    const std::span<const std::uint8_t> payload = record.payload;
    std::size_t at = 0;
    while (at < payload.size()) {
        const std::uint8_t type = payload[at++];
        switch (type) {
        case 0: {
            bool mentions = false;
            if (!eachString(payload, at, [&](std::string_view text) {
                    mentions = mentionsArguments(text);
                    at += text.size() + 1;
                }))
                return false;
            stack.push({mentions, std::nullopt});
            break;
        }
        case 1:
        case 7:
            // A literal count: 32 bits, float or integer, little-endian.
            if (payload.size() - at < 4)
                return false;
            if (type == 7) {
                const auto bits = static_cast<std::uint32_t>(payload[at] | (payload[at + 1] << 8)
                                                             | (payload[at + 2] << 16)
                                                             | (std::uint32_t{payload[at + 3]} << 24));
                stack.push({false, static_cast<double>(static_cast<std::int32_t>(bits))});
            } else {
                stack.push(Harmless);
            }
            at += 4;
            break;
        case 2:
        case 3:
            stack.push(Harmless);
            break;
        case 4:
            // A register may hold anything.
            if (payload.size() - at < 1)
                return false;
            stack.push(Unknown);
            at += 1;
            break;
        case 5:
        case 8:
            // A boolean; a constant (the pools were found harmless: the code's own
            // here, the one in force where the function is defined).
            if (payload.size() - at < 1)
                return false;
            stack.push(Harmless);
            at += 1;
            break;
        case 6:
            if (payload.size() - at < 8)
                return false;
            stack.push(Harmless);
            at += 8;
            break;
        case 9:
            if (payload.size() - at < 2)
                return false;
            stack.push(Harmless);
            at += 2;
            break;
        default:
            return false;
        }
    }
    return true;
}

enum class Step { Goes, Names };

// Follows one record other than Push and the branches. Names: the record
// may name `arguments`, or is one this reading does not follow.
Step follow(Stack& stack, const Record& record)
{
    using C = ActionCode;
    const auto name = [&](Slot slot) { return slot.mayBeArguments ? Step::Names : Step::Goes; };
    const auto result = [&](std::size_t pops, Slot pushed) {
        stack.drop(pops);
        stack.push(pushed);
        return Step::Goes;
    };
    switch (record.code) {
    case C::NextFrame: case C::PreviousFrame: case C::Play: case C::Stop: case C::ToggleQuality:
    case C::StopSounds: case C::EndDrag: case C::GotoFrame: case C::GoToLabel: case C::StrictMode:
        return Step::Goes;
    case C::SetTarget: case C::GetUrl: {
        // Their paths are in the record.
        bool mentions = false;
        std::size_t at = 0;
        while (at < record.payload.size()
               && eachString(record.payload, at, [&](std::string_view text) {
                      mentions = mentions || mentionsArguments(text);
                      at += text.size() + 1;
                  })) {
        }
        return mentions ? Step::Names : Step::Goes;
    }
    case C::Add: case C::Subtract: case C::Multiply: case C::Divide: case C::Equals: case C::Less:
    case C::And: case C::Or: case C::StringEquals: case C::StringLess: case C::Modulo: case C::Less2:
    case C::Equals2: case C::BitAnd: case C::BitOr: case C::BitXor: case C::BitLShift: case C::BitRShift:
    case C::BitURShift: case C::StrictEquals: case C::Greater: case C::StringGreater: case C::InstanceOf:
    case C::Delete:
        return result(2, Harmless);
    case C::Not: case C::StringLength: case C::ToInteger: case C::RandomNumber: case C::MBStringLength:
    case C::CharToAscii: case C::MBCharToAscii: case C::TypeOf: case C::ToNumber: case C::Increment:
    case C::Decrement:
        return result(1, Harmless);
    case C::GetTime:
        return result(0, Harmless);
    // Strings made at run time, and values from elsewhere.
    case C::StringAdd: case C::Add2: case C::CastOp: case C::GetMember:
        return result(2, Unknown);
    // A target path's first name is looked up among the variables too.
    case C::GetProperty: {
        stack.pop();
        if (name(stack.pop()) == Step::Names)
            return Step::Names;
        stack.push(Unknown);
        return Step::Goes;
    }
    case C::SetProperty:
        stack.drop(2);
        return name(stack.pop());
    case C::CloneSprite: {
        stack.pop();
        const Slot target = stack.pop();
        const Slot source = stack.pop();
        return name(target) == Step::Names ? Step::Names : name(source);
    }
    case C::RemoveSprite: case C::SetTarget2: case C::Call: case C::GotoFrame2:
        return name(stack.pop());
    case C::GetUrl2: {
        const Step target = name(stack.pop());
        stack.pop();
        return target;
    }
    case C::StringExtract: case C::MBStringExtract:
        return result(3, Unknown);
    case C::AsciiToChar: case C::MBAsciiToChar: case C::TargetPath: case C::ToString:
        return result(1, Unknown);
    case C::Pop: case C::Trace: case C::Throw: case C::Return:
        stack.drop(1);
        return Step::Goes;
    case C::Extends:
        stack.drop(2);
        return Step::Goes;
    case C::SetMember:
        stack.drop(3);
        return Step::Goes;
    case C::PushDuplicate:
        stack.push(stack.top());
        return Step::Goes;
    case C::StackSwap: {
        const Slot a = stack.pop();
        const Slot b = stack.pop();
        stack.push(a);
        stack.push(b);
        return Step::Goes;
    }
    case C::StoreRegister:
        return Step::Goes;
    case C::With:
        stack.drop(1);
        return Step::Goes;
    case C::GetVariable:
        if (name(stack.pop()) == Step::Names)
            return Step::Names;
        stack.push(Unknown);
        return Step::Goes;
    case C::DefineLocal2: case C::Delete2: {
        if (name(stack.pop()) == Step::Names)
            return Step::Names;
        if (record.code == C::Delete2)
            stack.push(Harmless);
        return Step::Goes;
    }
    case C::SetVariable: case C::DefineLocal: {
        stack.pop();
        return name(stack.pop());
    }
    case C::CallFunction: case C::NewObject:
        if (name(stack.pop()) == Step::Names)
            return Step::Names;
        stack.dropCounted(1);
        stack.push(Unknown);
        return Step::Goes;
    case C::CallMethod: case C::NewMethod:
        stack.drop(2);
        stack.dropCounted(1);
        stack.push(Unknown);
        return Step::Goes;
    case C::InitArray:
        stack.dropCounted(1);
        stack.push(Unknown);
        return Step::Goes;
    case C::InitObject:
        stack.dropCounted(2);
        stack.push(Unknown);
        return Step::Goes;
    case C::Enumerate:
        // for..in over a variable named on the stack.
        if (name(stack.pop()) == Step::Names)
            return Step::Names;
        stack.forget();
        return Step::Goes;
    case C::StartDrag:
        if (name(stack.pop()) == Step::Names)
            return Step::Names;
        stack.forget();
        return Step::Goes;
    case C::ImplementsOp: case C::Enumerate2:
        // They take or leave a count of values this reading does not follow.
        stack.forget();
        return Step::Goes;
    case C::ConstantPool:
        return Step::Goes;
    case C::DefineFunction: case C::DefineFunction2: {
        bool named = false;
        bool mentions = false;
        if (!eachString(record.payload, 0, [&](std::string_view text) {
                named = !text.empty();
                mentions = mentionsArguments(text);
            }))
            return Step::Names;
        if (mentions)
            return Step::Names;
        if (!named)
            stack.push(Unknown);
        return Step::Goes;
    }
    default:
        return Step::Names;
    }
}

// The end of a body a record holds after it (a function's, a with's), where
// control also arrives without running it.
std::optional<std::size_t> nestedEnd(const Record& record)
{
    if (record.code != ActionCode::DefineFunction && record.code != ActionCode::DefineFunction2
        && record.code != ActionCode::With)
        return std::nullopt;
    const std::size_t size = record.payload.size();
    if (size < 2)
        return std::nullopt;
    return record.next + (record.payload[size - 2] | (record.payload[size - 1] << 8));
}

} // namespace

bool poolMentionsArguments(const std::vector<Value>* constantPool)
{
    if (constantPool)
        for (const Value& constant : *constantPool)
            if (constant.isString() && mentionsArguments(constant.asString()))
                return true;
    return false;
}

bool codeMayNameArguments(const std::vector<std::uint8_t>& block, std::size_t begin, std::size_t size)
{
    if (begin > block.size() || block.size() - begin < size)
        return true;
    const std::size_t end = begin + size;
    const std::optional<std::vector<Record>> records = readRecords(block, begin, end);
    if (!records)
        return true;

    std::set<std::size_t> starts;
    std::set<std::size_t> joins;
    for (const Record& record : *records) {
        starts.insert(record.offset);
        if ((record.code == ActionCode::Jump || record.code == ActionCode::If) && record.payload.size() >= 2) {
            const auto offset = static_cast<std::int16_t>(record.payload[0] | (record.payload[1] << 8));
            joins.insert(static_cast<std::size_t>(static_cast<std::int64_t>(record.next) + offset));
        }
        if (record.code == ActionCode::DefineFunction || record.code == ActionCode::DefineFunction2)
            joins.insert(record.next);
        if (const std::optional<std::size_t> after = nestedEnd(record))
            joins.insert(*after);
        if (record.code == ActionCode::Try || record.code == ActionCode::WaitForFrame
            || record.code == ActionCode::WaitForFrame2)
            return true;
        if (record.code == ActionCode::ConstantPool && record.payload.size() >= 2) {
            bool mentions = false;
            std::size_t at = 2;
            const std::size_t count = record.payload[0] | (record.payload[1] << 8);
            for (std::size_t i = 0; i < count && at < record.payload.size(); ++i)
                if (!eachString(record.payload, at, [&](std::string_view text) {
                        mentions = mentions || mentionsArguments(text);
                        at += text.size() + 1;
                    }))
                    return true;
            if (mentions)
                return true;
        }
    }
    // A branch into the middle of a record runs records this reading never saw.
    for (const std::size_t join : joins)
        if (join >= begin && join < end && !starts.count(join))
            return true;

    Stack stack;
    for (const Record& record : *records) {
        if (joins.count(record.offset))
            stack.forget();
        switch (record.code) {
        case ActionCode::Push:
            if (!push(stack, record))
                return true;
            break;
        case ActionCode::Jump:
            break;
        case ActionCode::If:
            stack.pop();
            break;
        default:
            if (follow(stack, record) == Step::Names)
                return true;
        }
        // After these the next record is reached only by a branch, if at all.
        if (record.code == ActionCode::Jump || record.code == ActionCode::Return || record.code == ActionCode::Throw)
            stack.forget();
    }
    return false;
}

} // namespace vdn::avm1
