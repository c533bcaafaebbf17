// Qt's own dialog texts follow the wizard's language when Qt's translation is installed.
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/qt_translation.h"

namespace {

QString Cancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }
QString LookIn() { return QCoreApplication::translate("QFileDialog", "Look in:"); }

TEST(QtTranslation, TakesTheFileWhenPresentAndStaysEnglishWithout) {
    const QString shipped = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fi.qm";
    if (!QFile::exists(shipped)) GTEST_SKIP() << "Qt's Finnish translation is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(shipped, dir.filePath("qtbase_fi.qm")));

    ASSERT_TRUE(platform::InstallQtTranslation("fi", dir.path()));
    EXPECT_NE(Cancel(), "Cancel");
    EXPECT_NE(LookIn(), "Look in:");

    // A folder without the file: no error, and Qt speaks English again.
    QTemporaryDir empty;
    EXPECT_FALSE(platform::InstallQtTranslation("fi", empty.path()));
    EXPECT_EQ(Cancel(), "Cancel");
    EXPECT_FALSE(platform::InstallQtTranslation("xx"));
    EXPECT_EQ(LookIn(), "Look in:");

    // Qt's own folder is the default.
    EXPECT_TRUE(platform::InstallQtTranslation("fi"));
    EXPECT_NE(Cancel(), "Cancel");
    EXPECT_FALSE(platform::InstallQtTranslation("xx"));
}

}  // namespace
