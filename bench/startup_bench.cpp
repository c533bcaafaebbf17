// Start-up as a person meets it: the live program, a whole process, from its start to idle
// (start-up over, nothing pending on the real clock, the welcome page in front of the word
// processor's shown window), beside the floor: a bare Qt window with one label, also a whole
// process. Printed as their ratio. Then, for reading it, the acceptance driver's roads as whole
// processes (installing the wizard in its sandbox and starting it until the welcome page is
// idle on the driver's clock): with the word processor already running in the driver's process
// (start-up runs to its end), and with it not running yet (the welcome page answers while the
// wizard waits for the word processor's window).
// Run: build/bench/startup_bench   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "bench/fixtures.h"
#include "bench/side_by_side.h"

namespace {

QString Script(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    return WriteFixture(dir.filePath(name), text);
}

void BM_LiveStartToIdle(benchmark::State& state) {
    // A user's home of its own with the installer's settings.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"config", "cache", "run"}) QDir().mkpath(home.filePath(QString::fromLatin1(sub)));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    const QString program = bench::BuiltProgram(QStringLiteral("live_start"));
    const QString floor = bench::BuiltProgram(QStringLiteral("floor_window"));
    if (!bench::RunProcess(bench::BuiltProgram(QStringLiteral("orlix-setup")), {QStringLiteral(ORLIX_PROGRAM_DIR)}, env)) {
        FailBenchmark(state, "the installer's settings could not be written");
        return;
    }
    for (auto _ : state) {
        const bench::Pair p = bench::SideBySide(
            21, [&] { return bench::RunProcess(program, {}, env); }, [&] { return bench::RunProcess(floor, {}); });
        if (!p.ok) FailBenchmark(state, "the live program did not reach its idle welcome page");
        state.counters["wizard_ms"] = p.ours;
        state.counters["bare_window_ms"] = p.floor;
        state.counters["ratio"] = p.ratio();
    }
}
BENCHMARK(BM_LiveStartToIdle)->Unit(benchmark::kMillisecond)->Iterations(1);

// `checks` holds the road's own expectations, so that the measure is of the road it names.
void StartupToWelcomePage(benchmark::State& state, const QByteArray& wordState, const QByteArray& checks) {
    QTemporaryDir dir;
    const QString start = Script(dir, QStringLiteral("start.wiz"),
                                 "install\nword " + wordState + "\nstart\nexpect page \"frm01\"\n" + checks);
    const QString install = Script(dir, QStringLiteral("install.wiz"), "install\n");
    const QString driver = bench::BuiltProgram(QStringLiteral("wizard-script"));
    const QProcessEnvironment sandbox = bench::SandboxInMemory();
    const QString floor = bench::BuiltProgram(QStringLiteral("floor_window"));
    for (auto _ : state) {
        const bench::Pair p = bench::SideBySide(
            21, [&] { return bench::RunProcess(driver, {start}, sandbox); }, [&] { return bench::RunProcess(floor, {}); });
        // The driver's own share (its start and the sandbox install), for reading the ratio.
        const bench::Pair only = bench::SideBySide(
            7, [&] { return bench::RunProcess(driver, {install}, sandbox); }, [] { return true; });
        if (!p.ok || !only.ok) state.SkipWithError("the wizard did not reach its welcome page");
        state.counters["wizard_ms"] = p.ours;
        state.counters["bare_window_ms"] = p.floor;
        state.counters["driver_install_ms"] = only.ours;
        state.counters["ratio"] = p.ratio();
    }
}
// Start-up has run to its end: the document folder is Word's.
void BM_StartupToWelcomePage(benchmark::State& state) {
    StartupToWelcomePage(state, "running", "expect foreground \"frm01\"\nexpect gWizard.sDocFolder \"{sandbox}/docs/\"\n");
}
// The wizard waits for the word processor's window: no document folder yet.
void BM_StartupToWelcomePageWhileWordStarts(benchmark::State& state) {
    StartupToWelcomePage(state, "stopped", "expect foreground \"frm01\"\nexpect gWizard.sDocFolder \"\"\n");
}
BENCHMARK(BM_StartupToWelcomePage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StartupToWelcomePageWhileWordStarts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
