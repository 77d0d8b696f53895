/*
 * Feeds the player through file drops and through the URL window, then reads the fake control's
 * log to see which members were used and in what order. The fixture class turns drops, focus
 * changes and Enter into Qt events sent straight to the widget. The tests clear the log after the
 * start-up, so that it holds just the calls caused by the action under test. Setting failingMember
 * makes the control refuse one member, which shows where a sequence stops.
 */
#include "tests/player/PlayerFixture.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QUrl>

#include <cmath>

namespace vdn {
namespace {

// Helpers that deliver their events with sendEvent(), which returns after the event was handled.
// Events and mime data can therefore live on the stack, and results can be checked right after the
// call.
class DropAndUrl : public test::PlayerFixture {
protected:
    void drop(QMimeData& data)
    {
        // Drops reach only a shown window that took the drag as it entered.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    }

    void dropFiles(const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        drop(data);
    }

    // The key toggles the window, so this has to be called while it is closed. The pointer is null
    // until the window was first created, which the key press sees to.
    URL& openUrlWindow()
    {
        pressCharacter('u');
        return *window->urlWindow();
    }

    // The event goes directly to the box, so its focus handling runs even if the window is not
    // active.
    void enterBox(URL& url)
    {
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(&url.box(), &focus);
    }

    void pressEnter(URL& url)
    {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(&url.box(), &down);
    }
};

TEST_F(DropAndUrl, DroppedFilesAreLoadedInTurnAndTheLastOneStays)
{
    start("/first.swf").show();
    pressCharacter('d'); // hidden, and made visible again by the drop
    control->log.clear();
    dropFiles({"/a/one.swf", "/a/two words.swf"});
    // Each file gives the same three calls, and -1 is the true value of a Visible property. The
    // space in the second name reaches the control unescaped, not as %20.
    EXPECT_EQ(control->log, QStringList({"put Visible -1", "put Movie file:///a/one.swf", "call Play",
                                         "put Visible -1", "put Movie file:///a/two words.swf", "call Play"}));
    EXPECT_EQ(control->values[dispid::Movie].toString(), "file:///a/two words.swf");
}

TEST_F(DropAndUrl, ADropStopsAtTheFileTheControlRefuses)
{
    start().show();
    // The refused call is still logged, so the expected list ends with the first file's Play and
    // the second file does not appear.
    control->failingMember = dispid::Play;
    control->log.clear();
    dropFiles({"/a/one.swf", "/a/two.swf"});
    EXPECT_EQ(control->log, QStringList({"put Visible -1", "put Movie file:///a/one.swf", "call Play"}));
}

TEST_F(DropAndUrl, ADropWithoutLocalFilesLoadsNothing)
{
    start().show();
    control->log.clear();
    QMimeData text;
    text.setText("not a file");
    drop(text);
    QMimeData address;
    // This drop does carry a URL, but not one of a local file, which is a different case from the
    // plain text above.
    address.setUrls({QUrl("https://example.org/a.swf")});
    drop(address);
    EXPECT_TRUE(control->log.isEmpty());
}

TEST_F(DropAndUrl, TheUrlWindowOpensUnderTheMainWindowAndClosesOnU)
{
    Form1& form = start();
    form.show();
    URL& url = openUrlWindow();
    EXPECT_TRUE(url.isVisible());
    EXPECT_FLOAT_EQ(url.measures().top(), form.measures().top() + form.measures().height());
    EXPECT_FLOAT_EQ(url.measures().left(), form.measures().left());
    EXPECT_FLOAT_EQ(url.measures().width(), form.measures().width());
    const TwipsPerPixel scale = screenTwipsPerPixel();
    // The button takes 700 twips and the box the rest. With a width of 7200 at 15 twips per pixel
    // that is 6500 / 15 = 433.3, rounded to 433, where the button also begins.
    const int rest = static_cast<int>(std::lround((url.measures().width() - 700) / scale.x));
    EXPECT_EQ(url.box().width(), rest);
    EXPECT_EQ(url.playButton().x(), rest);
    EXPECT_TRUE(url.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(url.playButton().toolTip(), "URLを再生");

    pressCharacter('u');
    EXPECT_FALSE(url.isVisible());
}

TEST_F(DropAndUrl, WithoutAMovieThePromptIsClearedAndATypedAddressPlays)
{
    start();
    URL& url = openUrlWindow();
    EXPECT_EQ(url.box().text(), URL::Prompt);
    enterBox(url);
    EXPECT_EQ(url.box().text(), "");
    url.box().setText("https://example.org/a.swf");
    control->log.clear();
    pressEnter(url);
    EXPECT_EQ(control->log, QStringList({"put Movie https://example.org/a.swf", "call Play"}));
    EXPECT_FALSE(url.isVisible());
}

TEST_F(DropAndUrl, TheBoxOffersTheCurrentMovieEveryTimeItIsEntered)
{
    start("/m/a.swf");
    URL& url = openUrlWindow();
    EXPECT_EQ(url.box().text(), "file:///m/a.swf");
    url.box().setText("typed and left");
    // Entering the box replaces whatever was typed and left there with the current movie's
    // address.
    enterBox(url);
    EXPECT_EQ(url.box().text(), "file:///m/a.swf");
}

TEST_F(DropAndUrl, SubmittingTakesTheTextAsItIs)
{
    struct Row {
        const char* name;
        const char* text;
        bool byButton;
    };
    // The expected log is built from the raw text, so trimming, adding a scheme or skipping an
    // empty address would each fail a row.
    const Row rows[] = {
        {"an empty box by Enter", "", false},
        {"blanks kept and no scheme added, by the button", "  /m/a.swf ", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start();
        URL& url = openUrlWindow();
        // Set without a focus event afterwards, because entering the box would replace the text.
        url.box().setText(QString::fromUtf8(row.text));
        control->log.clear();
        if (row.byButton)
            url.playButton().click();
        else
            pressEnter(url);
        EXPECT_EQ(control->log, QStringList({QStringLiteral("put Movie ") + row.text, "call Play"}));
        EXPECT_FALSE(url.isVisible());
    }
}

TEST_F(DropAndUrl, ARefusedSubmissionKeepsTheWindowOpen)
{
    start();
    URL& url = openUrlWindow();
    // Set after the start-up, so that only the submission meets the failure.
    control->failingMember = dispid::Play;
    pressEnter(url);
    EXPECT_TRUE(url.isVisible());
}

TEST_F(DropAndUrl, ActivatingTheMainWindowHidesTheUrlWindow)
{
    Form1& form = start();
    URL& url = openUrlWindow();
    ASSERT_TRUE(url.isVisible());
    // Sent by hand, so the test does not depend on a window manager activating the form.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    EXPECT_FALSE(url.isVisible());
}

TEST_F(DropAndUrl, TheFirstActivationCreatesTheUrlWindowHidden)
{
    Form1& form = start();
    // Nothing has created the window yet. The activation has to make it without showing it, unlike
    // the U key, which opens it.
    EXPECT_EQ(form.urlWindow(), nullptr);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    ASSERT_NE(form.urlWindow(), nullptr);
    EXPECT_FALSE(form.urlWindow()->isVisible());
}

} // namespace
} // namespace vdn
