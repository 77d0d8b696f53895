#include "control/WindowTwips.h"
#include "engine/MovieWidget.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/swfwriter/MovieWriter.h"
#include "engine/swf/ArrivingMovie.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace vdn {
namespace {

QByteArray movieBytes(int frames, swf::Rgb background = {0x33, 0x66, 0x99})
{
    swfwriter::MovieWriter writer(8);
    writer.setBackgroundColor(background);
    for (int frame = 0; frame < frames; ++frame)
        writer.showFrame();
    const auto file = writer.finish(swf::Compression::Zlib);
    return QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

int intOf(MovieWidget& control, std::int32_t member) { return control.get(member).toInt(); }

class MovieWidgetTest : public ::testing::Test {
protected:
    QString movieAt(const QString& name, int frames) { return writeFile(folder.filePath(name), movieBytes(frames)); }

    QTemporaryDir folder;
    MovieWidget control;
};

TEST_F(MovieWidgetTest, BeforeAnyMovieTheMembersReadTheirDefaults)
{
    EXPECT_EQ(control.get(dispid::Movie).toString(), "");
    EXPECT_EQ(intOf(control, dispid::TotalFrames), 0);
    EXPECT_EQ(intOf(control, dispid::FrameNum), 0);
    EXPECT_EQ(intOf(control, dispid::Loop), -1);
    EXPECT_EQ(intOf(control, dispid::BackgroundColor), -1);
    EXPECT_EQ(intOf(control, dispid::Playing), 0);
    // Timeline members without a movie do nothing and do not fail.
    control.call(dispid::Play, {});
    control.call(dispid::GotoFrame, {5});
    EXPECT_EQ(intOf(control, dispid::FrameNum), 0);
}

TEST_F(MovieWidgetTest, LoadsALocalPathWithBlanksAndReadsBackTheText)
{
    const QString path = movieAt("a folder with spaces/clip.swf", 10);
    const QString movie = "file://" + path;
    control.put(dispid::Movie, movie);
    EXPECT_EQ(control.get(dispid::Movie).toString(), movie);
    EXPECT_EQ(intOf(control, dispid::TotalFrames), 10);
    EXPECT_EQ(intOf(control, dispid::FrameNum), 0);
    EXPECT_EQ(intOf(control, dispid::Playing), -1);
    EXPECT_TRUE(control.loadError().isEmpty());
}

TEST_F(MovieWidgetTest, RelativePathsAreTakenAgainstTheCurrentFolder)
{
    movieAt("rel.swf", 3);
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    control.put(dispid::Movie, QStringLiteral("file://rel.swf"));
    QDir::setCurrent(before);
    EXPECT_EQ(intOf(control, dispid::TotalFrames), 3);
}

TEST_F(MovieWidgetTest, GotosAndStepsAreZeroBasedAndStop)
{
    control.put(dispid::Movie, "file://" + movieAt("m.swf", 10));
    struct Row {
        const char* name;
        std::function<void()> use;
        int frame;
    };
    const Row rows[] = {
        {"GotoFrame", [&] { control.call(dispid::GotoFrame, {4}); }, 4},
        {"FrameNum put", [&] { control.put(dispid::FrameNum, 7); }, 7},
        {"beyond the last", [&] { control.call(dispid::GotoFrame, {40}); }, 9},
        {"negative", [&] { control.put(dispid::FrameNum, -3); }, 0},
        {"Forward", [&] { control.call(dispid::GotoFrame, {4}); control.call(dispid::Forward, {}); }, 5},
        {"Back", [&] { control.call(dispid::GotoFrame, {4}); control.call(dispid::Back, {}); }, 3},
        {"Forward at the end", [&] { control.call(dispid::GotoFrame, {9}); control.call(dispid::Forward, {}); }, 9},
        {"Back at the start", [&] { control.call(dispid::Rewind, {}); control.call(dispid::Back, {}); }, 0},
        {"Rewind", [&] { control.call(dispid::GotoFrame, {6}); control.call(dispid::Rewind, {}); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        control.call(dispid::Play, {});
        row.use();
        EXPECT_EQ(intOf(control, dispid::FrameNum), row.frame);
        EXPECT_EQ(intOf(control, dispid::Playing), 0);
    }
    control.call(dispid::Play, {});
    EXPECT_EQ(intOf(control, dispid::Playing), -1);
    control.call(dispid::Stop, {});
    EXPECT_EQ(intOf(control, dispid::Playing), 0);
}

TEST_F(MovieWidgetTest, PlaysOnAtTheFrameRate)
{
    control.put(dispid::Movie, "file://" + movieAt("m.swf", 100));
    QTRY_VERIFY_WITH_TIMEOUT(intOf(control, dispid::FrameNum) >= 2, 5000);
}

TEST_F(MovieWidgetTest, TogglesReadBackWhatWasPut)
{
    control.put(dispid::Loop, QVariant::fromValue<short>(0));
    EXPECT_EQ(intOf(control, dispid::Loop), 0);
    control.put(dispid::Loop, QVariant::fromValue<short>(-1));
    EXPECT_EQ(intOf(control, dispid::Loop), -1);
    control.put(dispid::BackgroundColor, 0);
    EXPECT_EQ(intOf(control, dispid::BackgroundColor), 0);
    control.put(dispid::BackgroundColor, 0x123456);
    EXPECT_EQ(intOf(control, dispid::BackgroundColor), 0x123456);
    control.put(dispid::Visible, QVariant::fromValue<short>(0));
    EXPECT_EQ(intOf(control, dispid::Visible), 0);
}

TEST_F(MovieWidgetTest, MisuseOfAMemberThrows)
{
    EXPECT_THROW(control.put(dispid::ScaleMode, 3), ControlError);
    EXPECT_THROW(control.put(dispid::FrameNum, QStringLiteral("ten")), ControlError);
    EXPECT_THROW(control.call(dispid::GotoFrame, {}), ControlError);
    EXPECT_THROW(control.get(999), ControlError);
    EXPECT_THROW(control.put(dispid::TotalFrames, 3), ControlError);
    EXPECT_THROW(control.put(dispid::Height, -390.0f), ControlError);
    EXPECT_NO_THROW(control.put(dispid::ScaleMode, 2));
}

TEST_F(MovieWidgetTest, ExtenderSizesAreWindowTwips)
{
    const TwipsPerPixel scale = screenTwipsPerPixel();
    control.put(dispid::Width, static_cast<float>(300 * scale.x));
    control.put(dispid::Height, static_cast<float>(200 * scale.y));
    control.put(dispid::Left, static_cast<float>(10 * scale.x));
    EXPECT_EQ(control.geometry(), QRect(10, 0, 300, 200));
}

TEST_F(MovieWidgetTest, AMovieThatCannotLoadLeavesTheControlUsable)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        const char* reasonPart;
    };
    const Row rows[] = {
        {"not a movie", QByteArray("GIF89a not a movie at all"), "not a SWF"},
        {"cut short", movieBytes(5).left(12), "offset"},
        {"empty", QByteArray(), "offset"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = writeFile(folder.filePath("bad.swf"), row.bytes);
        control.put(dispid::Movie, "file://" + path);
        EXPECT_EQ(intOf(control, dispid::TotalFrames), 0);
        EXPECT_EQ(intOf(control, dispid::FrameNum), 0);
        EXPECT_TRUE(control.loadError().contains(path)) << control.loadError().toStdString();
        EXPECT_TRUE(control.loadError().contains(row.reasonPart)) << control.loadError().toStdString();
        control.call(dispid::GotoFrame, {2});
        control.put(dispid::Movie, "file://" + movieAt("good.swf", 4));
        EXPECT_TRUE(control.loadError().isEmpty());
        EXPECT_EQ(intOf(control, dispid::TotalFrames), 4);
    }
    control.put(dispid::Movie, "file://" + folder.filePath("missing.swf"));
    EXPECT_TRUE(control.loadError().contains("no such file"));
    control.put(dispid::Movie, QStringLiteral("ftp://example.org/a.swf"));
    EXPECT_FALSE(control.loadError().isEmpty());
}

// Serves one file to every request, over plain HTTP on the loopback.
class OneFileServer : public QObject {
public:
    explicit OneFileServer(QByteArray body) : m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-shockwave-flash\r\nContent-Length: " +
                              QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
        });
    }
    [[nodiscard]] QString address(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    QTcpServer m_server;
    QByteArray m_body;
};

TEST_F(MovieWidgetTest, MembersPutWhileLoadingApplyOnceLoaded)
{
    OneFileServer server(movieBytes(20));
    QSignalSpy loaded(&control, &MovieWidget::movieLoaded);
    control.put(dispid::Movie, server.address("/m.swf"));
    EXPECT_EQ(intOf(control, dispid::TotalFrames), 0);
    control.put(dispid::FrameNum, 12);
    control.call(dispid::Play, {});
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(intOf(control, dispid::TotalFrames), 20);
    EXPECT_GE(intOf(control, dispid::FrameNum), 12);
    EXPECT_EQ(intOf(control, dispid::Playing), -1);
}

// Serves one file over plain HTTP on the loopback in two parts: the first
// `split` bytes at once, the rest `pause` ms later.
class TwoPartServer : public QObject {
public:
    TwoPartServer(QByteArray body, qsizetype split, int pause) : m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this, split, pause] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, split, pause] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                              "\r\nConnection: close\r\n\r\n" + m_body.left(split));
                socket->flush();
                QTimer::singleShot(pause, socket, [this, socket, split] {
                    m_restSent = true;
                    socket->write(m_body.mid(split));
                    socket->disconnectFromHost();
                });
            });
        });
    }
    [[nodiscard]] QString address() const { return QStringLiteral("http://127.0.0.1:%1/m.swf").arg(m_server.serverPort()); }
    [[nodiscard]] bool restSent() const { return m_restSent; }

