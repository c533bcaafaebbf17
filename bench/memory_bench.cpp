// Peak memory of the roads that read long RTF documents, as a ratio to the file's size: the
// word processor opening a 26 MB list (the wizard's own kind) and showing it; a 48 MB list
// made elsewhere read as a data source (its fields and last record); the new address list
// page given that 26 MB list by name (opened, a record added in the data form, saved, its
// sample shown); and a 64 MB text of bare table cells refused. Each road runs in a process of
// its own (this program again, with --child), which reports its resident set before the road
// and its high-water mark after. Each must have done its work (the records read, the record
// saved, the refusal with the word processor's error), or the program fails.
// Run: build/bench/memory_bench
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

#include "bench/bench_check.h"
#include "bench/fixtures.h"
#include "harness/harness.h"
#include "platform/wordbasic_ids.h"
#include "rtf/document.h"
#include "word/application.h"
#include "word/datasource.h"
#include "wordlink/wordbasic.h"

namespace {

long StatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(static_cast<qsizetype>(std::strlen(key))).trimmed().split(' ').front().toLong();
    return 0;
}

// The list's fields and a record of it.
const QStringList kFields = {"Etunimi", "Sukunimi", "Yritys", "Katuosoite", "Lisaosoite", "Kaupunki", "Maa", "Postinumero"};
QStringList ListRecord(int i) {
    return {QStringLiteral("Aino%1").arg(i), "Virtanen", "Orlix Oy", QStringLiteral("Katu %1").arg(i), "", "Turku", "FI",
            QString::number(20000 + i % 900)};
}

// A list as another word processor writes one: a style and colour table, each cell's
// paragraph and character properties spelt out.
QByteArray ForeignList(int records) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;}"
                     "{\\stylesheet{\\s0\\snext0 Normal;}}\n";
    auto row = [&](const QStringList& texts) {
        rtf += "\\trowd\\trgaph108\\trleft0";
        for (int c = 0; c < texts.size(); ++c) rtf += "\\clbrdrt\\brdrs\\brdrw10\\cellx" + QByteArray::number(1200 * (c + 1));
        rtf += '\n';
        for (const QString& text : texts)
            rtf += "\\pard\\plain\\s0\\intbl\\ql\\f1\\fs20\\cf1 " + text.toLatin1() + "\\cell\n";
        rtf += "\\row\n";
    };
    row(kFields);
    for (int i = 1; i <= records; ++i) row(ListRecord(i));
    return rtf + "\\pard\\par}\n";
}

// The child's roads. Each prints "BASELINE_KB PEAK_KB" and exits 0 when it did its work.
int RunRoad(const QString& road, const QString& file) {
    harness::Harness h;
    if (h.run(QStringLiteral("install\nstart\n")) != 0) return 2;
    bool ok = false;
    long baseline = 0;
    auto begin = [&] { baseline = StatusKb("VmRSS:"); };
    if (road == QLatin1String("document") || road == QLatin1String("refused")) {
        begin();
        NewWordBasic();
        const platform::DispatchResult r = WordCall(wb::FileOpen, Args({file}));
        h.run(QStringLiteral("wait 100\n"));  // the word processor's window shows it
        word::Document* doc = word::Application::running()->active();
        ok = road == QLatin1String("document")
                 ? !r.failed() && doc && doc->path == file && doc->content().blocks.size() == 1
                 : r.failed() && r.errorText.startsWith(QStringLiteral("Asiakirja on liian suuri"));
        ReleaseWordBasic();
    } else if (road == QLatin1String("source")) {
        begin();
        NewWordBasic();
        WordCall(wb::FileNew);
        const bool attached = !WordCall(wb::MailMergeOpenDataSource, {Named(0, file)}).failed();
        const int fields = WordFunc(wb::CountMergeFields).value.toInt();
        WordCall(wb::MailMergeLastRecord);
        const QString last = WordFunc(wb::GetMergeField, Args({QStringLiteral("Etunimi")})).value.toString();
        WordCall(wb::FileClose, Args({2}));
        ReleaseWordBasic();
        ok = attached && fields == kFields.size() && last == QLatin1String("Aino") + QFileInfo(file).baseName().section('-', 1);
    } else if (road == QLatin1String("newlist")) {
        const QString list = h.path(QStringLiteral("docs/Iso.doc"));
        if (!QFile::copy(file, list)) return 2;
        if (h.run(QStringLiteral("click frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\nclick frm03.opt(1)\n"
                                 "click frm03.cmdNext\ntype frm08.txtFile \"Iso\"\n")) != 0)
            return 2;
        begin();
        const int rc = h.run(QStringLiteral("answer OK\nclick frm08.cmdNext\ndata-form \"Uusi\" \"Tietue\"\nanswer Yes\n"
                                            "data-form close\nexpect page \"frm09\"\n"
                                            "expect frm09.lblRecord.Caption \"Aino1 Virtanen\\r\\nOrlix Oy\\r\\nKatu 1\\r\\nTurku, FI 20001\"\n"));
        // The record added is in the file.
        auto saved = word::readMergeSource(list);
        ok = rc == 0 && saved && saved->value(saved->recordCount() - 1, 0) == QLatin1String("Uusi");
    }
    std::printf("%ld %ld\n", baseline, StatusKb("VmHWM:"));
    return ok ? 0 : 1;
}

