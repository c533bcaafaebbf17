// The acceptance driver: runs a script against the real wizard on the offscreen platform.
// Exit codes: 0 the script ran and every expect held, 1 an expect failed, 2 a script it cannot
// read (or a log it cannot write), 3 the documents could not all be exported.
#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "harness/harness.h"
#include "platform/files.h"
#include "platform/lazy_icons.h"

namespace {
// A script is a page of text; one far larger is no script.
constexpr qint64 kMaxScriptBytes = 16 * 1024 * 1024;
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    harness::QuietOffscreenNotes();
    QApplication app(argc, argv);
    platform::InstallLazyStandardIcons();
    QString script, logFile, keepDir, exportDir;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--log") && i + 1 < args.size())
            logFile = args[++i];
        else if (a == QLatin1String("--keep") && i + 1 < args.size())
            keepDir = args[++i];
        else if (a == QLatin1String("--export") && i + 1 < args.size())
            exportDir = args[++i];
        else if (script.isEmpty() && !a.startsWith(QLatin1String("--")))
            script = a;
        else {
            std::fprintf(stderr, "usage: wizard-script SCRIPT [--log FILE] [--keep DIR] [--export DIR]\n");
            return 2;
        }
    }
    if (script.isEmpty()) {
        std::fprintf(stderr, "usage: wizard-script SCRIPT [--log FILE] [--keep DIR] [--export DIR]\n");
        return 2;
    }
    platform::ReadError why = platform::ReadError::None;
    const QByteArray scriptText = platform::readRegularFile(script, kMaxScriptBytes, &why);
    if (why != platform::ReadError::None) {
        std::fprintf(stderr, "wizard-script: cannot read %s\n", qPrintable(script));
        return 2;
    }
    int rc;
    QStringList log;
    QString exportError;
    {
        harness::Harness h(keepDir);
        rc = h.run(QString::fromUtf8(scriptText));
        if (!exportDir.isEmpty()) h.exportDocuments(exportDir, &exportError);
        log = h.log();
    }
    const QByteArray text = log.join(QLatin1Char('\n')).toUtf8() + '\n';
    if (logFile.isEmpty()) {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    } else {
        if (!platform::saveWholeFile(logFile, text)) {
            std::fprintf(stderr, "wizard-script: cannot write %s: %s\n", qPrintable(logFile), qPrintable(platform::lastSaveError()));
            return 2;
        }
    }
    // Documents that could not all be exported: the log is written all the same, and a failed
    // expect keeps its own code.
    if (!exportError.isEmpty()) {
        std::fprintf(stderr, "wizard-script: %s\n", qPrintable(exportError));
        return rc != 0 ? rc : 3;
    }
    return rc;
}