private:
    QTcpServer m_server;
    QByteArray m_body;
    bool m_restSent = false;
};

TEST_F(MovieWidgetTest, ADownloadingMoviePlaysTheFramesThatHaveComeAndGoesOnAsTheRestComes)
{
    swfwriter::MovieWriter writer(8);
    for (int frame = 0; frame < 12; ++frame) {
        avm1::test::ActionAssembler padding;
        padding.push({std::string(300, 'x')}).op(avm1::ActionCode::Pop);
        test::doAction(writer, padding.bytes());
        writer.showFrame();
    }
    const std::vector<std::uint8_t> file = writer.finish(swf::Compression::None);
    const auto split = static_cast<qsizetype>(file.size() * 2 / 5);
    swf::ArrivingMovie firstPart;
    firstPart.arrive(std::span(file).first(static_cast<std::size_t>(split)));
    ASSERT_TRUE(firstPart.movie());
    const int framesInFirstPart = static_cast<int>(firstPart.movie()->frames.size());
    ASSERT_LT(framesInFirstPart, 12);

    TwoPartServer server(QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())),
                         split, 1500);
    QSignalSpy loaded(&control, &MovieWidget::movieLoaded);
    control.put(dispid::Movie, server.address());
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_FALSE(server.restSent()) << "the movie starts before the whole has come";
    EXPECT_EQ(intOf(control, dispid::TotalFrames), 12);
    // It plays what came and waits at the first frame still to come.
    QTest::qWait(800);
    EXPECT_LT(intOf(control, dispid::FrameNum), framesInFirstPart);
    EXPECT_EQ(intOf(control, dispid::Playing), -1);
    // Once the rest has come it goes on to the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return intOf(control, dispid::FrameNum) >= framesInFirstPart; }, 5000));
}

