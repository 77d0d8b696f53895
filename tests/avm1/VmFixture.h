#pragma once

#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Host.h"
#include "engine/avm1/Vm.h"
#include "tests/avm1/ActionAssembler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vdn::avm1::test {

// A host that keeps what the VM told it, on a clock the test moves.
class RecordingHost : public Host {
public:
    void trace(std::string_view line) override { lines.emplace_back(line); }
    void diagnostic(std::string_view message) override { diagnostics.emplace_back(message); }
    double elapsedMilliseconds() override { return nowMs; }
    void requestUrl(const UrlRequest& request) override { requests.push_back(request); }
    void fscommand(std::string_view command, std::string_view arguments) override
    {
        fscommands.emplace_back(std::string(command) + "|" + std::string(arguments));
    }
    void markRoots(Tracer&) override {}

    std::vector<std::string> lines;
    std::vector<std::string> diagnostics;
    std::vector<UrlRequest> requests;
    std::vector<std::string> fscommands;
    double nowMs = 0;
};

// A VM of a given SWF version and a way to run assembled actions on it.
class VmFixture : public ::testing::Test {
protected:
    void makeVm(int swfVersion)
    {
        m_vm.reset();
        m_vm = std::make_unique<Vm>(host, swfVersion);
        m_version = swfVersion;
    }

    Vm& vm()
    {
        if (!m_vm)
            makeVm(8);
        return *m_vm;
    }

    // Runs the script as a DoAction of the VM's version; returns the trace.
    std::vector<std::string> run(const ActionAssembler& script)
    {
        auto block = std::make_shared<ActionBlock>();
        block->bytes = script.bytes();
        block->swfVersion = vm().movieSwfVersion();
        const std::size_t before = host.lines.size();
        vm().runActions(block, nullptr);
        return std::vector<std::string>(host.lines.begin() + static_cast<std::ptrdiff_t>(before), host.lines.end());
    }

    std::vector<std::string> runBytes(std::vector<std::uint8_t> bytes)
    {
        auto block = std::make_shared<ActionBlock>();
        block->bytes = std::move(bytes);
        block->swfVersion = vm().movieSwfVersion();
        const std::size_t before = host.lines.size();
        vm().runActions(block, nullptr);
        return std::vector<std::string>(host.lines.begin() + static_cast<std::ptrdiff_t>(before), host.lines.end());
    }

    RecordingHost host;

private:
    std::unique_ptr<Vm> m_vm;
    int m_version = 8;
};

using Lines = std::vector<std::string>;
using A = ActionAssembler;
using ActionCode = vdn::avm1::ActionCode;

} // namespace vdn::avm1::test
