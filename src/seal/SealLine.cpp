#include "SealLine.h"

#include "IsoTime.h"
#include "Sodium.h"

#include <QStringList>
#include <sodium.h>

namespace {
constexpr qint64 kMaxLineChars = 1024;

QString UnsignedText(const SealCheckpoint& c)
{
    return QString("n=%1 last=%2 record=%3 logged=%4 first=%5 zone=%6 hash=%7 key=%8")
        .arg(c.minutes)
        .arg(IsoLocalTime(c.last))
        .arg(c.record)
        .arg(c.logged)
        .arg(c.firstRecord)
        .arg(c.zone, SealHashText(c.hash), PublicKeyText(c.publicKey));
}

std::optional<qint64> Number(QStringView text, qint64 min, qint64 max)
{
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
    checkpoint.publicKey = key.publicKey;
    const QByteArray text = UnsignedText(checkpoint).toUtf8();
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(text.constData()), text.size(),
                         reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
    return QString::fromUtf8(text) + " sig=" + QString::fromLatin1(signature.toBase64());
}

ParsedSealLine ParseSealLine(QStringView line, SealSignature check)
{
    ParsedSealLine parsed;
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.size() > kMaxLineChars)
        return parsed;
    const qsizetype sigAt = line.lastIndexOf(u" sig=");
    if (sigAt < 0)
        return parsed;
    const QStringView body = line.left(sigAt);
    const QList<QStringView> fields = body.split(u' ');
    static const char* const kNames[] = {"n", "last", "record", "logged", "first", "zone", "hash", "key"};
    if (fields.size() != 8)
        return parsed;
    QStringView values[8];
    for (int i = 0; i < 8; ++i) {
        const QString prefix = QString::fromLatin1(kNames[i]) + '=';
        if (!fields[i].startsWith(prefix))
            return parsed;
        values[i] = fields[i].mid(prefix.size());
    }
    SealCheckpoint& c = parsed.checkpoint;
    const auto minutes = Number(values[0], 1, qint64{1} << 40);
    const auto last = ParseIsoLocalTime(values[1]);
    const auto record = Number(values[2], 0, qint64{1} << 40);
    const auto logged = Number(values[3], 1, kBlockSlots);
    const auto first = Number(values[4], 0, qint64{1} << 40);
    const auto hash = ParseSealHash(values[6]);
    const auto key = ParsePublicKey(values[7].toString());
    const QByteArray signatureText = line.mid(sigAt + 5).toLatin1();
    const auto signature = QByteArray::fromBase64Encoding(signatureText, QByteArray::AbortOnBase64DecodingErrors);
    if (!minutes || !last || !record || !logged || !first || !ZoneNameIsPlain(values[5]) || !hash || !key ||
        !signature || signature.decoded.size() != crypto_sign_BYTES || *first > *record ||
        // Base64 lets the last character before the padding carry bits that
        // are read as nothing: the signature, too, has the writer's one spelling.
        signature.decoded.toBase64() != signatureText)
        return parsed;
    c.minutes = *minutes;
    c.last = *last;
    c.record = *record;
    c.logged = int(*logged);
    c.firstRecord = *first;
    c.zone = values[5].toString();
    c.hash = *hash;
    c.publicKey = *key;
    c.signature = signature.decoded;
    // The line must be the one the writer makes of these fields: nothing
    // added to a number, no other spelling of the time.
    if (UnsignedText(c) != body)
        return parsed;
    if (check == SealSignature::Defer) {
        parsed.check = SealLineCheck::Good;
        return parsed;
    }
    EnsureSodium();
    const QByteArray signedText = body.toUtf8();
    const bool good = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(c.signature.constData()),
                                                  reinterpret_cast<const unsigned char*>(signedText.constData()),
                                                  signedText.size(),
                                                  reinterpret_cast<const unsigned char*>(c.publicKey.constData())) == 0;
    parsed.check = good ? SealLineCheck::Good : SealLineCheck::BadSignature;
    return parsed;
}

bool SealSignatureHolds(QStringView line) { return ParseSealLine(line).check == SealLineCheck::Good; }

QString SealPathOf(const QString& logPath) { return logPath + ".seal"; }
