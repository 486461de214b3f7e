#pragma once
// Signed checkpoints of the event journal's chain. The chain field alone is
// an unkeyed hash: it shows damage and careless edits, but whoever may write
// the journal can edit a line and compute every field after it anew, or
// strip them all. So at each seal checkpoint the program that holds the seal
// key adds a line
//   <time> TAB sealed-journal TAB chain <field> key <public key> sig <signature> TAB <field>
// whose signature covers the field of the line before it, and with it every
// line before that. Checked against the lab's key (hvx events --verify --key),
// an edit before a signed line cannot be hidden; lines after the last signed
// line are covered by the unkeyed chain only, and the check says so.
#include "JournalWords.h"
#include "SealKey.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

inline const QString& kJournalSealWord = JournalWord::SealedJournal;

// The text of a sealed-journal line that follows a line whose field is
// `previousField`.
QString JournalSealText(QByteArrayView previousField, const SealKeyPair& key);

// Follows a journal's lines and checks its sealed-journal lines: each must
// name the field of the line before it and be signed over it, with `key`
// when one is given (else with the key it names, which proves only that
// journal and signature agree).
class JournalSealCheck {
public:
    using Say = std::function<void(const QString&)>;
    JournalSealCheck(std::optional<QByteArray> key, Say finding, Say note);

    // Every line of the journal in order, without its line feed.
    void Add(QByteArrayView line);
    void Finish();

    qint64 Findings() const { return findings_; }
    qint64 SignedLines() const { return good_; }

private:
    void Found(const QString& text);

    std::optional<QByteArray> key_;
    Say finding_, note_;
    qint64 line_ = 0;
    QByteArray previousField_;  // of the line before; empty when it had none
    qint64 seen_ = 0;  // sealed-journal lines, good or not
    qint64 good_ = 0;
    qint64 lastGood_ = 0;
    qint64 findings_ = 0;
    QByteArray keySeen_;
};
