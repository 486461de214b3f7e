// One receiver tick with the bytes of 600 ms at 9600 baud (about 580 bytes,
// ten lines) through the interface window, against a plain split of the same
// bytes into lines, and as a share of the tick's 600 ms.
#include "InterfaceFixture.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

QByteArray TickBytes()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 560; ++i)
        bytes += QString("T%1S37.00  \r\n").arg(36.5 + i * 0.01, 0, 'f', 2).toLatin1();
    return bytes;  // ten lines of readings, blanks and CR LF as a controller sends them
}

InterfaceFixture* Window()
{
    static InterfaceFixture* fx = [] {
        auto* f = new InterfaceFixture;
        f->OpenPort();
        return f;
    }();
    return fx;
}

void BM_ReceiverTick(benchmark::State& state)
{
    InterfaceFixture* fx = Window();
    const QByteArray bytes = TickBytes();
    for (auto _ : state) {
        fx->Line->Send(bytes);
        fx->Clock.AdvanceMs(600);
        fx->Form->Timer1Timer();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["share_of_600ms_tick_%"] = benchmark::Counter(
        // elapsed / (iterations * 0.006 s): the time of one tick in percent of 600 ms
        state.iterations() * 0.006, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReceiverTick)->Unit(benchmark::kMicrosecond);

void BM_PlainLineSplit(benchmark::State& state)
{
    const QByteArray bytes = TickBytes();
    for (auto _ : state) {
        QList<QByteArray> lines = bytes.split('\n');
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainLineSplit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
