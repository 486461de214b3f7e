// The history service on a long log, as the recorder would serve it:
// the time /history of the last 24 hours takes to answer (median of five),
// and /history.csv of the whole log read to its end as fast as it comes,
// with this process's peak memory meanwhile (hvx's is its own).
//
// Usage: bench_history LOG HVX   (TZ=Europe/Berlin, as the log was written)
#include "HistoryService.h"
#include "MinuteBuckets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

class FixedClock final : public Clock {
public:
    explicit FixedClock(TDateTime now) : now_(now) { steady_.start(); }
    TDateTime Now() const override { return now_; }
    qint64 SteadyMs() const override { return steady_.elapsed(); }

private:
    TDateTime now_;
    QElapsedTimer steady_;
};

WebAnswer AnswerOf(HistoryService& service, const QString& path, const QString& query)
{
    std::optional<WebAnswer> answer;
    QEventLoop loop;
    service.Answer(path, QUrlQuery(query), [&](WebAnswer a) {
        answer = std::move(a);
        loop.quit();
    });
    if (!answer)
        loop.exec();
    return std::move(*answer);
}

qint64 Drain(QIODevice& device)
{
    qint64 bytes = 0;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    QEventLoop loop;
    QObject::connect(&device, &QIODevice::readyRead, &loop, &QEventLoop::quit);
    while (!device.atEnd()) {
        const qint64 n = device.read(chunk.data(), chunk.size());
        if (n > 0) {
            bytes += n;
            continue;
        }
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return bytes;
}

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_history LOG HVX\n");
        return 2;
    }
    HistorySources sources;
    sources.logPath = QString::fromLocal8Bit(argv[1]);
    sources.hvxPath = QString::fromLocal8Bit(argv[2]);
    sources.zone = QTimeZone::systemTimeZone();
    const std::optional<TimeRange> extent = LogMinuteExtent(sources.logPath, sources.zone);
    if (!extent) {
        std::fprintf(stderr, "no minute in the log\n");
        return 1;
    }
    const FixedClock clock(FromQDateTime(QDateTime::fromMSecsSinceEpoch(extent->untilMs)));
    HistoryService service(sources, clock);

    // The first page checks the seal; the next ones find its line
    // remembered, as pages do until the seal grows.
    std::vector<qint64> pageMs;
    qint64 pageBytes = 0;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer t;
        t.start();
        const WebAnswer page = AnswerOf(service, "/history", "");
        pageMs.push_back(t.elapsed());
        pageBytes = page.body.size();
        if (page.status != 200) {
            std::fprintf(stderr, "/history: %d %s\n", page.status, page.body.constData());
            return 1;
        }
    }
    std::printf("/history, last 24 h, first: %lld ms (the seal checked)\n", static_cast<long long>(pageMs.front()));
    pageMs.erase(pageMs.begin());
    std::sort(pageMs.begin(), pageMs.end());
    std::printf("/history, last 24 h:        %lld ms (median of the 5 after it; %lld ms to %lld ms), %lld bytes\n",
                static_cast<long long>(pageMs[2]), static_cast<long long>(pageMs.front()),
                static_cast<long long>(pageMs.back()), static_cast<long long>(pageBytes));
    const long afterPage = PeakKiB();

    QElapsedTimer t;
    t.start();
    WebAnswer csv = AnswerOf(service, "/history.csv", "from=1990-01-01&to=2199-12-31");
    const qint64 bytes = Drain(*csv.stream);
    const double seconds = t.elapsed() / 1000.0;
    std::printf("/history.csv, whole log:     %.2f s, %lld bytes (%.1f MB/s)%s\n", seconds,
                static_cast<long long>(bytes), bytes / seconds / 1e6, csv.streamFailed() ? ", hvx FAILED" : "");
    std::printf("peak memory of this process: %ld KiB after the pages, %ld KiB after the CSV\n", afterPage, PeakKiB());
    return 0;
}
