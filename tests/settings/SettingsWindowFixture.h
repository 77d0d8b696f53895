#pragma once

#include "settings/VDNset.h"
#include "tests/common/SettingsFolder.h"
#include "tests/fakes/FakeInstanceService.h"
#include "tests/settings/RecordingDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <ostream>

// Readable failure output for the texts the tests compare.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace vdn::test {

// One settings window over a settings folder of its own, answered dialogs
// and the association service the test chooses.
class SettingsWindowFixture : public ::testing::Test {
protected:
    VDNset& start(platform::AssociationService& association)
    {
        dialogs.messages.clear();
        window = std::make_unique<VDNset>(instance, association, dialogs, settings.folder(), settings.filePath());
        loaded = window->Form_Load();
        if (loaded)
            window->show();
        return *window;
    }

    template<typename Control>
    Control& control(const QString& name) const
    {
        auto* found = window->findChild<Control*>(name, Qt::FindDirectChildrenOnly);
        if (!found)
            throw std::logic_error("no control " + name.toStdString());
        return *found;
    }
    QCheckBox& Check(int index) const { return control<QCheckBox>(QStringLiteral("Check(%1)").arg(index)); }
    QCheckBox& kanren1(int index) const { return control<QCheckBox>(QStringLiteral("kanren1(%1)").arg(index)); }
    QComboBox& Combo1() const { return control<QComboBox>(QStringLiteral("Combo1")); }
    QLineEdit& Text1() const { return control<QLineEdit>(QStringLiteral("Text1")); }
    QLineEdit& Text2() const { return control<QLineEdit>(QStringLiteral("Text2")); }
    QPushButton& command(int number) const { return control<QPushButton>(QStringLiteral("Command%1").arg(number)); }

    // "" for a missing key, as the tests write no empty values.
    [[nodiscard]] std::string stored(std::string_view section, std::string_view key) const
    {
        return settings.file().readString(section, key);
    }
    void store(std::string_view section, std::string_view key, std::string_view value) const
    {
        ASSERT_TRUE(settings.file().writeString(section, key, value));
    }

    SettingsFolder settings;
    fakes::FakeInstanceService instance;
    RecordingDialogs dialogs;
    std::unique_ptr<VDNset> window;
    bool loaded = false;
};

} // namespace vdn::test