struct Fixtures {
    QTemporaryDir dir;
    QString wizardList, foreignList, bareCells;
    qint64 records = 0;
    Fixtures() {
        constexpr int kWizardRecords = 47600;  // some 26 MB
        wizardList = WriteFixture(dir.filePath(QStringLiteral("lista.doc")), ListDocument(kFields, kWizardRecords, ListRecord, 1200));
        // Its name tells the last record, which the road reads back.
        constexpr int kForeignRecords = 75000;  // some 48 MB
        foreignList = WriteFixture(dir.filePath(QStringLiteral("muu-%1.rtf").arg(kForeignRecords)), ForeignList(kForeignRecords));
        QByteArray cells = "{\\rtf1 ";
        cells += QByteArray("\\cell").repeated(static_cast<qsizetype>(rtf::kMaxBytes / 5 - 8));
        bareCells = WriteFixture(dir.filePath(QStringLiteral("solut.doc")), cells + "}");
    }
};

Fixtures& Files() {
    static Fixtures f;
    return f;
}

void MemoryOf(benchmark::State& state, const char* road, const QString& file) {
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(road), file});
        const bool finished = child.waitForFinished(600000);
        const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
        if (!finished || child.exitCode() != 0 || kb.size() != 2) {
            FailBenchmark(state, std::string(road) + ": the road did not do its work");
            continue;
        }
        const double size = static_cast<double>(QFileInfo(file).size());
        const double peak = kb[1].toDouble() * 1024, baseline = kb[0].toDouble() * 1024;
        state.counters["file_mb"] = size / (1024 * 1024);
        state.counters["peak_mb"] = peak / (1024 * 1024);
        state.counters["peak_to_file"] = peak / size;
        // What the road itself took beyond the program at rest.
        state.counters["road_to_file"] = (peak - baseline) / size;
    }
}

void BM_OpenA26MbList(benchmark::State& state) { MemoryOf(state, "document", Files().wizardList); }
void BM_ReadA48MbListMadeElsewhereAsASource(benchmark::State& state) { MemoryOf(state, "source", Files().foreignList); }
void BM_NewListPageOnA26MbList(benchmark::State& state) { MemoryOf(state, "newlist", Files().wizardList); }
void BM_Refuse64MbOfBareCells(benchmark::State& state) { MemoryOf(state, "refused", Files().bareCells); }
BENCHMARK(BM_OpenA26MbList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadA48MbListMadeElsewhereAsASource)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NewListPageOnA26MbList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Refuse64MbOfBareCells)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunRoad(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return BenchmarkFailures() ? 1 : 0;
}
