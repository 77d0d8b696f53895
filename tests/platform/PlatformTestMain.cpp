#include <QCoreApplication>

#include <gtest/gtest.h>

// The services run timers and D-Bus calls, which need an application object.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
