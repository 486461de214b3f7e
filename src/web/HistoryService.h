#pragma once
// The history of this recorder's log in a browser: GET /history (a page of
// a period), /history.csv (exactly what "hvx csv" writes for that period)
// and /report.pdf (exactly "hvx report"'s page). The downloads are hvx's
// own output, run as a child: the recorder has no Qt Gui for the report,
// and one program writing CSV and reports keeps them the same bytes. The
// page is gathered on a worker thread from the timeline, journal and seal
// libraries, so the event loop that samples and writes each minute never
// waits for a long log.
//
// One heavy request at a time: another meanwhile gets 503 with Retry-After.
#include "Clock.h"
#include "HistoryPeriod.h"
#include "HistorySources.h"
#include "SealLineMemo.h"
#include "WebAnswer.h"

#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QThread;

inline constexpr int kHistoryRetryAfterSeconds = 5;
// A report of ten years takes seconds; one that has not come in this long
// never will.
inline constexpr int kReportTimeoutMs = 300000;

class HistoryService : public QObject {
    Q_OBJECT
public:
    HistoryService(HistorySources sources, const Clock& clock, QObject* parent = nullptr);
    // Sources asked for again at each request: a program whose log changes
    // (the window, when a new log is made) or whose key is made later.
    HistoryService(std::function<HistorySources()> sources, const Clock& clock, QObject* parent = nullptr);
    ~HistoryService() override;

    // Whether this path is one of the service's.
    static bool Serves(const QString& path);

    // Answers asynchronously on the caller's (event loop) thread via `done`:
    // never before returning, and never after the service is destroyed.
    void Answer(const QString& path, const QUrlQuery& query, std::function<void(WebAnswer)> done);

private:
    void AnswerPage(const HistoryPeriod& period, std::function<void(WebAnswer)> done);
    void AnswerCsv(const HistoryPeriod& period, std::function<void(WebAnswer)> done);
    void AnswerReport(const HistoryPeriod& period, std::function<void(WebAnswer)> done);
    // hvx's arguments shared by csv and report: the period and the zone.
    QStringList PeriodArguments(const HistoryPeriod& period) const;
    void Later(std::function<void()> call);

    HistorySources sources_;
    std::function<HistorySources()> refresh_;
    const Clock& clock_;
    QString hvx_;
    bool busy_ = false;
    QThread* worker_ = nullptr;
    // Shared with the page's worker, which may outlive a request.
    std::shared_ptr<SealLineMemo> seal_;
};
