/*
 * Checks that the typed FlashControl wrapper turns its methods into the right property reads,
 * property writes and calls on the control below it. RecordingControl stands in for that control:
 * it logs an access as a line of text, returns values set by the test and can fail a chosen
 * member. The tests cover the line a member produces, the numeric ids, the conversion of booleans
 * and the errors thrown.
 */
#include "common/FlashControl.h"
#include "tests/support/RecordingControl.h"

#include <gtest/gtest.h>

#include <functional>

namespace vdn {
namespace {

using test::RecordingControl;

struct MemberRow {
    const char* name;
    // Must make exactly one access, since the test demands a log of one line.
    std::function<void(FlashControl&)> use;
    const char* expectedLine;
};

TEST(FlashControl, EachMemberReachesItsDispid)
{
    const MemberRow rows[] = {
        {"Movie put", [](FlashControl& c) { c.setMovie("file:///a.swf"); }, "put Movie file:///a.swf"},
        {"Movie get", [](FlashControl& c) { (void)c.Movie(); }, "get Movie"},
        {"Loop put", [](FlashControl& c) { c.setLoop(VariantFalse); }, "put Loop 0"},
        {"FrameNum put", [](FlashControl& c) { c.setFrameNum(250); }, "put FrameNum 250"},
        {"Play", [](FlashControl& c) { c.Play(); }, "call Play"},
        {"Stop", [](FlashControl& c) { c.Stop(); }, "call Stop"},
        {"Back", [](FlashControl& c) { c.Back(); }, "call Back"},
        {"Forward", [](FlashControl& c) { c.Forward(); }, "call Forward"},
        {"Rewind", [](FlashControl& c) { c.Rewind(); }, "call Rewind"},
        {"ScaleMode put", [](FlashControl& c) { c.setScaleMode(2); }, "put ScaleMode 2"},
        {"BackgroundColor put", [](FlashControl& c) { c.setBackgroundColor(-1); }, "put BackgroundColor -1"},
        {"TotalFrames get", [](FlashControl& c) { (void)c.TotalFrames(); }, "get TotalFrames"},
        {"Playing get", [](FlashControl& c) { (void)c.Playing(); }, "get Playing"},
        {"GotoFrame", [](FlashControl& c) { c.GotoFrame(45); }, "call GotoFrame 45"},
        {"Width put", [](FlashControl& c) { c.setWidth(7073.0f); }, "put Width 7073"},
        {"Height put", [](FlashControl& c) { c.setHeight(5648.0f); }, "put Height 5648"},
        {"Left put", [](FlashControl& c) { c.setLeft(0.0f); }, "put Left 0"},
        {"Top put", [](FlashControl& c) { c.setTop(-15.0f); }, "put Top -15"},
        {"Visible put", [](FlashControl& c) { c.setVisible(VariantTrue); }, "put Visible -1"},
    };
    for (const MemberRow& row : rows) {
        SCOPED_TRACE(row.name);
        // New for each row, so the log holds that row's access alone.
        RecordingControl recorder;
        FlashControl control(recorder);
        row.use(control);
        // An ASSERT, because front() on an empty log would be undefined.
        ASSERT_EQ(recorder.log.size(), 1);
        EXPECT_EQ(recorder.log.front().toStdString(), row.expectedLine);
    }
}

TEST(FlashControl, DispidsAreTheControlsOwn)
{
    EXPECT_EQ(dispid::Movie, 102);
    EXPECT_EQ(dispid::GotoFrame, 127);
    // As a signed 32-bit number this id is negative; the cast allows comparing it in its usual
    // hexadecimal form.
    EXPECT_EQ(static_cast<std::uint32_t>(dispid::Left), 0x80010003u);
    EXPECT_EQ(static_cast<std::uint32_t>(dispid::Visible), 0x80010007u);
}

TEST(FlashControl, BooleansReadTrueAsMinusOne)
{
    RecordingControl recorder;
    FlashControl control(recorder);
    recorder.values[dispid::Playing] = true; // any non-zero truth from below
    EXPECT_EQ(control.Playing(), -1);
    recorder.values[dispid::Playing] = 0;
    EXPECT_EQ(control.Playing(), 0);
    // A short of -1 is how COM itself represents true, so it must come through unchanged, neither
    // turned into 1 nor widened to 65535.
    recorder.values[dispid::Loop] = QVariant::fromValue<short>(-1);
    EXPECT_EQ(control.Loop(), -1);
}

TEST(FlashControl, FailuresAreThrown)
{
    RecordingControl recorder;
    FlashControl control(recorder);
    recorder.failingMember = dispid::FrameNum;
    EXPECT_THROW((void)control.FrameNum(), ControlError);
    // With no member set to fail, the second error can only come from turning the text into a
    // number.
    recorder.failingMember.reset();
    recorder.values[dispid::TotalFrames] = QStringLiteral("not a number");
    EXPECT_THROW((void)control.TotalFrames(), ControlError);
}

} // namespace
} // namespace vdn
