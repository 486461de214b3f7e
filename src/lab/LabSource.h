#pragma once
// Where the lab window's tiles come from: each recorder asked for its
// /status.json, or one Prometheus server asked for all of them. A refresh
// sends its requests and returns at once; each answer (or its absence) is
// reported later, tile by tile, from the event loop.
#include "BoundedFetch.h"
#include "TileValues.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <set>

struct TileReport {
    QString key;  // the recorder's address, or the incubator's name in Prometheus
    QUrl page;    // what a double-click opens
    std::optional<TileValues> values;
    QString problem;  // why there are no values
};

class LabSource {
public:
    explicit LabSource(int timeoutMs) : timeoutMs_(timeoutMs) {}
    virtual ~LabSource() { AbandonAll(); }
    LabSource(const LabSource&) = delete;
    LabSource& operator=(const LabSource&) = delete;

    // Asks again; a request still under way is left to finish or time out.
    virtual void Refresh() = 0;
    // The tiles known before any answer, each without values.
    virtual std::vector<TileReport> Initial() const = 0;
    // "3 recorders", "Prometheus at 127.0.0.1:9090".
    virtual QString Description() const = 0;
    // What went wrong with the source as a whole at the last refresh, or "".
    QString Problem() const { return problem_; }

    std::function<void(const TileReport&)> OnReport;

protected:
    void Report(const TileReport& r)
    {
        if (OnReport)
            OnReport(r);
    }
    void AbandonAll();

    FetchClient client_;
    int timeoutMs_;
    QString problem_;
};

// One request per recorder, each on its own: a slow one holds no other.
class RecorderSource final : public LabSource {
public:
    RecorderSource(QStringList addresses, int timeoutMs);
    void Refresh() override;
    std::vector<TileReport> Initial() const override;
    QString Description() const override;

private:
    QStringList addresses_;
    std::set<QString> pending_;
};

// Two requests per refresh whatever the number of incubators: the instant
// query for the tiles and the range query for their sparklines.
class PrometheusSource final : public LabSource {
public:
    // `nowUnixSeconds`: the wall clock, for the sparklines' last minute.
    PrometheusSource(QString address, int timeoutMs, std::function<qint64()> nowUnixSeconds);
    void Refresh() override;
    std::vector<TileReport> Initial() const override { return {}; }
    QString Description() const override;

private:
    void Finished();

    QString address_;
    std::function<qint64()> now_;
    int outstanding_ = 0;
    qint64 end_ = 0;
    struct Answer {
        std::optional<QByteArray> body;
        QString error;
    } tiles_, minutes_;
    // Incubators seen once, with their pages: still shown, grey, when
    // Prometheus stops naming them.
    std::map<QString, QUrl> known_;
};
