#pragma once
// One QApplication for the tests that need widgets, on the offscreen
// platform whatever the environment says, created at first use.
#include <QApplication>
#include <cstdlib>

inline QApplication& ecuTestApp()
{
    static int argc = 1;
    static char name[] = "kvr_ecu_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}
