// Holds the instance lock of the program file named by its argument, as a
// running player does, and prints "held" or "busy". Exits normally when its
// standard input closes, releasing the lock; killed, it leaves a stale lock.

#include "platform/LinuxInstanceService.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const vdn::platform::LinuxInstanceService instance(QString::fromLocal8Bit(argv[1]));
    std::printf("%s\n", instance.holdsLock() ? "held" : "busy");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
