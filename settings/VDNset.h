#pragma once

#include "common/IniFile.h"
#include "common/SettingsKeys.h"
#include "platform/AssociationService.h"
#include "platform/InstanceService.h"
#include "settings/ToolDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vdn {

// The settings tool's only window: the seven player options, the scale mode
// and the association of movie files with the windowed player. It reads the
// settings file once, at load, and writes the options only on "設定"; the
// association buttons record their boxes in section KeepConnect. Apply and
// close end the program by closing the window.
//
// Every control carries its own name as object name ("Check(3)", "Combo1",
// "kanren1(1)", "Command5" ...), by which tests and tools find it.
class VDNset : public QWidget {
    Q_OBJECT
public:
    // `programFolder` holds the tool and, beside it, the windowed player and
    // the folder of icon files.
    VDNset(platform::InstanceService& instance, platform::AssociationService& association, ToolDialogs& dialogs,
           QString programFolder, QString settingsPath);

    // The window's load, before it is first shown. False when another
    // instance of the tool runs: the message has been shown, nothing was read,
    // and the program must end without showing the window.
    [[nodiscard]] bool Form_Load();

    // The caption of the window and of every message box.
    static const QString programTitle;
    // The windowed player's file name, the default program to associate.
    static const QString playerFileName;
    // The items of Combo1, whose list index is the ScreenMode they stand for.
    static const std::array<QString, 3> screenModeTexts;

private:
    static constexpr std::size_t slotCount = 2;

    void placeControls();
    void setTexts();
    void setTabOrder();
    void connectHandlers();

    void iniRead();
    void iniRead3();
    void iniRead4();
    [[nodiscard]] bool iniCheckWrite(const std::array<QString, PlayerOptionCount>& texts);
    [[nodiscard]] bool iniComboWrite(std::int16_t screenMode);
    [[nodiscard]] bool iniKanrenWrite(std::size_t slot, std::int16_t value);
    [[nodiscard]] bool iniKanrenkaijyoWrite(std::size_t slot);

    void Check_Click(std::size_t index);
    // Clears AlwaysFront when the combo text is the full-screen word and the
    // box is ticked; true when it did.
    [[nodiscard]] bool clearAlwaysFrontForFullScreen();
    void Combo1_Change();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    [[nodiscard]] QStringList regkanrenduke();
    [[nodiscard]] QStringList regdelkanrenduke();
    [[nodiscard]] std::array<platform::AssociationSlot, slotCount> associationSlots() const;
    [[nodiscard]] QString settingsFileFailure() const;

    [[nodiscard]] IniFile settings() const { return IniFile(m_settingsPath); }
    void message(const QString& text);

    platform::InstanceService& m_instance;
    platform::AssociationService& m_association;
    ToolDialogs& m_dialogs;
    QString m_programFolder;
    QString m_settingsPath;

    std::array<QCheckBox, PlayerOptionCount> Check;
    QLabel Label1;
    QComboBox Combo1;
    QLabel Label3;
    QLineEdit Text1;
    QPushButton Command5;
    std::array<QCheckBox, slotCount> kanren1;
    QLineEdit Text2;
    QPushButton Command1;
    QPushButton Command3;
    QPushButton Command4;
    QPushButton Command2;

    PlayerOptions m_options{};
    std::int32_t m_screenMode = 0;
    std::array<std::int32_t, slotCount> m_keepConnect{};
};

} // namespace vdn
