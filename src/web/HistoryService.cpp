/*
 * Answers the three history paths for the web server. Answer refreshes the sources, parses the
 * period and lets one request run at a time under busy_: the page is built on a worker thread, the
 * CSV streams from an hvx child through ChildOutput, and the PDF is written by an hvx child into a
 * temporary folder and read back. Each way clears busy_ when its answer is given or its stream
 * ends, and every answer reaches done from the event loop, never from within Answer.
 */
#include "HistoryService.h"

#include "ChildOutput.h"
#include "HistoryData.h"
#include "HistoryPage.h"
#include "HvxProgram.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

constexpr char kHistoryPath[] = "/history";
constexpr char kCsvPath[] = "/history.csv";
constexpr char kReportPath[] = "/report.pdf";

WebAnswer Busy()
{
    WebAnswer answer = PlainAnswer(503, "busy with another history request; try again in a few seconds");
    answer.headers.emplace_back("Retry-After", QByteArray::number(kHistoryRetryAfterSeconds));
    return answer;
}

WebAnswer BadRequest(const QString& why)
{
    WebAnswer answer = PlainAnswer(400, why.toUtf8());
    // The reason shows the value as given: never let a browser take it for a page.
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return answer;
}

// The body is left to the caller: a body for the PDF, a stream for the CSV.
WebAnswer Download(const QByteArray& type, const QByteArray& name)
{
    WebAnswer answer;
    answer.contentType = type;
    answer.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + '"');
    return answer;
}

}  // namespace

// hvx is looked up once here; an empty path makes the CSV and report requests answer 500.
HistoryService::HistoryService(HistorySources sources, const Clock& clock, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), clock_(clock), hvx_(FindHvx(sources_.hvxPath)),
      seal_(std::make_shared<SealLineMemo>())
{
}

HistoryService::HistoryService(std::function<HistorySources()> sources, const Clock& clock, QObject* parent)
    : HistoryService(sources(), clock, parent)
{
    // Called again on each request, so a log or journal set up after start is served without a
    // restart.
    refresh_ = std::move(sources);
}

