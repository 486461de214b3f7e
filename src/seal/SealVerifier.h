#pragma once
// Checks a log against its seal: the chain recomputed from the log's own
// records, compared with every checkpoint, and every checkpoint's signature.
// Each finding is told in words that name the hour, the record or the seal's
// line it is about; the log and the seal are only read.
#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>

#include "SealLine.h"

// What the caller knows of the log beside its seal.
struct SealExpectations {
    // The incubator the log is said to be of; empty for any.
    QString incubator;
    // The journal's last witness of a checkpoint (JournalWord::Sealed) of
    // each log it names, by log id: the seal must still hold this log's.
    std::optional<std::map<QString, SealWitness>> witnesses;
};

struct SealSummary {
    QString logId;              // the log's id, as the seal names it
    QString incubator;          // and the incubator
    qint64 sealedMinutes = 0;   // minutes the seal's last good checkpoints cover
    qint64 checkpoints = 0;     // good lines
    QString keyId;              // the key the seal is signed with ("" for none)
    bool keyGiven = false;      // checked against a key named by the user
    qint64 findings = 0;
    // One line for a person, as a report prints it:
    // "sealed: 1,440 minutes in 24 checkpoints, key 3fA9x0Qe, verified".
    QString Text() const;
};

class SealVerifier {
public:
    using Say = std::function<void(const QString&)>;
    // `finding` hears each finding, `note` what is worth knowing and wrong
    // in nothing (that no key was given, say).
    SealVerifier(Say finding, Say note);

    // Raises the file error of a log that cannot be read; a seal that is
    // missing or cannot be read is a finding.
    SealSummary Verify(const QString& logPath, const std::optional<QByteArray>& publicKey,
                       const SealExpectations& expect = {});

private:
    Say finding_, note_;
};
