#include "common/CommandLine.h"
#include "common/IniFile.h"
#include "engine/MovieWidget.h"
#include "platform/LinuxInstanceService.h"
#include "platform/LinuxScreenSaverService.h"
#include "platform/LinuxVersionService.h"
#include "platform/X11WindowService.h"
#include "player/Form1.h"
#include "player/PlayerBuild.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    vdn::platform::LinuxInstanceService instance;
    vdn::platform::X11WindowService windows;
    vdn::platform::LinuxScreenSaverService screenSaver;
    vdn::platform::LinuxVersionService version;

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    // The window owns the control once it is handed over.
    auto* control = new vdn::MovieWidget;
    vdn::Form1 window(vdn::windowedPlayerBuild(), {*control, *control},
                      {instance, windows, screenSaver, version}, vdn::settingsFilePath(),
                      vdn::commandLineText(arguments));
    window.Form_Load();
    window.show();
    return application.exec();
}
