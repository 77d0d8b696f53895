/*
 * Checks what changes when the same form is created from one of two build descriptions: caption,
 * window type, first position, default sizes and the caption used while handing over. The tests
 * loop over BuildRows, create a form from the row's build and compare it with the row's expected
 * values. Options are written before the start-up that has to read them.
 */
#include "tests/player/PlayerFixture.h"

namespace vdn {
namespace {

using Builds = test::PlayerFixture;

// The two builds differ only in these; every other test runs the same code.
struct BuildRow {
    const char* name;
    // A reference, so the build description has to outlive the table.
    const PlayerBuild& build;
    const char* caption;
    const char* handoverCaption;
    bool toolWindow;
    QPoint designPlacePixels; // 3990 and 3150 or 3030 twips
    // In pixels. The tests multiply by 15 to compare with measures(), so a width of 480 is
    // expected as 7200.
    QSize defaultSize;
    QSize defaultSavedSize; // when no geometry was saved yet
};

// The second caption is a single space, not an empty string. The two sizes of a row are not
// interchangeable: without saved geometry the second build is expected at 5400 by 6795 twips, from
// 360 by 453 pixels.
const BuildRow BuildRows[] = {
    {"Veldorine3SE", windowedPlayerBuild(), "Veldorine 3 SE", "Veldorine 3-2 SE", false, {266, 210}, {480, 411},
     {480, 409}},
    {"Veldorine3SEUltra", toolWindowPlayerBuild(), " ", "Veldorine 3-2 SE Ultra", true, {266, 202}, {453, 360},
     {360, 453}},
};

TEST_F(Builds, TheWindowOpensWithTheBuildsCaptionFrameAndPlace)
{
    // The pixel places hold only at this scale: 3990 / 15 = 266, 3150 / 15 = 210 and 3030 / 15 =
    // 202. Any other scale ends the test here.
    ASSERT_EQ(screenTwipsPerPixel().x, 15.0);
    for (const BuildRow& row : BuildRows) {
        SCOPED_TRACE(row.name);
        Form1& form = create({}, row.build);
        EXPECT_EQ(form.windowTitle(), row.caption);
        EXPECT_EQ(form.pos(), row.designPlacePixels);
        EXPECT_EQ(form.windowType() == Qt::Tool, row.toolWindow);
        EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint), !row.toolWindow);
        EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint), !row.toolWindow);
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        form.Form_Load();
        EXPECT_EQ(form.windowTitle(), row.caption);
        EXPECT_EQ(form.programTitle(), "Veldorine 3 SE");
        EXPECT_FLOAT_EQ(form.measures().width(), static_cast<float>(row.defaultSize.width() * 15));
        EXPECT_FLOAT_EQ(form.measures().height(), static_cast<float>(row.defaultSize.height() * 15));
        // Staying on top changes the flags, not the frame.
        writeOption(PlayerOption::AlwaysFront, "1");
        form.Form_Load();
        EXPECT_EQ(form.windowType() == Qt::Tool, row.toolWindow);
        // Put back so that the next row again starts without the option.
        writeOption(PlayerOption::AlwaysFront, "0");
    }
}

TEST_F(Builds, WithoutSavedGeometryTheBuildsDefaultsApply)
{
    writeOption(PlayerOption::ScreenInfoSave, "1");
    for (const BuildRow& row : BuildRows) {
        SCOPED_TRACE(row.name);
        Form1& form = start({}, row.build);
        EXPECT_FLOAT_EQ(form.measures().width(), static_cast<float>(row.defaultSavedSize.width() * 15));
        EXPECT_FLOAT_EQ(form.measures().height(), static_cast<float>(row.defaultSavedSize.height() * 15));
        EXPECT_FLOAT_EQ(form.measures().left(), 0.0f);
        EXPECT_FLOAT_EQ(form.measures().top(), 0.0f);
    }
}

TEST_F(Builds, TheHandOverLooksForTheBuildsCaption)
{
    writeOption(PlayerOption::NotMultiStart, "1");
    fakes.instance.running = true;
    for (const BuildRow& row : BuildRows) {
        SCOPED_TRACE(row.name);
        fakes.windows.closedCaptions.clear();
        QString captionWhileClosing;
        // Records the form's title at the moment the other window is closed, which happens inside
        // start(). The lambda refers to a local of this pass, so it is set anew for each row.
        fakes.windows.onClose = [&](const QString&) { captionWhileClosing = window->windowTitle(); };
        Form1& form = start({}, row.build);
        EXPECT_EQ(fakes.windows.closedCaptions, QStringList{row.caption});
        EXPECT_EQ(captionWhileClosing, row.handoverCaption);
        EXPECT_EQ(form.windowTitle(), row.caption);
        // After the hand-over the window shows its normal caption again, while programTitle()
        // keeps the hand-over one.
        EXPECT_EQ(form.programTitle(), row.handoverCaption);
    }
}

TEST_F(Builds, GeometrySavedByOneBuildIsAppliedByTheOther)
{
    writeOption(PlayerOption::ScreenInfoSave, "1");
    for (const auto& [from, to] : {std::pair{&BuildRows[0], &BuildRows[1]}, std::pair{&BuildRows[1], &BuildRows[0]}}) {
        SCOPED_TRACE(std::string(from->name) + " to " + to->name);
        Form1& first = start({}, from->build);
        first.show();
        // The left edge is 130 in one direction and 140 in the other, so geometry left from the
        // first pass cannot satisfy the second.
        first.setGeometry(120 + (from == &BuildRows[0] ? 10 : 20), 90, 400, 280);
        QApplication::processEvents();
        // Taken before close(), and with the frame included, since that is the rectangle the other
        // build has to reproduce.
        const QRect outer = first.frameGeometry();
        first.close();
        Form1& second = start({}, to->build);
        second.show();
        QApplication::processEvents();
        EXPECT_EQ(second.frameGeometry(), outer);
    }
}

} // namespace
} // namespace vdn
