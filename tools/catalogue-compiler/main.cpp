// catalogue-compiler INPUT.txt OUTPUT.DAT: the product table to the binary catalogue.
// Nothing is written unless every row encodes; the output appears whole or not at all.
#include <QFile>
#include <QSaveFile>
#include <cstdio>

#include "tools/catalogue-compiler/compile.h"

namespace {

void complain(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means a wrong command line; 1 means that reading, compiling or writing failed.
    if (argc != 3) {
        complain(QStringLiteral("usage: catalogue-compiler INPUT.txt OUTPUT.DAT"));
        return 2;
    }
    const QString input = QFile::decodeName(argv[1]);
    const QString output = QFile::decodeName(argv[2]);

    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("%1: %2").arg(input, in.errorString()));
        return 1;
    }
    const QByteArray source = in.readAll();
    // readAll returns what it got before an error, so without this check a table cut short could
    // compile as a smaller catalogue.
    if (in.error() != QFileDevice::NoError) {
        complain(QStringLiteral("%1: %2").arg(input, in.errorString()));
        return 1;
    }

    const catalogue::CompileResult result = catalogue::CompileCatalogue(source);
    for (const catalogue::CompileProblem& p : result.problems)
        complain(QStringLiteral("%1:%2: %3").arg(input).arg(p.line).arg(p.reason));
    if (!result.problems.isEmpty()) return 1;

    // QSaveFile writes to a temporary file that commit renames over the output. A return before
    // commit discards it and leaves an existing catalogue as it was, and a short write counts as a
    // failure.
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(result.bytes) != result.bytes.size() || !out.commit()) {
        complain(QStringLiteral("%1: %2").arg(output, out.errorString()));
        return 1;
    }
    return 0;
}
