#pragma once
// One checkpoint of a log's seal: a line of the `.seal` file beside the log.
// Lines of the first construction (a chain step per minute):
//   n=<minutes> last=<ISO time of minute n> record=<index> logged=<minutes
//   logged into that record by then> first=<record of minute 1> zone=<IANA
//   zone> hash=<h(n), 64 hex digits> key=<public key, base64> sig=<Ed25519
//   signature over the line before " sig=", base64>
// Lines of the second (a chain step per checkpoint, SealStep.h), which
// writers make now:
//   v=2 n=... last=... record=... logged=... first=... closes=<a>-<b>|-
//   log=<the log's id, 32 hex digits> incubator=<name, percent-encoded>
//   zone=... hash=<h(k)> key=... sig=...
// `record` and `logged` say where minute n lies in the log: a record holds
// its logged minutes in its newest slots. `first` starts a chain: a log whose
// earlier seal could not be gone on with starts another one. `closes` names
// the records whose every byte the checkpoint seals, as they stay for good.
#include "SealChain.h"
#include "SealKey.h"

#include <QString>
#include <QStringView>

#include <optional>

struct SealCheckpoint {
    int version = 2;
    qint64 minutes = 0;
    Instant last;
    qint64 record = 0;
    int logged = 0;
    qint64 firstRecord = 0;
    // The records closed by this checkpoint (second construction); none
    // when closesFirst is -1.
    qint64 closesFirst = -1;
    qint64 closesLast = -1;
    QString logId;      // 32 hex digits, made when the log was
    QString incubator;  // as the program was told it
    QString zone;
    SealHash hash{};
    QByteArray publicKey;  // 32 bytes
    QByteArray signature;  // 64 bytes
};

// The signed line, without its line feed.
QString SignedSealLine(SealCheckpoint checkpoint, const SealKeyPair& key);
// The line's text up to " hash=": what a second-construction step hashes
// besides the minutes and records (the key is the checkpoint's signer).
QByteArray SealLineMeta(const SealCheckpoint& checkpoint);
// The journal's witness of a checkpoint (JournalWord::Sealed):
// "<log>: N minutes to <time>, hash <hex>, log <id>, incubator <name>".
QString SealWitnessText(const QString& logPath, const SealCheckpoint& checkpoint);
struct SealWitness {
    qint64 minutes = 0;
    SealHash hash{};
    QString logId;
};
// The counts, hash and log id of a witness line's text; nothing for another text.
std::optional<SealWitness> ParseSealWitness(const QString& text);
// A new log's id: 16 random bytes as hex.
QString NewSealLogId();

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