HistoryService::~HistoryService()
{
    // A page being gathered only reads files; it is let finish.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

bool HistoryService::Serves(const QString& path)
{
    return path == kHistoryPath || path == kCsvPath || path == kReportPath;
}

// Queued, so done runs after Answer has returned, just as the answers that come from a thread or a
// child do.
void HistoryService::Later(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void HistoryService::Answer(const QString& path, const QUrlQuery& query, std::function<void(WebAnswer)> done)
{
    if (!Serves(path)) {
        Later([done] { done(PlainAnswer(404, "not found")); });
        return;
    }
    if (refresh_)
        sources_ = refresh_();
    if (sources_.logPath.isEmpty()) {
        Later([done] { done(PlainAnswer(404, "No log: nothing is being logged here yet")); });
        return;
    }
    QString error;
    const qint64 now = ToQDateTime(clock_.Now()).toMSecsSinceEpoch();
    const std::optional<HistoryPeriod> period = ParseHistoryPeriod(query, sources_.zone, now, error);
    if (!period) {
        Later([done, error] { done(BadRequest(error)); });
        return;
    }
    // Checked after the period, so a bad request gets its 400 even while another request runs.
    if (busy_) {
        Later([done] { done(Busy()); });
        return;
    }
    busy_ = true;
    if (path == kHistoryPath)
        AnswerPage(*period, std::move(done));
    else if (path == kCsvPath)
        AnswerCsv(*period, std::move(done));
    else
        AnswerReport(*period, std::move(done));
}

void HistoryService::AnswerPage(const HistoryPeriod& period, std::function<void(WebAnswer)> done)
{
    // The page buffer is shared by the worker and the finished handler; the sources are copied
    // into the worker and the memo shared by pointer, so a refresh on the next request does not
    // change the one being gathered.
    auto page = std::make_shared<QByteArray>();
    const qint64 nowMs = ToQDateTime(clock_.Now()).toMSecsSinceEpoch();
    worker_ = QThread::create([page, period, sources = sources_, seal = seal_, nowMs] {
        *page = HistoryPage(period, CollectHistory(sources, period.range, seal.get(), nowMs), sources.zone);
    });
    // finished is emitted on the worker thread and queued to this object's thread, where worker_
    // and busy_ are reset.
    connect(worker_, &QThread::finished, this, [this, page, done = std::move(done)] {
        worker_->deleteLater();
        worker_ = nullptr;
        busy_ = false;
        WebAnswer answer;
        answer.contentType = kHistoryPageContentType;
        answer.body = std::move(*page);
        done(std::move(answer));
    });
    worker_->start();
}

QStringList HistoryService::PeriodArguments(const HistoryPeriod& period) const
{
    // The texts go as given, with the zone's id, so hvx reads the very period the page showed.
    return {"--from", period.fromText, "--to", period.toText, "--tz", QString::fromUtf8(sources_.zone.id())};
}

void HistoryService::AnswerCsv(const HistoryPeriod& period, std::function<void(WebAnswer)> done)
{
    if (hvx_.isEmpty()) {
        busy_ = false;
        Later([done] { done(PlainAnswer(500, "hvx, which writes the CSV, is not installed")); });
        return;
    }
    auto child = std::make_unique<ChildOutput>(hvx_, QStringList{"csv", sources_.logPath} + PeriodArguments(period));
    // Free again when the download ends, or the server drops it.
    child->OnEnd([self = QPointer<HistoryService>(this)] {
        if (self)
            self->busy_ = false;
    });
    WebAnswer answer = Download("text/csv; charset=utf-8", "history.csv");
    // The pointer stays valid while the answer's stream owns the child.
    const ChildOutput* raw = child.get();
    answer.streamFailed = [raw] { return raw->Failed(); };
    answer.stream = std::move(child);
    // WebAnswer holds a unique_ptr and std::function needs a copyable callable; the shared_ptr
    // makes the lambda copyable.
    Later([done, answer = std::make_shared<WebAnswer>(std::move(answer))]() mutable { done(std::move(*answer)); });
}

void HistoryService::AnswerReport(const HistoryPeriod& period, std::function<void(WebAnswer)> done)
{
    // Shared into finish, so the folder and the PDF in it last until the PDF is read;
    // QTemporaryDir removes the folder when the last owner goes.
    auto folder = std::make_shared<QTemporaryDir>();
    if (hvx_.isEmpty() || !folder->isValid()) {
        busy_ = false;
        const QByteArray why = hvx_.isEmpty() ? "hvx, which writes the report, is not installed"
                                              : "no room for the report: a temporary folder cannot be made";
        Later([done, why] { done(PlainAnswer(500, why)); });
        return;
    }
    const QString out = folder->filePath("report.pdf");
    // Ten significant digits pass the tolerance as the page used it: 0.5 is passed as "0.5".
    QStringList arguments{"report", sources_.logPath, "--out", out,
                          "--tolerance", QString::number(sources_.tolerance, 'g', 10)};
    arguments += PeriodArguments(period);
    if (!sources_.journalPath.isEmpty())
        arguments += {"--events", sources_.journalPath};
    if (!sources_.publicKey.isEmpty())
        arguments += {"--key", sources_.publicKey};

    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A report that takes longer than kReportTimeoutMs is killed, which finishes the process with
    // a crash exit and so answers 500.
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, process, &QProcess::kill);
    auto finish = [this, process, folder, out, done](bool ok) {
        // The property makes finish answer once, whichever signal comes first.
        if (!process->property("answered").toBool()) {
            process->setProperty("answered", true);
            process->deleteLater();
            busy_ = false;
            QFile pdf(out);
            if (!ok || !pdf.open(QIODevice::ReadOnly)) {
                done(PlainAnswer(500, "the report could not be made; the recorder's standard error says why"));
                return;
            }
            WebAnswer answer = Download("application/pdf", "report.pdf");
            answer.body = pdf.readAll();
            done(std::move(answer));
        }
    };
    connect(process, &QProcess::finished, this,
            [finish](int code, QProcess::ExitStatus status) { finish(status == QProcess::NormalExit && code == 0); });
    // A program that fails to start emits no finished, so this is its only way to an answer.
    connect(process, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    timer->start(kReportTimeoutMs);
    process->start(hvx_, arguments);
}
