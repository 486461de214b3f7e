// Seals of the first construction (a chain step per minute) that logs in the
// field carry still verify, also when a log sealed that way goes on under
// the second construction. The fixture seals a log as the first
// construction's writer did: each record's logged minutes, then a signed
// checkpoint at its end.
#include "LogFile.h"
#include "LogSession.h"
#include "MinuteSampler.h"
#include "Reading.h"
#include "SealLine.h"
#include "SealVerifier.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct FirstConstruction : ::testing::Test {
    void SetUp() override { ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Berlin") << "run with TZ=Europe/Berlin"; }

    QTemporaryDir dir;
    QString path = dir.filePath("old.hvx");
    SealKeyPair key = [this] {
        QString error;
        return *LoadOrCreateSealKey(dir.filePath("seal.key"), error);
    }();
    MinuteSampler window;
    Extremes extremes;
    TDateTime now = EncodeDateTime(2026, 12, 16, 10, 0, 30);

    void Log(LogSession& session, int minutes)
    {
        for (int m = 0; m < minutes; ++m) {
            now += 1.0 / 1440;
            ASSERT_TRUE(window.Tick(now, QString::number(36 + m % 50 / 100.0, 'f', 2), "37.00"));
            session.LogMinute(window, extremes, now, {});
        }
    }

    // The first construction's seal of records 0 and 1, holding `logged`[r]
    // logged minutes each.
    void SealAsTheFirstConstructionDid(const std::vector<int>& logged)
    {
        QFile log(path);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        SealChain chain(zone);
        QByteArray seal;
        for (int r = 0; r < int(logged.size()); ++r) {
            const char* record = bytes.constData() + r * kLogRecordSize;
            for (int slot = kBlockSlots - logged[size_t(r)]; slot < kBlockSlots; ++slot)
                chain.AddFromRecord(record, slot);
            SealCheckpoint c;
            c.version = 1;
            c.minutes = chain.Count();
            c.last = chain.Last();
            c.record = r;
            c.logged = logged[size_t(r)];
            c.firstRecord = 0;
            c.zone = QString::fromLatin1(zone.id());
            c.hash = chain.Hash();
            seal += SignedSealLine(c, key).toUtf8() + '\n';
        }
        QFile out(SealPathOf(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(seal);
    }

    std::vector<QString> Findings(SealSummary* summary = nullptr)
    {
        std::vector<QString> findings;
        SealVerifier verifier([&](const QString& f) { findings.push_back(f); }, [](const QString&) {});
        const SealSummary s = verifier.Verify(path, key.publicKey);
        if (summary)
            *summary = s;
        return findings;
    }
};

TEST_F(FirstConstruction, ItsSealsStillVerifyAndALogGoesOnUnderTheSecond)
{
    window.LastMinute = 60;
    {
        LogSession unsealed;
        unsealed.Create(path, now);
        Log(unsealed, 150);
        unsealed.Stop();
    }
    SealAsTheFirstConstructionDid({119, 31});
    SealSummary summary;
    EXPECT_EQ(Findings(&summary), std::vector<QString>{});
    EXPECT_EQ(summary.sealedMinutes, 150);
    EXPECT_EQ(summary.checkpoints, 2);

    // Sealed from here on the second way, in a new chain from record 2.
    {
        LogSession sealed;
        sealed.SetSealKey(&key);
        sealed.SetSealIncubator("incubator-3");
        sealed.Continue(path, now);
        Log(sealed, 30);
        sealed.Stop();
    }
    EXPECT_EQ(Findings(&summary), std::vector<QString>{});
    EXPECT_EQ(summary.checkpoints, 3);
    EXPECT_EQ(summary.incubator, "incubator-3");

    // A minute of the first construction's part changed is still found.
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadWrite));
    const qint64 at = LogRecordLayout::TemperatureSlot(50) + 2;
    log.seek(at);
    log.write("9");
    log.close();
    const std::vector<QString> found = Findings();
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found[0].contains("differ from what was sealed (seal line 1)")) << found[0].toStdString();
}

}  // namespace
