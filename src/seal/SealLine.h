#pragma once
// One checkpoint of a log's seal: a line of the `.seal` file beside the log.
//   n=<minutes> last=<ISO time of minute n> record=<index> logged=<minutes
//   logged into that record by then> first=<record of minute 1> zone=<IANA
//   zone> hash=<h(n), 64 hex digits> key=<public key, base64> sig=<Ed25519
//   signature over the line before " sig=", base64>
// `record` and `logged` say where minute n lies in the log: a record holds
// its logged minutes in its newest slots. `first` starts a chain: a log whose
// earlier seal could not be gone on with starts another one.
#include "SealChain.h"
#include "SealKey.h"

#include <QString>
#include <QStringView>

#include <optional>

struct SealCheckpoint {
    qint64 minutes = 0;
    Instant last;
    qint64 record = 0;
    int logged = 0;
    qint64 firstRecord = 0;
    QString zone;
    SealHash hash{};
    QByteArray publicKey;  // 32 bytes
    QByteArray signature;  // 64 bytes
};

// The signed line, without its line feed.
QString SignedSealLine(SealCheckpoint checkpoint, const SealKeyPair& key);

enum class SealLineCheck { Good, Damaged, BadSignature };
struct ParsedSealLine {
    SealLineCheck check = SealLineCheck::Damaged;
    SealCheckpoint checkpoint;  // its fields, where the line had its form
};
// Reads a line (a CR before its end is dropped) and checks its signature
// against the key it names. Deferred: the form only (Good or Damaged); a
// checker of many lines verifies the signatures that prove something
// (SealVerifier.h) with SealSignatureHolds.
enum class SealSignature { Check, Defer };
ParsedSealLine ParseSealLine(QStringView line, SealSignature signature = SealSignature::Check);
// Whether the line's signature is its key's over its text; false for a
// line without the form.
bool SealSignatureHolds(QStringView line);

// The seal file of a log: "<log>.seal".
QString SealPathOf(const QString& logPath);
