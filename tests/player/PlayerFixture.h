#pragma once

#include "common/IniFile.h"
#include "common/SettingsKeys.h"
#include "player/Form1.h"
#include "tests/fakes/FakePlatformServices.h"
#include "tests/player/KeyPresses.h"
#include "tests/support/RecordingControl.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace vdn::test {

// One player window over a recording control, fake services and a settings
// file of its own.
class PlayerFixture : public ::testing::Test {
protected:
    [[nodiscard]] IniFile ini() const { return IniFile(settingsPath()); }
    [[nodiscard]] QString settingsPath() const { return folder.filePath("vdnset.ini"); }
    void writeOption(PlayerOption option, const char* value)
    {
        ini().writeString(SettingsSection::Veldorine3, playerOptionKey(option), value);
    }

    // A new window (the last one goes, without its exit procedure), before
    // its start-up has run.
    Form1& create(const QString& commandLine = {}, const PlayerBuild& build = windowedPlayerBuild())
    {
        window.reset();
        control = new RecordingControl;
        window = std::make_unique<Form1>(build, ControlHost{*control, *control}, fakes.services(), settingsPath(),
                                         commandLine);
        return *window;
    }

    Form1& start(const QString& commandLine = {}, const PlayerBuild& build = windowedPlayerBuild())
    {
        create(commandLine, build);
        window->Form_Load();
        return *window;
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        sendKey(window->keyCaptureBox(), key, modifiers, text);
    }
    void pressCharacter(char character, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendCharacter(window->keyCaptureBox(), character, modifiers);
    }

    [[nodiscard]] QString boxText() { return window->keyCaptureBox().text(); }

    QTemporaryDir folder;
    fakes::FakePlatformServices fakes;
    RecordingControl* control = nullptr; // owned by the window
    std::unique_ptr<Form1> window;
};

} // namespace vdn::test
