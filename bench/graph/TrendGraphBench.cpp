// The trend graph against the cheapest thing that touches the same pixels: a
// bare fill of the same image. Both are measured in one run and their ratio is
// printed after the table.
#include "QPainterCanvas.h"
#include "RegionalSettings.h"
#include "TrendGraph.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

// A full window: a temperature settling round its setpoint, one sample a minute.
PlotSamples FullWindow()
{
    PlotSamples s;
    const TDateTime start = EncodeDateTime(2026, 12, 16, 8, 0, 0);
    for (int i = 0; i < kPlotSlots; ++i) {
        s.Temps[i] = 37.0 + 4.0 * std::exp(-i / 30.0) * std::cos(i / 6.0);
        s.Setpoints[i] = i < 40 ? 30.0 : 37.0;
        s.Times[i] = start + i / 1440.0;
    }
    return s;
}

TrendGraphInput MainInput(const PlotSamples& samples)
{
    TrendGraphInput in;
    in.Width = 1000;
    in.Height = 600;
    in.IsMain = true;
    in.Samples = &samples;
    in.GridPhase = 7;
    in.BandTop = 200;
    in.BandDegrees = 10;
    in.ZoomWindowVisible = true;
    return in;
}

TrendGraphInput ZoomInput(const PlotSamples& samples, const TrendGraphResult& main)
{
    TrendGraphInput in;
    in.Width = 400;
    in.Height = 400;
    in.IsMain = false;
    in.Samples = &samples;
    in.GridPhase = 7;
    in.BandHigh = main.Band->BandHigh;
    in.BandLow = main.Band->BandLow;
    in.ZoomWindowVisible = true;
    return in;
}

void BM_BareFill(benchmark::State& state)
{
    QImage img(1000, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(0xFFFFFFFFu);
        benchmark::DoNotOptimize(img.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareFill);

void BM_MainGraph(benchmark::State& state)
{
    const PlotSamples samples = FullWindow();
    QImage img(1000, 600, QImage::Format_RGB32);
    const TrendGraphInput in = MainInput(samples);
    for (auto _ : state) {
        QPainterCanvas canvas(img);
        benchmark::DoNotOptimize(DrawTrendGraph(canvas, in));
    }
}
BENCHMARK(BM_MainGraph);

void BM_BareFillPair(benchmark::State& state)
{
    QImage main(1000, 600, QImage::Format_RGB32);
    QImage zoom(400, 400, QImage::Format_RGB32);
    for (auto _ : state) {
        main.fill(0xFFFFFFFFu);
        zoom.fill(0xFFFFFFFFu);
        benchmark::DoNotOptimize(main.constBits());
        benchmark::DoNotOptimize(zoom.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareFillPair);

// What one mouse move of a band drag costs: the main graph with the band at
// the pointer's row, then the zoom graph over the band's new range.
void BM_BandDragMove(benchmark::State& state)
{
    const PlotSamples samples = FullWindow();
    QImage mainImg(1000, 600, QImage::Format_RGB32);
    QImage zoomImg(400, 400, QImage::Format_RGB32);
    TrendGraphInput in = MainInput(samples);
    int row = 0;
    for (auto _ : state) {
        in.BandTop = 100 + row;
        row = (row + 1) % 300;
        TrendGraphResult main;
        {
            QPainterCanvas canvas(mainImg);
            main = DrawTrendGraph(canvas, in);
        }
        QPainterCanvas canvas(zoomImg);
        benchmark::DoNotOptimize(DrawTrendGraph(canvas, ZoomInput(samples, main)));
    }
}
BENCHMARK(BM_BandDragMove);

// Keeps the real and CPU time per iteration of every benchmark so the ratios
// can be printed: the median when the run was repeated, else the only run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double Real = 0, Cpu = 0;
    };
    std::map<std::string, Times> Single, Median;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const Times t{r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                Median[r.run_name.str()] = t;
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                Single[r.run_name.str()] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    const Times* Find(const std::string& name) const
    {
        if (const auto m = Median.find(name); m != Median.end())
            return &m->second;
        if (const auto s = Single.find(name); s != Single.end())
            return &s->second;
        return nullptr;
    }
};

void PrintRatio(const RatioReporter& r, const char* what, const char* base, double target)
{
    const RatioReporter::Times* w = r.Find(what);
    const RatioReporter::Times* b = r.Find(base);
    if (!w || !b || b->Real <= 0 || b->Cpu <= 0)
        return;
    const double real = w->Real / b->Real, cpu = w->Cpu / b->Cpu;
    std::printf("%s / %s: %.2f real time, %.2f CPU time", what, base, real, cpu);
    if (target > 0)
        std::printf(" (target at most %.0f: %s)", target,
                    std::max(real, cpu) <= target ? "met" : "MISSED");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetRegional(RegionalSettings{});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "BM_MainGraph", "BM_BareFill", 6);
    PrintRatio(reporter, "BM_BandDragMove", "BM_BareFillPair", 0);
    benchmark::Shutdown();
    return 0;
}
