// The seal's line remembered between history pages: checked again only when
// the seal has changed, another log or key is asked for, or the last check
// is too old.
#include "SealLine.h"
#include "SealLineMemo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SealLineMemo, ChecksAgainWhenTheSealGrowsTheLogOrKeyDiffersOrTheLineIsOld)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("a.hvx");
    const auto grow = [&](const QByteArray& line) {
        QFile seal(SealPathOf(log));
        ASSERT_TRUE(seal.open(QIODevice::Append));
        seal.write(line);
    };
    grow("v=2 first\n");
    int checks = 0;
    const auto check = [&] { return QString("line %1").arg(++checks); };
    SealLineMemo memo(60'000);
    const std::optional<QByteArray> key;

    EXPECT_EQ(memo.Line(log, key, 1'000, check).line, "line 1");
    const SealLineMemo::Checked again = memo.Line(log, key, 30'000, check);
    EXPECT_EQ(again.line, "line 1");
    EXPECT_EQ(again.checkedMs, 1'000);
    grow("v=2 second, an hour later\n");
    EXPECT_EQ(memo.Line(log, key, 31'000, check).line, "line 2");
    EXPECT_EQ(memo.Line(log, QByteArray(32, 'k'), 32'000, check).line, "line 3");
    EXPECT_EQ(memo.Line(log, QByteArray(32, 'k'), 33'000, check).line, "line 3");
    EXPECT_EQ(memo.Line(log, QByteArray(32, 'k'), 93'000, check).line, "line 4");  // a minute old
    EXPECT_EQ(memo.Line(log, QByteArray(32, 'k'), 10'000, check).line, "line 5");  // the clock went back
    EXPECT_EQ(memo.Line(dir.filePath("b.hvx"), QByteArray(32, 'k'), 10'000, check).line, "line 6");
}
