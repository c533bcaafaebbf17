// Start-up to the idle welcome page as a whole process (the acceptance driver installing the
// wizard in its sandbox and starting it until the welcome page is idle), beside the floor: a
// bare Qt window with one label, also a whole process. Printed as their ratio, on two roads:
// with the word processor already running (it starts inside the driver's process, so its
// window's first paint is in the measure, and start-up runs to its end before the page is
// idle), and with it not running yet (the welcome page is drawn and answers while the wizard
// waits for the word processor's window).
// Run: build/bench/startup_bench   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "bench/side_by_side.h"

namespace {

QString Script(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    return WriteFixture(dir.filePath(name), text);
}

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
