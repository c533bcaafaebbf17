// Start-up cost: the wizard from its start to the idle welcome page (settings read, main
// window and welcome page built and shown), beside the cost of showing one bare Qt window.
// Run: build/bench/startup_bench   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "harness/harness.h"

namespace {

void Settle() {
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_BareQtWindow(benchmark::State& state) {
    for (auto _ : state) {
        QWidget w;
        w.resize(585, 373);
        w.setWindowTitle(QStringLiteral("Ohjattu Orlix-toiminto"));
        w.show();
        Settle();
        benchmark::DoNotOptimize(w.winId());
    }
}
BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond);

void BM_WizardToWelcomePage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<harness::Harness>();
        h->run(QStringLiteral("install"));
        state.ResumeTiming();
        h->run(QStringLiteral("start"));
        benchmark::DoNotOptimize(h->log().size());
        state.PauseTiming();
        h.reset();
        Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WizardToWelcomePage)->Unit(benchmark::kMillisecond);

}  // namespace
