// A Qt window with the caption given as its argument, as a player's main
// window is: prints "ready" once shown; on close it prints "closing", takes
// a while over its close handler as a player's exit procedure does, then
// prints "closed" and lets the program end.

#include <QApplication>
#include <QCloseEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        std::printf("closing\n");
        std::fflush(stdout);
        QThread::msleep(300);
        std::printf("closed\n");
        std::fflush(stdout);
        event->accept();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    Window window;
    window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    window.resize(100, 80);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
