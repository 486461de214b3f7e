#pragma once
// The credential in an alarm mail's link: it names one raising of one alarm
// and one recipient, until a time, under a MAC with a secret the program
// keeps beside its seal key. Nothing is stored per link: a link is checked
// by its MAC, and is spent because the alarm it names is acknowledged by it
// (and remembered as used while the program runs).
#include "AlarmKinds.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

struct AckTarget {
    AlarmKind kind = AlarmKind::Deviation;
    qint64 raisedMs = 0;   // the raising's time as its notices carry it, in ms
    QString recipient;     // the mail address the link was sent to
    qint64 expiresMs = 0;  // UTC, ms since the epoch
    bool operator==(const AckTarget&) const = default;
};

class AckTokens {
public:
    static constexpr qint64 kLifetimeMs = 24 * 3600 * 1000LL;

    // Where the secret lives: beside the seal key, in "web-link.key".
    static QString PathBeside(const QString& sealKeyPath);
    // The secret in `path`, made there (mode 0600, its folder 0700 when
    // missing) when missing. None, with
    // `error`, when it cannot be read or made, or others may read it.
    static std::optional<AckTokens> Open(const QString& path, QString& error);
    // A secret of the caller's, for tests.
    explicit AckTokens(const std::array<unsigned char, 32>& secret) : secret_(secret) {}

    // The token for `target`: URL-safe, without padding.
    QString Issue(const AckTarget& target) const;
    // What a token names when its MAC holds; none for anything else,
    // whatever is wrong with it (the caller gives one answer to all).
    std::optional<AckTarget> Read(QStringView token) const;

    // A form's token for a signed-in user acknowledging from the status
    // page: a page another site makes cannot carry it.
    QString FormToken(const QString& user) const;
    bool FormTokenHolds(const QString& user, QStringView token) const;

private:
    QByteArray Mac(const QByteArray& bytes) const;

    std::array<unsigned char, 32> secret_{};
};
