/*
 * Writes and reads the signed checkpoint lines of a seal file. MetaText builds the fields of
 * either construction, UnsignedText adds the hash and key, and SignedSealLine appends an Ed25519
 * signature over that text. ParseSealLine reverses this: it splits the line into fields with fixed
 * names in a fixed order and checks each value's range and spelling. It then rebuilds the unsigned
 * text, requires it to equal the line, and verifies the signature unless told to defer. The
 * remaining functions make log ids, seal paths and the journal's witness text, and read a witness
 * back.
 */
#include "SealLine.h"

#include "IsoTime.h"
#include "Sodium.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <span>
#include <sodium.h>

namespace {
constexpr qint64 kMaxLineChars = 2048;
// A longer name is sealed by its first characters: the line stays short.
constexpr qsizetype kMaxIncubatorChars = 200;

QString ClosesText(const SealCheckpoint& c)
{
    // With closesFirst 3 and closesLast 5 this gives "3-5". With closesFirst -1 it gives "-",
    // which ParseCloses turns back into -1, -1.
    return c.closesFirst < 0 ? QString("-") : QString("%1-%2").arg(c.closesFirst).arg(c.closesLast);
}

QString IncubatorText(const QString& name)
{
    // Percent-encoding leaves no space in the value, so the field cannot split the line. The
    // parser accepts at most 600 encoded characters.
    return QString::fromLatin1(QUrl::toPercentEncoding(name.left(kMaxIncubatorChars)));
}

QString MetaText(const SealCheckpoint& c)
{
    // A first-construction line has no v=, closes=, log= or incubator= field.
    if (c.version == 1)
        return QString("n=%1 last=%2 record=%3 logged=%4 first=%5 zone=%6")
            .arg(c.minutes)
            .arg(IsoLocalTime(c.last))
            .arg(c.record)
            .arg(c.logged)
            .arg(c.firstRecord)
            .arg(c.zone);
    // Each part on its own: a name holding "%1" must stay as it is.
    return QString("v=2 n=") + QString::number(c.minutes) + " last=" + IsoLocalTime(c.last) +
           " record=" + QString::number(c.record) + " logged=" + QString::number(c.logged) +
           " first=" + QString::number(c.firstRecord) + " closes=" + ClosesText(c) + " log=" + c.logId +
           " incubator=" + IncubatorText(c.incubator) + " zone=" + c.zone;
}

QString UnsignedText(const SealCheckpoint& c)
{
    // This text is what SignedSealLine signs, and ParseSealLine rebuilds it to compare with the
    // line it read.
    return MetaText(c) + " hash=" + SealHashText(c.hash) + " key=" + PublicKeyText(c.publicKey);
}

bool IsLogId(QStringView text)
{
    // Only 32 lowercase hex digits, as NewSealLogId's toHex spells them. An uppercase digit fails.
    if (text.size() != 32)
        return false;
    for (QChar c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::optional<std::pair<qint64, qint64>> ParseCloses(QStringView text)
{
    if (text == u"-")
        return std::pair<qint64, qint64>{-1, -1};
    const qsizetype dash = text.indexOf(u'-');
    // Rejects a text with no dash, and one that starts with a dash, such as "-5". An empty right
    // part, as in "3-", fails the conversion. A second dash, as in "3-4-5", fails the digit test.
    if (dash <= 0)
        return std::nullopt;
    bool okA = false, okB = false;
    const QStringView a = text.left(dash), b = text.mid(dash + 1);
    for (QStringView part : {a, b})
        for (QChar c : part)
            if (!c.isDigit() || c.unicode() > '9')
                return std::nullopt;
    const qint64 first = a.toLongLong(&okA), last = b.toLongLong(&okB);
    // Capping each part at 15 digits keeps both values far inside qint64. "5-3" fails because
    // first exceeds last.
    if (!okA || !okB || a.size() > 15 || b.size() > 15 || first > last)
        return std::nullopt;
    return std::pair{first, last};
}

std::optional<qint64> Number(QStringView text, qint64 min, qint64 max)
{
    // Leading zeros pass here. The round trip in ParseSealLine rejects them, because the writer
    // never writes them.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    const qint64 value = text.toLongLong();
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

bool ZoneNameIsPlain(QStringView zone)
{
    // Accepts 1 to 64 ASCII letters, digits, and / _ - +. "Europe/Berlin" passes; a name with a
    // dot or space fails.
    if (zone.isEmpty() || zone.size() > 64)
        return false;
    for (QChar c : zone)
        if (!(c.isLetterOrNumber() || c == '/' || c == '_' || c == '-' || c == '+') || c.unicode() > 127)
            return false;
    return true;
}
}  // namespace

QString SignedSealLine(SealCheckpoint checkpoint, const SealKeyPair& key)
{
    EnsureSodium();
    // The key pair's public half replaces whatever the checkpoint held, so the line always names
    // the key that signed it.
    checkpoint.publicKey = key.publicKey;
    const QByteArray text = UnsignedText(checkpoint).toUtf8();
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(text.constData()), text.size(),
                         reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
    // The 64-byte signature becomes 88 base64 characters.
    return QString::fromUtf8(text) + " sig=" + QString::fromLatin1(signature.toBase64());
}

ParsedSealLine ParseSealLine(QStringView line, SealSignature check)
{
    ParsedSealLine parsed;
    if (line.endsWith(u'\r'))
        line.chop(1);
    // A line over the length cap is rejected before any splitting.
    if (line.size() > kMaxLineChars)
        return parsed;
    // The last " sig=" is taken, because the signature is the final field and its base64 holds no
    // space.
    const qsizetype sigAt = line.lastIndexOf(u" sig=");
    if (sigAt < 0)
        return parsed;
    const QStringView body = line.left(sigAt);
    const QList<QStringView> fields = body.split(u' ');
    // The first construction's fields, and the second's.
    static const char* const kNames1[] = {"n", "last", "record", "logged", "first", "zone", "hash", "key"};
    static const char* const kNames2[] = {"v",       "n",   "last",      "record", "logged", "first",
                                          "closes", "log", "incubator", "zone",   "hash",   "key"};
    const bool second = body.startsWith(u"v=2 ");
    const auto names = second ? std::span<const char* const>(kNames2) : std::span<const char* const>(kNames1);
    // The field count must match the construction exactly. Each field must then carry its name at
    // its own position.
    if (fields.size() != qsizetype(names.size()))
        return parsed;
    QMap<QString, QStringView> value;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString prefix = QString::fromLatin1(names[size_t(i)]) + '=';
        if (!fields[i].startsWith(prefix))
            return parsed;
        value.insert(QString::fromLatin1(names[size_t(i)]), fields[i].mid(prefix.size()));
    }
    SealCheckpoint& c = parsed.checkpoint;
    c.version = second ? 2 : 1;
    // Minutes start at 1 and logged runs from 1 to kBlockSlots. Record indexes are capped at 2^40.
    const auto minutes = Number(value["n"], 1, qint64{1} << 40);
    const auto last = ParseIsoLocalTime(value["last"]);
    const auto record = Number(value["record"], 0, qint64{1} << 40);
    const auto logged = Number(value["logged"], 1, kBlockSlots);
    const auto first = Number(value["first"], 0, qint64{1} << 40);
    const auto hash = ParseSealHash(value["hash"]);
    const auto key = ParsePublicKey(value["key"].toString());
    const QByteArray signatureText = line.mid(sigAt + 5).toLatin1();
    const auto signature = QByteArray::fromBase64Encoding(signatureText, QByteArray::AbortOnBase64DecodingErrors);
    // A chain cannot start after the record the line is about, so first must not exceed record.
    if (!minutes || !last || !record || !logged || !first || !ZoneNameIsPlain(value["zone"]) || !hash || !key ||
        !signature || signature.decoded.size() != crypto_sign_BYTES || *first > *record ||
        // Base64 lets the last character before the padding carry bits that
        // are read as nothing: the signature, too, has the writer's one spelling.
        signature.decoded.toBase64() != signatureText)
        return parsed;
    if (second) {
        const auto closes = ParseCloses(value["closes"]);
        if (value["v"] != u"2" || !closes || !IsLogId(value["log"]) || value["incubator"].size() > 3 * kMaxIncubatorChars)
            return parsed;
        c.closesFirst = closes->first;
        c.closesLast = closes->second;
        // Only records of the chain, up to the one the line is about.
        if (c.closesFirst >= 0 && (c.closesFirst < *first || c.closesLast > *record))
            return parsed;
        c.logId = value["log"].toString();
        c.incubator = QUrl::fromPercentEncoding(value["incubator"].toLatin1());
    }
    c.minutes = *minutes;
    c.last = *last;
    c.record = *record;
    c.logged = int(*logged);
    c.firstRecord = *first;
    c.zone = value["zone"].toString();
    c.hash = *hash;
    c.publicKey = *key;
    c.signature = signature.decoded;
    // The line must be the one the writer makes of these fields: nothing
    // added to a number, no other spelling of the time.
    if (UnsignedText(c) != body)
        return parsed;
    // The form alone is judged here: Good means well formed, not that the signature was checked.
    if (check == SealSignature::Defer) {
        parsed.check = SealLineCheck::Good;
        return parsed;
    }
    EnsureSodium();
    // These are the same bytes SignedSealLine signed, since the body equals UnsignedText of the
    // parsed fields.
    const QByteArray signedText = body.toUtf8();
    const bool good = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(c.signature.constData()),
                                                  reinterpret_cast<const unsigned char*>(signedText.constData()),
                                                  signedText.size(),
                                                  reinterpret_cast<const unsigned char*>(c.publicKey.constData())) == 0;
    parsed.check = good ? SealLineCheck::Good : SealLineCheck::BadSignature;
    return parsed;
}

// Uses the default SealSignature::Check, so the signature is verified.
bool SealSignatureHolds(QStringView line) { return ParseSealLine(line).check == SealLineCheck::Good; }

// SealStep hashes this text as meta(k) of the chain step.
QByteArray SealLineMeta(const SealCheckpoint& checkpoint) { return MetaText(checkpoint).toUtf8(); }

QString NewSealLogId()
{
    EnsureSodium();
    unsigned char id[16];
    randombytes_buf(id, sizeof id);
    // Sixteen random bytes become 32 lowercase hex digits, the form IsLogId accepts.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(id), sizeof id).toHex());
}

QString SealPathOf(const QString& logPath) { return logPath + ".seal"; }

QString SealWitnessText(const QString& logPath, const SealCheckpoint& c)
{
    // Joined, not .arg()-chained: a path or name holding "%1" stays as it is.
    return logPath + ": " + QString::number(c.minutes) + " minutes to " + IsoLocalTime(c.last) + ", hash " +
           SealHashText(c.hash) + ", log " + c.logId + ", incubator " + c.incubator;
}

std::optional<SealWitness> ParseSealWitness(const QString& text)
{
    // The pattern is not anchored, so the path before ": " and the name after "incubator " are
    // free. Only the minutes, hash and log id are captured.
    static const QRegularExpression shape(
        ": ([0-9]{1,15}) minutes to \\S+, hash ([0-9a-f]{64}), log ([0-9a-f]{32}), incubator ");
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    SealWitness w;
    w.minutes = m.captured(1).toLongLong();
    // The pattern has already required exactly 64 lowercase hex digits for this capture.
    w.hash = *ParseSealHash(m.captured(2));
    w.logId = m.captured(3);
    return w;
}
