// Listing a long log against the cheapest thing that does the same job: a
// plain sequential read of the same file in 1 MiB chunks. Both run on a file
// in the page cache, so the ratio shows what listing adds to the copying.
//
// The listing's result, 43,800 strings in a fresh list, is new memory on every
// run: the allocator hands the freed heap back between runs, and touching it
// again costs a page fault per 4 KiB ("faults" counter), which is expensive
// on virtual machines. BM_BareResultList measures that part alone. To see the
// listing without it, keep freed memory in the process:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=1000000000:glibc.malloc.mmap_threshold=1000000000
#include "LogFile.h"

#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Five years of two-hour blocks.
constexpr int kRecords = 43800;
constexpr size_t kPlainChunk = size_t{1} << 20;

QString g_logPath;

// Records with distinct, realistic periods and filled texts, written as one
// stream (the log file operations sync every record, which would take minutes).
bool BuildLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TLogBlock block;
    for (int i = 0; i < kBlockSlots; ++i) {
        block.Temperatures[i].SetText("37.00");
        block.Setpoints[i].SetText("37.50");
    }
    const TDateTime first = EncodeDateTime(2021, 3, 1, 8, 15, 0);
    for (int k = 0; k < kRecords; ++k) {
        block.BlockStart = first + k / 12.0;
        block.BlockEnd = block.BlockStart + 119.0 / 1440.0;
        for (int i = 0; i < kBlockSlots; ++i)
            block.SampleTimes[i] = block.BlockStart + i / 1440.0;
        const QByteArray bytes = SerializeLogBlock(block);
        if (file.write(bytes) != bytes.size())
            return false;
    }
    return file.flush();
}

qint64 PlainRead(const char* path, char* buffer)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, kPlainChunk);
        if (n <= 0)
            break;
        total += n;
    }
    ::close(fd);
    return total;
}

long MinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults are costly on some virtual machines; reporting them per
// iteration tells a slow allocator from slow code.
class FaultCounter {
public:
    explicit FaultCounter(benchmark::State& state) : state_(state), start_(MinorFaults()) {}
    ~FaultCounter()
    {
        state_.counters["faults"] = benchmark::Counter(
            static_cast<double>(MinorFaults() - start_), benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    long start_;
};

void BM_PlainRead1MiB(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(g_logPath);
    auto buffer = std::make_unique<char[]>(kPlainChunk);
    const FaultCounter faults(state);
    for (auto _ : state) {
        const qint64 total = PlainRead(path.constData(), buffer.get());
        if (total != kRecords * kLogRecordSize) {
            state.SkipWithError("plain read failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRecords * kLogRecordSize);
}

void BM_ListLogBlocks(benchmark::State& state)
{
    const FaultCounter faults(state);
    for (auto _ : state) {
        QStringList texts;
        ListLogBlocks(g_logPath, texts);
        if (texts.size() != kRecords) {
            state.SkipWithError("listing gave the wrong number of texts");
            break;
        }
        benchmark::DoNotOptimize(texts);
    }
    state.SetBytesProcessed(state.iterations() * kRecords * kLogRecordSize);
}

// Only the result's own cost: as many texts of the same length in a fresh
// list, without reading or formatting. No listing can be cheaper than the
// plain read plus this.
void BM_BareResultList(benchmark::State& state)
{
    const FaultCounter faults(state);
    for (auto _ : state) {
        QStringList texts;
        texts.reserve(kRecords);
        for (int k = 0; k < kRecords; ++k)
            texts.append(QString(42, QChar(u'0' + k % 10)));
        benchmark::DoNotOptimize(texts);
    }
}

double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Keeps the real and CPU time of every repetition so the ratios can be
// printed at the end. On a shared machine the CPU time is the steadier one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            realTimes[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            cpuTimes[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> realTimes, cpuTimes;
};

void PrintRatios(const char* clock, std::map<std::string, std::vector<double>>& times)
{
    const auto& plain = times["BM_PlainRead1MiB"];
    const auto& list = times["BM_ListLogBlocks"];
    const auto& bare = times["BM_BareResultList"];
    if (plain.empty() || list.empty())
        return;
    std::printf("%s time: ListLogBlocks / plain 1 MiB read, %d records: %.3f (median), %.3f (best)\n",
                clock, kRecords, MedianOf(list) / MedianOf(plain), MinOf(list) / MinOf(plain));
    if (!bare.empty())
        std::printf("%s time: ListLogBlocks / (plain read + bare result list): %.3f (median), %.3f (best)\n",
                    clock, MedianOf(list) / (MedianOf(plain) + MedianOf(bare)),
                    MinOf(list) / (MinOf(plain) + MinOf(bare)));
}

}  // namespace

BENCHMARK(BM_PlainRead1MiB)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_ListLogBlocks)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_BareResultList)->Unit(benchmark::kMillisecond)->Repetitions(9);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const qint64 needed = kRecords * kLogRecordSize;
    if (QStorageInfo(dir.path()).bytesAvailable() < 2 * needed) {
        std::fprintf(stderr, "not enough free space for a %lld-byte log\n",
                     static_cast<long long>(needed));
        return 1;
    }
    g_logPath = dir.filePath("bench.hvx");
    if (!BuildLog(g_logPath)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(g_logPath));
        return 1;
    }
    // Warm the page cache so both sides read the same cached pages.
    auto warm = std::make_unique<char[]>(kPlainChunk);
    PlainRead(QFile::encodeName(g_logPath).constData(), warm.get());

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    PrintRatios("real", reporter.realTimes);
    PrintRatios("CPU", reporter.cpuTimes);
    return 0;
}
