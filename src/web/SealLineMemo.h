#pragma once
// The seal's line for the history page, remembered between pages. Checking
// a ten-year log's seal reads and hashes the whole log (seconds), while its
// seal grows only at each hourly checkpoint: the line is checked anew when
// the seal file has changed, when the log or key asked for differ, or when
// the last check is older than the limit, and the page says when it was
// checked. A page is then the period's minutes, not the whole log's hash.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

class SealLineMemo {
public:
    struct Checked {
        QString line;
        qint64 checkedMs = 0;  // UTC ms of the check
    };

    explicit SealLineMemo(qint64 maxAgeMs = 3600 * 1000) : maxAgeMs_(maxAgeMs) {}

    // Safe from any thread; `check` runs with no lock held, at most one at a
    // time per memo.
    Checked Line(const QString& logPath, const std::optional<QByteArray>& key, qint64 nowMs,
                 const std::function<QString()>& check);

private:
    struct Key {
        QString logPath;
        std::optional<QByteArray> publicKey;
        qint64 sealSize = -1;
        QDateTime sealModified;
        bool operator==(const Key&) const = default;
    };

    qint64 maxAgeMs_;
    std::mutex checking_;  // one check at a time
    std::mutex state_;
    std::optional<Key> key_;
    Checked checked_;
};
