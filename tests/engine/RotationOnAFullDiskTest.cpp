// A disk that is full when a block's record is due to be appended, and freed
// a while later. Every minute sampled meanwhile is in the log once the disk
// has room (the new record owns them all, and rotates 120 minutes after the
// first), the log has nothing for verify to find, and its seal chains
// exactly what it holds. An outage longer than the window is the one way a
// minute is lost, and that is said. (The new record used to count from the
// successful append: 21 minutes of a two-minute outage vanished from the
// log, and the seal no longer matched it.)
#include "LogFile.h"
#include "LogSession.h"
#include "LogVerifier.h"
#include "MinuteCsv.h"
#include "MinuteSampler.h"
#include "Reading.h"
#include "SealKey.h"
#include "SealVerifier.h"
#include "SyncFailure.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RotationOnAFullDisk, EveryMinuteTheWindowStillHoldsIsLoggedAndSealed)
{
    QTemporaryDir keys;
    QString error;
    const auto key = LoadOrCreateSealKey(keys.filePath("seal.key"), error);
    ASSERT_TRUE(key) << error.toStdString();
    const QTimeZone zone = QTimeZone::systemTimeZone();

    for (const int outage : {1, 2, 21, 118, 119, 130}) {
        SCOPED_TRACE(QString("the disk full for %1 minutes").arg(outage).toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("run1.hvx");
        LogSession session;
        session.SetSealKey(&*key);
        int lostCount = 0;
        session.MinutesLost = [&](int count, TDateTime, TDateTime) { lostCount += count; };
        MinuteSampler window;
        Extremes extremes;
        TDateTime now = EncodeDateTime(2026, 12, 16, 10, 0, 30);
        window.LastMinute = 0;
        session.Create(path, now);
        std::set<QString> sampled;
        int failures = 0;
        const auto minute = [&](int k) {
            now += 1.0 / 1440;
            const double temperature = 36 + (k % 50) / 50.0;
            window.Tick(now, QString::number(temperature, 'f', 2), "37.00");
            extremes.Update(temperature, now);
            sampled.insert(ToQDateTime(window.WindowTimes.back()).toString("yyyy-MM-ddTHH:mm"));
            try {
                session.LogMinute(window, extremes, now, {});
            } catch (const EInOutError&) {
                ++failures;
            }
        };
        int k = 0;
        while (k < 119)
            minute(++k);
        {
            // Full: the next record cannot be appended; rewrites in place go on.
            const ScopedFileSizeLimit full(QFile(path).size());
            for (int i = 0; i < outage; ++i)
                minute(++k);
        }
        for (int i = 0; i < 250; ++i)
            minute(++k);
        session.Stop();
        EXPECT_EQ(failures, outage);

        QBuffer csv;
        csv.open(QIODevice::WriteOnly);
        WriteMinuteCsv(path, TimeRange{}, zone, CsvTimes::Local, csv);
        std::set<QString> logged;
        for (const QByteArray& row : csv.data().split('\n').mid(1))
            if (row.size() > 16 && !row.split(',').value(1).isEmpty())
                logged.insert(QString::fromLatin1(row.left(16)));
        const int lost = std::max(0, outage + 1 - kBlockSlots);
        EXPECT_EQ(static_cast<int>(logged.size()), static_cast<int>(sampled.size()) - lost);
        EXPECT_EQ(lostCount, lost);
        for (const QString& m : logged)
            EXPECT_TRUE(sampled.count(m)) << m.toStdString();

        QStringList findings;
        LogVerifier(zone, [&](const QString& f) { findings << f; }).Verify(path);
        EXPECT_EQ(findings, QStringList{});
        QStringList sealFindings;
        const SealSummary seal =
            SealVerifier([&](const QString& f) { sealFindings << f; }, [](const QString&) {}).Verify(path, key->publicKey);
        EXPECT_EQ(sealFindings, QStringList{});
        EXPECT_EQ(seal.sealedMinutes, static_cast<qint64>(logged.size()));
    }
}

}  // namespace