TEST_F(MovieWidgetTest, ADownloadThatFailsIsReported)
{
    OneFileServer server(QByteArray("<html>no movie here</html>"));
    QSignalSpy failed(&control, &MovieWidget::movieFailed);
    control.put(dispid::Movie, server.address("/page"));
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(intOf(control, dispid::TotalFrames), 0);
}

TEST_F(MovieWidgetTest, DrawsTheStageFittedByTheScaleModeOnTheBackground)
{
    swfwriter::MovieWriter movie(6, swfwriter::pixelRect(100, 100));
    movie.setBackgroundColor({0, 0, 255});
    test::defineRectangle(movie, 1, {255, 0, 0, 255}, 0, 0, 50, 50);
    test::place(movie, 1, 1);
    movie.showFrame();
    const auto file = movie.finish(swf::Compression::None);
    const QString path = writeFile(folder.filePath("red.swf"),
                                   QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    control.resize(200, 100);
    control.put(dispid::Movie, path);
    struct Row {
        int scaleMode;
        QPoint red;
        QPoint background;
    };
    // Show all centres the square stage in the wide control; exact fit
    // stretches it across.
    const Row rows[] = {{0, {75, 25}, {25, 25}}, {2, {90, 25}, {110, 25}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scaleMode);
        control.put(dispid::ScaleMode, row.scaleMode);
        const QImage picture = control.grab().toImage();
        EXPECT_EQ(picture.pixel(row.red), qRgb(255, 0, 0));
        EXPECT_EQ(picture.pixel(row.background), qRgb(0, 0, 255));
    }
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(MovieWidgetTest, PaintsOnlyBeatsThatChangeWhatIsDrawn)
{
    struct Row {
        const char* name;
        bool moving;
        bool expectPaints;
    };
    const Row rows[] = {{"still frames", false, false}, {"a moving shape", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        swfwriter::MovieWriter movie(6, swfwriter::pixelRect(100, 100), 60 * 256);
        test::defineRectangle(movie, 1, {255, 0, 0, 255}, 0, 0, 10, 10);
        test::place(movie, 1, 1);
        for (int frame = 0; frame < 30; ++frame) {
            if (row.moving)
                test::move(movie, 1, test::translatedBy(frame, 0));
            movie.showFrame();
        }
        const auto file = movie.finish(swf::Compression::None);
        const QString path = writeFile(folder.filePath(QString("paints%1.swf").arg(row.moving)),
                                       QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
        MovieWidget widget;
        widget.resize(100, 100);
        widget.show();
        widget.put(dispid::Movie, path);
        QTest::qWait(100); // the first picture
        PaintCounter counter;
        widget.installEventFilter(&counter);
        QTest::qWait(300); // some 18 beats at 60 frames a second
        EXPECT_EQ(counter.paints > 0, row.expectPaints) << counter.paints << " paints";
        EXPECT_GT(intOf(widget, dispid::FrameNum), 0) << "the movie plays all the same";
    }
}

// Stopping the main timeline (the Stop member here, a stop action alike)
// stops its playhead only: the clips in it play on and are drawn.
TEST_F(MovieWidgetTest, ClipsPlayOnWhileTheMainTimelineIsStopped)
{
    swfwriter::MovieWriter movie(6, swfwriter::pixelRect(100, 100), 60 * 256);
    test::defineRectangle(movie, 1, {255, 0, 0, 255}, 0, 0, 10, 10);
    swfwriter::TagWriter spinner;
    test::place(spinner, 1, 1);
    for (int frame = 0; frame < 30; ++frame) {
        test::move(spinner, 1, test::translatedBy(frame, 0));
        spinner.showFrame();
    }
    test::defineSprite(movie, 2, spinner);
    test::place(movie, 1, 2);
    movie.showFrame();
    movie.showFrame();
    const auto file = movie.finish(swf::Compression::None);
    const QString path = writeFile(folder.filePath("spinner.swf"),
                                   QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    MovieWidget widget;
    widget.resize(100, 100);
    widget.show();
    widget.put(dispid::Movie, path);
    widget.call(dispid::Stop, {});
    QTest::qWait(100);
    PaintCounter counter;
    widget.installEventFilter(&counter);
    QTest::qWait(300);
    EXPECT_GT(counter.paints, 0) << "the clip's frames are drawn";
    EXPECT_EQ(intOf(widget, dispid::FrameNum), 0);
    EXPECT_FALSE(widget.get(dispid::Playing).toBool());
}

// The control's size is the window Stage reports in noScale mode: the movie
// goes to the frame its onResize reads off Stage.width, 333 wide being its
// third.
TEST_F(MovieWidgetTest, AResizedControlIsTheStageOfANoScaleMovie)
{
    using avm1::ActionCode;
    avm1::test::ActionAssembler onResize;
    onResize.push({"Stage"}).op(ActionCode::GetVariable).push({"width"}).op(ActionCode::GetMember);
    onResize.push({330}).op(ActionCode::Subtract).push({1, "_root"}).op(ActionCode::GetVariable);
    onResize.push({"gotoAndStop"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    avm1::test::ActionAssembler script;
    script.push({"Stage"}).op(ActionCode::GetVariable).push({"scaleMode", "noScale"}).op(ActionCode::SetMember);
    script.push({"onResize"}).defineFunction("", {}, onResize).push({1}).op(ActionCode::InitObject);
    script.push({1, "Stage"}).op(ActionCode::GetVariable).push({"addListener"}).op(ActionCode::CallMethod);
    script.op(ActionCode::Pop).op(ActionCode::Stop);
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    test::doAction(movie, script.bytes());
    for (int frame = 0; frame < 5; ++frame)
        movie.showFrame();
    const auto file = movie.finish(swf::Compression::None);
    const QString path = writeFile(folder.filePath("resizing.swf"),
                                   QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    MovieWidget widget;
    widget.resize(100, 100);
    widget.show();
    widget.put(dispid::Movie, path);
    QTest::qWait(50);
    widget.resize(333, 200);
    QTest::qWait(50);
    EXPECT_EQ(intOf(widget, dispid::FrameNum), 2);
}

} // namespace
} // namespace vdn
