#pragma once
// The lab's tiles from a Prometheus server that scrapes the recorders: the
// two queries asked at each refresh and the reading of their answers. The
// answers come from the network and are refused whole when they are not the
// HTTP API's shape.
#include "TileValues.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// A larger answer is refused unread: thirty incubators answer in a few tens
// of KiB.
inline constexpr qsizetype kMaxPrometheusBytes = 4 * 1024 * 1024;
// More incubators than this in one answer is no lab's.
inline constexpr int kMaxPrometheusIncubators = 500;
// A last reading older than this, at the moment of the query, is none in the
// sparklines, and for a recorder that does not export harvix_state (its
// state is otherwise its own): it leaves room for a scrape interval of up to
// 45 s.
inline constexpr double kStaleReadingSeconds = 60.0;

// One instant query for everything a tile shows, of every incubator.
QString TilesQuery();
// The range query for the sparklines: temperatures while readings arrive,
// nothing for minutes without one.
QString MinutesQuery();

struct PrometheusTile {
    QString instance;  // the address Prometheus scraped, the recorder's own
    TileValues values;
};

// incubator label -> its tile, from the answer to TilesQuery().
std::optional<QMap<QString, PrometheusTile>> ReadTilesAnswer(const QByteArray& body, QString& error);

// incubator label -> kTileMinutes minutes, oldest first, from the answer to
// MinutesQuery() asked for the 120 steps of 60 s that end at `endUnixSeconds`.
std::optional<QMap<QString, std::vector<std::optional<double>>>> ReadMinutesAnswer(const QByteArray& body,
                                                                                    qint64 endUnixSeconds,
                                                                                    QString& error);
