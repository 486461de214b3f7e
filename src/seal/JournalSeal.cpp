/*
 * Writes and checks the journal's sealed-journal lines with libsodium's Ed25519 detached
 * signatures. JournalSealText signs the prefixed field of the preceding line and formats it as
 * "chain <field> key <public key> sig <signature>". JournalSealCheck is given every journal line
 * in order through Add, which remembers each line's chain field so that a seal can be compared
 * with the line directly above it. Each damaged, wrongly keyed, badly signed or misplaced seal
 * becomes a finding. Finish must come after the last Add: it reports whether any seal held, and
 * which trailing lines only the unkeyed chain covers.
 */
#include "JournalSeal.h"

#include "JournalChain.h"
#include "JournalLine.h"
#include "Sodium.h"

#include <QList>

#include <sodium.h>

namespace {

// What the signature covers: the field, behind a prefix that no other
// signature of the seal key signs.
QByteArray SignedBytes(QByteArrayView field) { return QByteArray("harvix journal chain ") + field.toByteArray(); }

struct ParsedSeal {
    QByteArray field;
    QByteArray key;
    QByteArray signature;
};

// Accepts exactly six space-separated words, in the order chain, field, key, public key, sig,
// signature. A doubled or trailing space adds a word and rejects the text. The key must parse as a
// public key, and the signature must be strict base64 of exactly crypto_sign_BYTES bytes.
std::optional<ParsedSeal> ParseSealText(QByteArrayView text)
{
    const QList<QByteArray> words = text.toByteArray().split(' ');
    if (words.size() != 6 || words[0] != "chain" || words[2] != "key" || words[4] != "sig" ||
        !JournalChain::IsField(words[1]))
        return std::nullopt;
    const auto key = ParsePublicKey(QString::fromLatin1(words[3]));
    const auto signature = QByteArray::fromBase64Encoding(words[5], QByteArray::AbortOnBase64DecodingErrors);
    if (!key || !signature || signature.decoded.size() != crypto_sign_BYTES)
        return std::nullopt;
    return ParsedSeal{words[1], *key, signature.decoded};
}

}  // namespace

// Produces the text that ParseSealText reads back: the field as given, the public key text, and
// the base64 detached signature over SignedBytes(previousField).
QString JournalSealText(QByteArrayView previousField, const SealKeyPair& key)
{
    EnsureSodium();
    const QByteArray message = SignedBytes(previousField);
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
                         reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
    return QString("chain %1 key %2 sig %3")
        .arg(QString::fromLatin1(previousField.toByteArray()), PublicKeyText(key.publicKey),
             QString::fromLatin1(signature.toBase64()));
}

JournalSealCheck::JournalSealCheck(std::optional<QByteArray> key, Say finding, Say note)
    : key_(std::move(key)), finding_(std::move(finding)), note_(std::move(note))
{
    EnsureSodium();
}

// The count is raised before the callback runs, so Findings() already includes this finding inside
// it.
void JournalSealCheck::Found(const QString& text)
{
    ++findings_;
    finding_(text);
}

// Every line, sealed or not, moves previousField_ on before anything else, so a seal is always
// compared with the line just above it. A line that is not a sealed-journal event returns right
// after that.
void JournalSealCheck::Add(QByteArrayView line)
{
    ++line_;
    const JournalChain::SplitLine split = JournalChain::Split(line);
    const QByteArray before = std::exchange(previousField_, split.field.toByteArray());
    const std::optional<JournalEvent> event = ParseEventJournalLine(QString::fromUtf8(split.body));
    if (!event || event->word != kJournalSealWord)
        return;
    ++seen_;
    const auto seal = ParseSealText(event->text.toLatin1());
    if (!seal) {
        Found(QString("line %1: a sealed-journal line that is damaged").arg(line_));
        return;
    }
    // When a key is given, a seal under any other key is a finding and is not verified further.
    // Without one, the key the line names is used, which shows only that the line agrees with
    // itself.
    if (key_ && seal->key != *key_) {
        Found(QString("line %1: signed by key %2, not by the key given (%3)")
                  .arg(line_)
                  .arg(PublicKeyId(seal->key), PublicKeyId(*key_)));
        return;
    }
    const QByteArray message = SignedBytes(seal->field);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(seal->signature.constData()),
                                    reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
                                    reinterpret_cast<const unsigned char*>(seal->key.constData())) != 0) {
        Found(QString("line %1: the signature of a sealed-journal line does not match its text").arg(line_));
        return;
    }
    // When the line before had no field, or there was no line before, the seal must name
    // JournalChain::kStart instead.
    const QByteArray followed = before.isEmpty() ? JournalChain::kStart : before;
    if (seal->field != followed) {
        Found(QString("line %1: signed the chain as it stood at field %2, but the line before it ends in %3: "
                      "lines before it were changed, put in or taken out, and their fields made anew")
                  .arg(line_)
                  .arg(QString::fromLatin1(seal->field), QString::fromLatin1(followed)));
        return;
    }
    // Only a seal that passes every check counts as good and moves lastGood_ and keySeen_. So
    // keySeen_ holds the key of the last good seal, and that is the key Finish names when none was
    // given.
    ++good_;
    lastGood_ = line_;
    keySeen_ = seal->key;
}

void JournalSealCheck::Finish()
{
    // When seals were seen but none held, each one already made a finding, so nothing more is
    // said. When there were no seals at all, a given key turns that absence into a finding;
    // without a key it is only a note.
    if (good_ == 0) {
        if (seen_ > 0)
            return;  // each is a finding already
        if (key_)
            Found(QString("no line of the journal is signed with key %1: its chain proves nothing against whoever "
                          "may write the journal (it may have been rewritten, or its fields stripped)")
                      .arg(PublicKeyId(*key_)));
        else
            note_("no line of the journal is signed (sealed-journal): its chain shows damage and careless edits, "
                  "but whoever may write the journal can rewrite it whole; signed lines come with a seal key");
        return;
    }
    if (!key_)
        note_(QString("the signed lines were checked against their own key %1: give --key to check them against "
                      "the lab's")
                  .arg(PublicKeyText(keySeen_)));
    if (lastGood_ < line_)
        note_(QString("lines %1 to %2 come after the last signed line (line %3): only the unkeyed chain covers "
                      "them")
                  .arg(lastGood_ + 1)
                  .arg(line_)
                  .arg(lastGood_));
}
