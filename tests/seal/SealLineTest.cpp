// A checkpoint line: what the writer signs reads back whole, and any change
// to it is caught.
#include "IsoTime.h"
#include "SealLine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SealLineTest : ::testing::Test {
    QTemporaryDir dir;
    // dir is declared first, so it is built before this initializer asks it for a path.
    SealKeyPair key = [this] {
        QString error;
        return *LoadOrCreateSealKey(dir.filePath("seal.key"), error);
    }();
    // A line of the first construction, which logs sealed earlier carry.
    SealCheckpoint checkpoint = [] {
        SealCheckpoint c;
        c.version = 1;
        c.minutes = 1440;
        c.last = *ParseIsoLocalTime(u"2026-10-25T02:30:00+01:00");
        c.record = 12;
        c.logged = 60;
        c.firstRecord = 3;
        c.zone = "Europe/Berlin";
        // Every hash byte is 0xab, so the hash text begins "ab". The "hash=ac" case relies on
        // this.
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
    // A trailing carriage return, as in CRLF files, still parses as Good.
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
    // The 44 characters after " key=" (5 characters) come from a line signed by the other key. Put
    // into the good line, they keep its layout but no longer match its signature.
    const QString otherKey = otherKeyLine.mid(otherKeyLine.indexOf(" key=") + 5, 44);
    // The signature's last character before its "==" with a bit set that
    // base64 reads as nothing: the same signature, spelled otherwise.
    QString respelled = line;
    {
        const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        ASSERT_TRUE(line.endsWith("=="));
        // The character at size - 3 is the last one before "==".
        const qsizetype at = line.size() - 3;
        // With "==" padding, this character carries 2 data bits and 4 unused low bits. XOR 1 on
        // its alphabet index flips the lowest unused bit: 'Q' (16) becomes 'R' (17). The decoded
        // bytes stay the same, as the assertion checks, but the parser rejects the non-canonical
        // spelling.
        respelled[at] = QChar(alphabet[alphabet.indexOf(line[at].toLatin1()) ^ 1]);
        ASSERT_EQ(QByteArray::fromBase64(respelled.mid(respelled.indexOf(" sig=") + 5).toLatin1()),
                  QByteArray::fromBase64(line.mid(line.indexOf(" sig=") + 5).toLatin1()));
    }
    // BadSignature marks lines that parse but whose signed content changed. Damaged marks lines
    // the parser refuses before any signature is checked: numbers not spelled as written,
    // out-of-range counts, a path-like zone, non-canonical base64, a cut line, a missing sig, an
    // empty line and an oversized one.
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

// A line of the second construction: the records it closes, the log's id
// and the incubator's name (any characters, kept as they were) read back.
TEST_F(SealLineTest, ASecondConstructionLineReadsBackWhole)
{
    SealCheckpoint c = checkpoint;
    c.version = 2;
    c.closesFirst = 11;
    c.closesLast = 12;
    c.logId = "0123456789abcdef0123456789abcdef";
    // The incubator text holds %1, quotes, a slash, a space and a non-ASCII letter. Each must come
    // back exactly as written.
    c.incubator = "Inkubator %1 \"B\" ü/3";
    const QString line = SignedSealLine(c, key);
    const ParsedSealLine parsed = ParseSealLine(line);
    ASSERT_EQ(parsed.check, SealLineCheck::Good) << line.toStdString();
    EXPECT_EQ(parsed.checkpoint.version, 2);
    EXPECT_EQ(parsed.checkpoint.closesFirst, 11);
    EXPECT_EQ(parsed.checkpoint.closesLast, 12);
    EXPECT_EQ(parsed.checkpoint.logId, c.logId);
    EXPECT_EQ(parsed.checkpoint.incubator, c.incubator);
    EXPECT_EQ(SealLineMeta(parsed.checkpoint), SealLineMeta(c));
    // 11-13 reaches past record 12, 2-12 starts before first=3, and 12-11 is reversed, so all
    // three are Damaged. 11-11 is well formed but unsigned, so it fails the signature. "0G23" is
    // not hex, and v=3 is an unknown construction, so both are Damaged.
    const struct {
        QString line;
        SealLineCheck expected;
    } cases[] = {
        {QString(line).replace("closes=11-12", "closes=11-13"), SealLineCheck::Damaged},  // past its own record
        {QString(line).replace("closes=11-12", "closes=2-12"), SealLineCheck::Damaged},   // before its chain
        {QString(line).replace("closes=11-12", "closes=12-11"), SealLineCheck::Damaged},
        {QString(line).replace("closes=11-12", "closes=11-11"), SealLineCheck::BadSignature},
        {QString(line).replace("log=0123", "log=1123"), SealLineCheck::BadSignature},
        {QString(line).replace("log=0123", "log=0G23"), SealLineCheck::Damaged},
        {QString(line).replace("incubator=Inkubator", "incubator=Incubator"), SealLineCheck::BadSignature},
        {QString(line).replace("v=2 ", "v=3 "), SealLineCheck::Damaged},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ParseSealLine(k.line).check, k.expected) << k.line.toStdString();
}

}  // namespace
