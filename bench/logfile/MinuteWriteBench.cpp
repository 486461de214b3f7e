// What a logged minute's write costs with its sidecar, against the write it
// replaced: the record alone, written in place and synced. Both rewrite the
// current record of the same log, on the disk the temporary folder is on
// (the medium's sync is most of the cost) and in memory (/dev/shm: the
// program's own work alone). Real time is what a minute waits; CPU time is
// what it costs the machine.
#include "LogFile.h"
#include "PosixFile.h"
#include "SessionLog.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two filled blocks, written by turns: every write changes the record.
TLogBlock Filled(int seed)
{
    TLogBlock block;
    const TDateTime start = EncodeDateTime(2026, 3, 10, 8, 0, 0) + seed / 1440.0;
    for (int i = 0; i < kBlockSlots; ++i) {
        block.Temperatures[i].SetText(QString::number(36.5 + (i + seed) % 50 / 100.0, 'f', 2));
        block.Setpoints[i].SetText("37.00");
        block.SampleTimes[i] = start + i / 1440.0;
    }
    block.BlockStart = start;
    block.BlockEnd = block.SampleTimes[119];
    return block;
}

std::map<std::string, std::unique_ptr<QTemporaryDir>> g_folders;

// A folder on the medium named by the benchmark's argument.
QString Folder(benchmark::State& state)
{
    const std::string where = state.range(0) == 0 ? "disk" : "memory";
    state.SetLabel(where);
    auto& dir = g_folders[where];
    if (!dir)
        dir = std::make_unique<QTemporaryDir>(where == "memory" ? QString("/dev/shm/harvix-bench-XXXXXX")
                                                                : QDir::tempPath() + "/harvix-bench-XXXXXX");
    return dir->path();
}

void BM_RecordAloneSynced(benchmark::State& state)
{
    const QString path = Folder(state) + "/alone.hvx";
    CreateLogFile(path, Filled(0));
    const QByteArray blocks[] = {SerializeLogBlock(Filled(1)), SerializeLogBlock(Filled(2))};
    int turn = 0;
    for (auto _ : state) {
        // As a minute was written before the sidecar: open, write, sync, close.
        const PosixFile file = PosixFile::OpenLog(path, O_RDWR);
        const QByteArray& bytes = blocks[turn ^= 1];
        file.WriteAt(bytes.constData(), bytes.size(), 0);
        file.SyncData();
    }
}

void BM_MinuteWithSidecar(benchmark::State& state)
{
    const QString path = Folder(state) + "/session.hvx";
    SessionLog log;
    log.Create(path, Filled(0));
    const TLogBlock blocks[] = {Filled(1), Filled(2)};
    int turn = 0;
    for (auto _ : state)
        log.Write(blocks[turn ^= 1]);
}

double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string key = run.run_name.function_name + " " + run.report_label;
            real[key].push_back(run.GetAdjustedRealTime());
            cpu[key].push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> real, cpu;
};

}  // namespace

BENCHMARK(BM_RecordAloneSynced)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_MinuteWithSidecar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* where : {"disk", "memory"}) {
        const std::string alone = std::string("BM_RecordAloneSynced ") + where;
        const std::string sidecar = std::string("BM_MinuteWithSidecar ") + where;
        if (reporter.real[alone].empty() || reporter.real[sidecar].empty())
            continue;
        std::printf("%s: a minute with its sidecar %.1f us real, %.1f us CPU; the record alone %.1f us real, "
                    "%.1f us CPU (medians); ratio %.2f real, %.2f CPU\n",
                    where, MedianOf(reporter.real[sidecar]), MedianOf(reporter.cpu[sidecar]),
                    MedianOf(reporter.real[alone]), MedianOf(reporter.cpu[alone]),
                    MedianOf(reporter.real[sidecar]) / MedianOf(reporter.real[alone]),
                    MedianOf(reporter.cpu[sidecar]) / MedianOf(reporter.cpu[alone]));
    }
    benchmark::Shutdown();
    return 0;
}
