#include <QApplication>
#include <gtest/gtest.h>
#include "platform/lazy_icons.h"

// One QApplication for the tests that need widgets; on the offscreen platform unless asked.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallLazyStandardIcons();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
