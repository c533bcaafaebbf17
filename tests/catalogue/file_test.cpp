/*
 * Checks opening, counting, reading and closing of catalogue files by file number, on real files
 * in a temporary folder. A test writes encoded records, opens the file for a number from 1 to 255,
 * and reads records counted from 1; a refused open gives 0 and shows a message. The fixture
 * installs a scripted desktop and collects its log, which is how the beep, pointer change and
 * message box are seen. Open files outlive a test's own objects, so the fixture closes them all
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "platform/desktop.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"

namespace {

// Puts n in three fields so that a record read back tells which one it is: n = 2 gives "100002",
// "L0002" and 2.
ProductRecord Numbered(int n) {
    ProductRecord r;
    r.sInternalNo = QString::number(100000 + n);
    r.sSKU = QStringLiteral("L%1").arg(n, 4, 10, QLatin1Char('0'));
    r.nLabelsAcross = static_cast<std::int16_t>(n);
    return r;
}

QByteArray Records(int count) {
    QByteArray bytes;
    // Counting from 1 matches the file's record numbers, so record n holds Numbered(n).
    for (int n = 1; n <= count; ++n) bytes += EncodeProductRecord(Numbered(n)).value();
    return bytes;
}

// A scripted desktop whose log the test reads, a folder for catalogue files, and no file left
// open after a test.
class ProductFile : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Desktop::install(std::make_unique<platform::ScriptedDesktop>());
        // The sink writes into this fixture's log, so the desktop has to be removed in TearDown,
        // before the fixture is destroyed.
        platform::Desktop::get().setLogSink([this](const QString& line) { log << line; });
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // Some tests leave a file open. Its number would stay taken and shift the numbers that a
        // later test expects to start at 1.
        CloseAllFiles();
        platform::Desktop::uninstall();
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The file
        // is closed, and its data written out, when f goes out of scope on return.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The lines a refused open leaves: a beep, then the message box.
    QStringList errorLines(int number, const QString& description, const QString& path) const {
        const QString text = QStringLiteral("Error #%1 in binFileErrMsg (%2) %3").arg(number).arg(description, path);
        return {QStringLiteral("beep"),
                QStringLiteral("message title=%1 style=48 text=%2 -> OK")
                    .arg(platform::logQuote(gsAppTitle), platform::logQuote(text))};
    }

    QTemporaryDir dir;
    QStringList log;
};

TEST_F(ProductFile, RefusedOpensShowTheErrorAndGiveZero) {
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString notAFolder = write(QStringLiteral("plain"), "x");
    struct Case {
        const char* what;
        QString path;
        int number;
        const char* description;
    };
    // A missing last part gives 53, and a missing or impossible folder on the way gives 76. A path
    // that is itself a folder, or is empty, gives 75.
    const Case cases[] = {
        {"missing file", dir.filePath(QStringLiteral("QXUSEN.DAT")), 53, "File not found"},
        {"missing folder", dir.filePath(QStringLiteral("none/QXUSEN.DAT")), 76, "Path not found"},
        {"a file standing for a folder", notAFolder + QStringLiteral("/QXUSEN.DAT"), 76, "Path not found"},
        {"a folder", folder, 75, "Path/File access error"},
        {"empty path", QString(), 75, "Path/File access error"},
    };
    for (const Case& c : cases) {
        log.clear();
        // With the hourglass showing, a refused open has to put the default pointer back. The
        // second clear drops whatever setting it has logged.
        platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
        log.clear();
        EXPECT_EQ(OpenProductFile(c.path), 0) << c.what;
        QStringList expected = errorLines(c.number, QLatin1String(c.description), c.path);
        // The pointer is restored after the beep and before the message box, so the line goes
        // between the two from errorLines.
        expected.insert(1, QStringLiteral("pointer default"));
        EXPECT_EQ(log, expected) << c.what;
    }
}

TEST_F(ProductFile, UnreadableFileIsPermissionDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const QString path = write(QStringLiteral("QXUSEN.DAT"), Records(1));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    EXPECT_EQ(OpenProductFile(path), 0);
    EXPECT_TRUE(log.contains(errorLines(70, QStringLiteral("Permission denied"), path).last())) << log.join('\n').toStdString();
}

TEST_F(ProductFile, ReadsWholeRecordsByNumber) {
    // Two whole records and most of a third.
    const QString path = write(QStringLiteral("QXUSEN.DAT"), Records(3).left(2 * 264 + 200));
    const std::int16_t file = OpenProductFile(path);
    ASSERT_NE(file, 0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(ProductFileRecordCount(file), 2);

    ProductRecord r;
    // Record 2 is read before record 1 to show that reads go by number and not by a moving
    // position.
    ASSERT_TRUE(ReadProductRecord(file, 2, &r));
    EXPECT_EQ(TrimBlanks(r.sSKU), QStringLiteral("L0002"));
    ASSERT_TRUE(ReadProductRecord(file, 1, &r));
    EXPECT_EQ(r.nLabelsAcross, 1);

    // Past the end, the cut-short record, and numbers that name no record leave it untouched.
    for (std::int32_t n : {3, 4, 0, -1, 32767, 0x7FFFFFFF}) {
        EXPECT_FALSE(ReadProductRecord(file, n, &r)) << n;
        EXPECT_EQ(r.nLabelsAcross, 1) << n;
    }
    EXPECT_FALSE(ReadProductRecord(file, 1, nullptr));
    CloseFile(file);
    EXPECT_FALSE(ReadProductRecord(file, 1, &r));
    EXPECT_EQ(ProductFileRecordCount(file), 0);
}

// In one pass, record after record in file order, across the reader's buffer; a cut-short
// last record and records past the count asked for are not given.
TEST_F(ProductFile, ReadsRecordsInOnePassInFileOrder) {
    const QByteArray bytes = Records(700);
    const std::int16_t file = OpenProductFile(write(QStringLiteral("QXUSEN.DAT"), bytes + bytes.left(100)));
    ASSERT_NE(file, 0);
    // 701 asks for one more than the 700 whole records, where the 100 spare bytes must not be
    // given as a record. A count of 0 must make no calls.
    for (std::int16_t count : {700, 701, 513, 256, 1, 0}) {
        std::vector<int> numbers;
        QByteArray seen;
        const int read = ReadProductRecords(file, count, [&](int n, const char* record) {
            numbers.push_back(n);
            // Copies the 264 bytes during the call, so the test does not depend on the pointer
            // afterwards.
            seen.append(record, 264);
        });
        const int expected = std::min<int>(count, 700);
        EXPECT_EQ(read, expected) << count;
        ASSERT_EQ(static_cast<int>(numbers.size()), expected) << count;
        for (int i = 0; i < expected; ++i) ASSERT_EQ(numbers[static_cast<std::size_t>(i)], i + 1) << count;
        EXPECT_EQ(seen, bytes.left(expected * 264)) << count;
    }
    CloseFile(file);
    // A closed number gives 0 and must never reach the callback.
    EXPECT_EQ(ReadProductRecords(file, 1, [](int, const char*) { ADD_FAILURE(); }), 0);
}

TEST_F(ProductFile, NumbersThatNameNoFileDoNothing) {
    ProductRecord r;
    // 1 and 255 are possible numbers with nothing open; the rest lie outside 1 to 255. Closing
    // them must be harmless too.
    for (std::int16_t n : {0, -1, 1, 255, 256, 32767}) {
        EXPECT_FALSE(ReadProductRecord(n, 1, &r)) << n;
        EXPECT_EQ(ProductFileRecordCount(n), 0) << n;
        CloseFile(n);
    }
}

TEST_F(ProductFile, EmptyFileOpensWithNoRecords) {
    const std::int16_t file = OpenProductFile(write(QStringLiteral("QXUSEN.DAT"), QByteArray()));
    // An empty file is no error: it gets a real number, unlike the 0 of a refused open.
    ASSERT_NE(file, 0);
    EXPECT_EQ(ProductFileRecordCount(file), 0);
    ProductRecord r;
    EXPECT_FALSE(ReadProductRecord(file, 1, &r));
}

TEST_F(ProductFile, FileNumbersRunFrom1To255AndAreReused) {
    const QString path = write(QStringLiteral("QXUSEN.DAT"), Records(1));
    std::vector<std::int16_t> numbers;
    for (int i = 0; i < 255; ++i) numbers.push_back(OpenProductFile(path));
    for (int i = 0; i < 255; ++i) ASSERT_EQ(numbers[i], i + 1);
    EXPECT_TRUE(log.isEmpty());

    // All 255 numbers are taken, so the next open fails even though the path is good.
    EXPECT_EQ(OpenProductFile(path), 0);
    EXPECT_EQ(log.mid(log.size() - 2), errorLines(67, QStringLiteral("Too many files"), path));

    // 17 is now the only free number, so the next open must take it.
    CloseFile(17);
    EXPECT_EQ(OpenProductFile(path), 17);

    CloseAllFiles();
    ProductRecord r;
    for (std::int16_t n : {1, 17, 255}) EXPECT_FALSE(ReadProductRecord(n, 1, &r)) << n;
    EXPECT_EQ(OpenProductFile(path), 1);
}

TEST_F(ProductFile, DamagedCataloguesOpenAndRead) {
    // Random bytes over 40,000 records' length: the count stops at 32767 and every record reads.
    QByteArray bytes(264 * 40000, '\0');
    // A fixed seed gives the same bytes on each run. The unsigned product wraps by definition, and
    // the top byte is taken because the low bits of such a generator repeat quickly.
    std::uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    const std::int16_t file = OpenProductFile(write(QStringLiteral("QXUSEN.DAT"), bytes));
    ASSERT_NE(file, 0);
    EXPECT_EQ(ProductFileRecordCount(file), 32767);
    ProductRecord r;
    // The count is capped at 32767, but reading by number still reaches record 40000, the last in
    // the file.
    for (std::int32_t n : {1, 2, 16384, 32767, 40000}) {
        ASSERT_TRUE(ReadProductRecord(file, n, &r)) << n;
        // Encoding the decoded record must give back the same 264 bytes, so even senseless field
        // values survive the round trip.
        EXPECT_EQ(EncodeProductRecord(r).value(), bytes.mid((n - 1) * 264, 264)) << n;
    }
    EXPECT_FALSE(ReadProductRecord(file, 40001, &r));
}

}  // namespace
