// A checkpoint line: what the writer signs reads back whole, and any change
// to it is caught.
#include "IsoTime.h"
#include "SealLine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SealLineTest : ::testing::Test {
    QTemporaryDir dir;
    SealKeyPair key = [this] {
        QString error;
        return *LoadOrCreateSealKey(dir.filePath("seal.key"), error);
    }();
    SealCheckpoint checkpoint = [] {
        SealCheckpoint c;
        c.minutes = 1440;
        c.last = *ParseIsoLocalTime(u"2026-10-25T02:30:00+01:00");
        c.record = 12;
        c.logged = 60;
        c.firstRecord = 3;
        c.zone = "Europe/Berlin";
        c.hash.fill(0xab);
        return c;
    }();
};

TEST_F(SealLineTest, ASignedLineReadsBackWhole)
{
    const QString line = SignedSealLine(checkpoint, key);
    const ParsedSealLine parsed = ParseSealLine(line);
    ASSERT_EQ(parsed.check, SealLineCheck::Good) << line.toStdString();
    const SealCheckpoint& c = parsed.checkpoint;
    EXPECT_EQ(c.minutes, 1440);
    EXPECT_EQ(IsoLocalTime(c.last), "2026-10-25T02:30:00+01:00");
    EXPECT_EQ(c.record, 12);
    EXPECT_EQ(c.logged, 60);
    EXPECT_EQ(c.firstRecord, 3);
    EXPECT_EQ(c.zone, "Europe/Berlin");
    EXPECT_EQ(c.hash, checkpoint.hash);
    EXPECT_EQ(c.publicKey, key.publicKey);
    EXPECT_EQ(ParseSealLine(line + '\r').check, SealLineCheck::Good);
}

TEST_F(SealLineTest, EveryChangeIsCaught)
{
    const QString line = SignedSealLine(checkpoint, key);
    QString otherKeyLine;
    {
        QString error;
        const auto other = LoadOrCreateSealKey(dir.filePath("other.key"), error);
        otherKeyLine = SignedSealLine(checkpoint, *other);
    }
    const QString otherKey = otherKeyLine.mid(otherKeyLine.indexOf(" key=") + 5, 44);
    // The signature's last character before its "==" with a bit set that
    // base64 reads as nothing: the same signature, spelled otherwise.
    QString respelled = line;
    {
        const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        ASSERT_TRUE(line.endsWith("=="));
        const qsizetype at = line.size() - 3;
        respelled[at] = QChar(alphabet[alphabet.indexOf(line[at].toLatin1()) ^ 1]);
        ASSERT_EQ(QByteArray::fromBase64(respelled.mid(respelled.indexOf(" sig=") + 5).toLatin1()),
                  QByteArray::fromBase64(line.mid(line.indexOf(" sig=") + 5).toLatin1()));
    }
    struct Case {
        QString line;
        SealLineCheck expected;
    } cases[] = {
        {QString(line).replace("n=1440", "n=1441"), SealLineCheck::BadSignature},
        {QString(line).replace("02:30:00+01:00", "02:30:00+02:00"), SealLineCheck::BadSignature},
        {QString(line).replace("logged=60", "logged=59"), SealLineCheck::BadSignature},
        {QString(line).replace("hash=ab", "hash=ac"), SealLineCheck::BadSignature},
        {QString(line).replace(line.indexOf(" key=") + 5, 44, otherKey), SealLineCheck::BadSignature},
        {QString(line).replace("n=1440", "n=01440"), SealLineCheck::Damaged},  // not as written
        {QString(line).replace("logged=60", "logged=121"), SealLineCheck::Damaged},
        {QString(line).replace("first=3", "first=13"), SealLineCheck::Damaged},  // after its own record
        {QString(line).replace("zone=Europe/Berlin", "zone=../../etc"), SealLineCheck::Damaged},
        {respelled, SealLineCheck::Damaged},
        {line.left(line.size() - 10), SealLineCheck::Damaged},
        {line.left(line.indexOf(" sig=")), SealLineCheck::Damaged},
        {"", SealLineCheck::Damaged},
        {QString(5000, 'n'), SealLineCheck::Damaged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSealLine(c.line).check, c.expected) << c.line.toStdString();
}

}  // namespace
