#pragma once
// Real files in a private temporary folder, and blocks that differ from each
// other in every field, so a record read from the wrong place shows.
#include "LogBlock.h"
#include "RegionalSettings.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A filled block whose every value depends on `seed`.
inline TLogBlock NumberedBlock(int seed)
{
    TLogBlock block;
    const TDateTime start = EncodeDateTime(2026, 12, 16, 9, 0, 0) + seed / 12.0;
    for (int i = 0; i < kBlockSlots; ++i) {
        block.Temperatures[i].SetText(QString("%1.%2").arg(30 + seed).arg(i % 100, 2, 10, QChar('0')));
        block.Setpoints[i].SetText(QString("%1.50").arg(seed));
        block.SampleTimes[i] = start + (i - 119) / 1440.0;
    }
    block.MaxTemp = 40 + seed;
    block.MaxTempTime = start + 0.01;
    block.MinTemp = 20 - seed;
    block.MinTempTime = start + 0.02;
    block.BlockStart = start;
    block.BlockEnd = start + 119 / 1440.0;
    return block;
}

// Restores the regional settings in force when it was made.
class RegionalGuard {
public:
    RegionalGuard() : saved_(Regional()) {}
    ~RegionalGuard() { SetRegional(saved_); }
    RegionalGuard(const RegionalGuard&) = delete;
    RegionalGuard& operator=(const RegionalGuard&) = delete;

private:
    RegionalSettings saved_;
};

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString PathOf(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    RegionalGuard regional_;
};
