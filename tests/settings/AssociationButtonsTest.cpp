/*
 * Clicks the association buttons of the settings window over a fake service and checks three
 * results: the calls the service got, the message shown, and the entries kept in the settings
 * file. Slot 0 is swf and slot 1 the extension typed into Text2; the boxes kanren1(0) and
 * kanren1(1) tick them. Button 3 sets, 4 removes and 5 browses for the program. The fake outlives
 * each window within a test, so its calls are cleared before a row is counted.
 */
#include "common/SettingsKeys.h"
#include "tests/fakes/FakeAssociationService.h"
#include "tests/settings/SettingsWindowFixture.h"

#include <optional>
#include <string>

namespace vdn::test {
namespace {

// Shown by both buttons when Text1 is empty; nothing else happens then.
const QString chooseProgramMessage = QStringLiteral("関連付けするプログラムを選んでください");
const QString setMessage = QStringLiteral("関連付け設定しました");
const QString removedMessage = QStringLiteral("関連付け解除しました");

class AssociationButtons : public SettingsWindowFixture {
protected:
    // Hides the base class's start() and fills in the fake, so that each window here talks to it.
    VDNset& start() { return SettingsWindowFixture::start(association); }

    [[nodiscard]] std::string keepConnect(int slot) const
    {
        return stored(SettingsSection::KeepConnect,
                      slot == 0 ? SettingsKey::SwfAssociation : SettingsKey::UserExtensionAssociation);
    }
    [[nodiscard]] QString icon(const QString& extension) const
    {
        // The extension goes in as typed, so ".mp3" gives /icon/.mp3.ico and an empty one
        // /icon/.ico.
        return settings.folder() + QStringLiteral("/icon/") + extension + QStringLiteral(".ico");
    }

