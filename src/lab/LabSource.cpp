/*
 * Two sources report tiles through Report. RecorderSource fetches each recorder's status.json on
 * its own, while PrometheusSource sends an instant query and a range query on each refresh and
 * reports only once both have answered. Every fetch belongs to client_. AbandonAll, called from
 * the base destructor, ends the fetches without running their callbacks, which capture this.
 */
#include "LabSource.h"

#include "BoundedFetch.h"
#include "PrometheusAnswer.h"
#include "RecorderAddress.h"
#include "StatusJsonReader.h"

#include <QUrlQuery>

void LabSource::AbandonAll() { AbandonFetches(client_); }

RecorderSource::RecorderSource(QStringList addresses, int timeoutMs)
    : LabSource(timeoutMs), addresses_(std::move(addresses))
{
}

std::vector<TileReport> RecorderSource::Initial() const
{
    std::vector<TileReport> tiles;
    // Each tile starts with its page and with no values or problem.
    for (const QString& a : addresses_)
        tiles.push_back({a, RecorderUrl(a), std::nullopt, {}});
    return tiles;
}

QString RecorderSource::Description() const
{
    return addresses_.size() == 1 ? QString("1 recorder") : QString("%1 recorders").arg(addresses_.size());
}

void RecorderSource::Refresh()
{
    for (const QString& address : addresses_) {
        // An address whose last fetch is still under way is skipped, so a slow recorder never has
        // two requests at once.
        if (!pending_.insert(address).second)
            continue;
        BoundedFetch(client_, RecorderUrl(address, "status.json"), timeoutMs_, kMaxStatusBytes,
                     [this, address](const FetchResult& fetched) {
                         // The address is erased on every outcome, error and timeout included,
                         // since done is told once for each fetch that is not abandoned.
                         pending_.erase(address);
                         TileReport r{address, RecorderUrl(address), std::nullopt, fetched.error};
                         // With a body, the values and the problem are left to ParseStatusJson.
                         if (fetched.body)
                             r.values = ParseStatusJson(*fetched.body, r.problem);
                         Report(r);
                     });
    }
}

PrometheusSource::PrometheusSource(QString address, int timeoutMs, std::function<qint64()> nowUnixSeconds)
    : LabSource(timeoutMs), address_(std::move(address)), now_(std::move(nowUnixSeconds))
{
}

QString PrometheusSource::Description() const { return "Prometheus at " + address_; }

void PrometheusSource::Refresh()
{
    // Both answers of a refresh must come back before the next refresh is sent, so the two always
    // share one end_.
    if (outstanding_ > 0)
        return;
    // The line ends at the present: a whole minute before it would leave out
    // the samples of a recorder scraped for less than a minute.
    end_ = now_();
    // Each request resets its Answer and counts itself as outstanding. Whichever comes back last
    // calls Finished.
    const auto ask = [this](const QString& path, const QUrlQuery& query, Answer& into) {
        QUrl url = RecorderUrl(address_, path);
        url.setQuery(query);
        ++outstanding_;
        into = {};
        BoundedFetch(client_, url, timeoutMs_, kMaxPrometheusBytes, [this, &into](const FetchResult& fetched) {
            into = {fetched.body, fetched.error};
            if (--outstanding_ == 0)
                Finished();
        });
    };
    ask("api/v1/query", QUrlQuery{{"query", TilesQuery()}}, tiles_);
    // The start is (kTileMinutes - 1) minutes before end_, at a 60 s step, so the range holds
    // kTileMinutes points, the last at end_. With 3 minutes, the points would be end_-120, end_-60
    // and end_.
    ask("api/v1/query_range",
        QUrlQuery{{"query", MinutesQuery()},
                  {"start", QString::number(end_ - 60 * (kTileMinutes - 1))},
                  {"end", QString::number(end_)},
                  {"step", "60"}},
        minutes_);
}

void PrometheusSource::Finished()
{
    // The tiles' answer decides. Without it, each incubator already known is reported without
    // values under the source's problem, and no new one appears.
    QString error = tiles_.error;
    std::optional<QMap<QString, PrometheusTile>> tiles;
    if (tiles_.body)
        tiles = ReadTilesAnswer(*tiles_.body, error);
    if (!tiles) {
        problem_ = QString("Prometheus at %1: %2").arg(address_, error);
        for (const auto& [key, page] : known_)
            Report({key, page, std::nullopt, problem_});
        return;
    }
    // Without the sparklines the tiles are still worth showing.
    QString minutesError = minutes_.error;
    std::optional<QMap<QString, std::vector<std::optional<double>>>> minutes;
    if (minutes_.body)
        minutes = ReadMinutesAnswer(*minutes_.body, end_, minutesError);
    // A missing range answer sets a problem for the source but still leaves tiles, without their
    // sparklines.
    problem_ = minutes ? QString() : QString("Prometheus at %1, the last two hours: %2").arg(address_, minutesError);
    for (auto it = tiles->begin(); it != tiles->end(); ++it) {
        QString instanceError;
        // An instance that does not read as an address leaves the page an invalid URL, which the
        // tile's double-click ignores.
        const std::optional<QString> instance = ParseRecorderAddress(it->instance, instanceError);
        const QUrl page = instance ? RecorderUrl(*instance) : QUrl();
        known_[it.key()] = page;
        TileValues values = it->values;
        if (minutes)
            values.minutes = minutes->value(it.key());
        Report({it.key(), page, values, {}});
    }
    // Known incubators that this answer no longer names are still reported, without values.
    for (const auto& [key, page] : known_)
        if (!tiles->contains(key))
            Report({key, page, std::nullopt, "Prometheus has no current samples of it"});
}