    fakes::FakeAssociationService association;
};

TEST_F(AssociationButtons, SetHandlesTheTickedSlotsAndRecordsBoth)
{
    struct Row {
        const char* name;
        bool swf;
        bool user;
        QString typed;
        QStringList calls; // with {program}, {swf icon} and {user icon}
        std::string swfEntry;
        std::string userEntry;
    };
    // The typed text is not tidied: ".mp3" gets another dot in front and becomes "..mp3" with the
    // type ".mp3file", and an empty text gives "." and "file". A clear box causes no call, yet its
    // entry is written as 0.
    const Row rows[] = {
        {"both boxes clear", false, false, QStringLiteral("mp3"), {}, "0", "0"},
        {"swf", true, false, QString(), {QStringLiteral("set .swf swffile {swf icon} {program}")}, "1", "0"},
        {"typed mp3", false, true, QStringLiteral("mp3"), {QStringLiteral("set .mp3 mp3file {user icon} {program}")}, "0", "1"},
        {"typed .mp3 keeps its dot", false, true, QStringLiteral(".mp3"),
         {QStringLiteral("set ..mp3 .mp3file {user icon} {program}")}, "0", "1"},
        {"empty extension", false, true, QString(), {QStringLiteral("set . file {user icon} {program}")}, "0", "1"},
        {"both, in slot order", true, true, QStringLiteral("spl"),
         {QStringLiteral("set .swf swffile {swf icon} {program}"), QStringLiteral("set .spl splfile {user icon} {program}")}, "1", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        association.calls.clear();
        start();
        const QString program = QStringLiteral("/opt/a b/Veldorine3SE");
        Text1().setText(program);
        kanren1(0).setChecked(row.swf);
        kanren1(1).setChecked(row.user);
        Text2().setText(row.typed);
        command(3).click();
        QStringList expected;
        // The copy is needed because replace() changes the string it is called on.
        for (const QString& call : row.calls)
            expected << QString(call)
                            .replace(QStringLiteral("{program}"), program)
                            .replace(QStringLiteral("{swf icon}"), icon(QStringLiteral("swf")))
                            .replace(QStringLiteral("{user icon}"), icon(row.typed));
        EXPECT_EQ(association.calls, expected);
        EXPECT_EQ(dialogs.messages, QStringList{setMessage});
        EXPECT_EQ(keepConnect(0), row.swfEntry);
        EXPECT_EQ(keepConnect(1), row.userEntry);
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(AssociationButtons, ASetThatFailsSaysWhatFailedAndIsNotRecorded)
{
    // The first slot fails and the second must still be handled: one message names .swf, and only
    // mp3 is recorded as 1.
    association.failingExtensions = {QStringLiteral("swf")};
    start();
    kanren1(0).setChecked(true);
    kanren1(1).setChecked(true);
    Text2().setText(QStringLiteral("mp3"));
    command(3).click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("関連付け設定できませんでした。\n.swf: failed swf"));
    EXPECT_EQ(keepConnect(0), "0");
    EXPECT_EQ(keepConnect(1), "1");
}

TEST_F(AssociationButtons, RemoveHandlesOnlyTheTickedSlots)
{
    struct Row {
        const char* name;
        bool swf;
        bool user;
        QStringList failing;
        QStringList calls;
        QString message;
        std::string swfEntry;
        std::string userEntry;
    };
    // Unlike a set, a remove leaves the entry of a clear box as it was, and a failed one keeps its
    // 1. With both boxes clear the success message still comes.
    const Row rows[] = {
        {"swf only: the clear box keeps its entry", true, false, {}, {QStringLiteral("remove .swf swffile")},
         removedMessage, "0", "1"},
        {"both", true, true, {}, {QStringLiteral("remove .swf swffile"), QStringLiteral("remove .mp3 mp3file")},
         removedMessage, "0", "0"},
        {"both clear", false, false, {}, {}, removedMessage, "1", "1"},
        {"a failed remove stays recorded", true, true, {QStringLiteral("mp3")},
         {QStringLiteral("remove .swf swffile"), QStringLiteral("remove .mp3 mp3file")},
         QStringLiteral("関連付け解除できませんでした。\n.mp3: failed mp3"), "0", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both start as set, so an entry that turns to 0 was changed by the click.
        store(SettingsSection::KeepConnect, SettingsKey::SwfAssociation, "1");
        store(SettingsSection::KeepConnect, SettingsKey::UserExtensionAssociation, "1");
        association.calls.clear();
        association.failingExtensions = row.failing;
        start();
        // Both boxes are set outright, as the window ticks them from the stored entries when it
        // opens.
        kanren1(0).setChecked(row.swf);
        kanren1(1).setChecked(row.user);
        Text2().setText(QStringLiteral("mp3"));
        command(4).click();
        EXPECT_EQ(association.calls, row.calls);
        EXPECT_EQ(dialogs.messages, QStringList{row.message});
        EXPECT_EQ(keepConnect(0), row.swfEntry);
        EXPECT_EQ(keepConnect(1), row.userEntry);
    }
}

TEST_F(AssociationButtons, AnEmptyProgramPathOnlyAsksForOne)
{
    for (const int button : {3, 4}) {
        SCOPED_TRACE(button);
        start();
        kanren1(0).setChecked(true);
        Text1().clear();
        command(button).click();
        EXPECT_EQ(dialogs.messages, QStringList{chooseProgramMessage});
        EXPECT_TRUE(association.calls.isEmpty());
        // Nothing may be written, not even an entry of 0, which a set with clear boxes would
        // leave.
        EXPECT_EQ(settings.readBytes(), std::nullopt);
    }
}

TEST_F(AssociationButtons, TheTypedExtensionIsNotStored)
{
    start();
    kanren1(1).setChecked(true);
    Text2().setText(QStringLiteral("mp3"));
    command(3).click();
    // The new window gets its ticks from the entries the click wrote. The text has no entry, so
    // Text2 is empty and the user must type it again.
    start();
    EXPECT_TRUE(kanren1(1).isChecked());
    EXPECT_FALSE(kanren1(0).isChecked());
    EXPECT_TRUE(Text2().text().isEmpty());
}

TEST_F(AssociationButtons, BrowsePutsTheChosenPathIntoText1)
{
    struct Row {
        const char* name;
        QString chosen;
    };
    // The last path has 1 + 600 + 2 = 603 characters and must arrive whole.
    const Row rows[] = {
        {"a program", QStringLiteral("/opt/x y/Veldorine3SE")},
        {"cancelled: Text1 stays empty", QString()},
        {"a path far beyond 250 characters", QStringLiteral("/") + QString(600, QLatin1Char('d')) + QStringLiteral("/p")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start();
        dialogs.filters.clear();
        dialogs.chosenFile = row.chosen;
        command(5).click();
        EXPECT_EQ(Text1().text(), row.chosen);
        EXPECT_EQ(dialogs.filters, QStringList{QStringLiteral("プログラムファイル(*.exe) (*)")});
    }
}

} // namespace
} // namespace vdn::test
