// The CSV opened by LibreOffice Calc, as a user on any desktop would open it:
// the times must become date cells and the numbers number cells.
//
// Calc 7.4 reads "2026-01-05T09:00:00+01:00" as text, and in a column typed
// as a date it takes the offset for hundredths of a second. With --utc the
// offset is +00:00 and the date cell holds the exact instant; the numbers are
// imported as "US English", so a desktop with a decimal comma reads them too.
#include "HvxRun.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

struct Cell {
    QString type;   // office:value-type; empty for an empty cell
    QString value;  // office:value or office:date-value
};

// The rows of the first sheet of a flat ODF spreadsheet.
std::vector<std::vector<Cell>> SheetRows(const QByteArray& fods)
{
    std::vector<std::vector<Cell>> rows;
    QXmlStreamReader xml(fods);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"table-row") {
            rows.emplace_back();
        } else if (xml.name() == u"table-cell" && !rows.empty()) {
            const auto a = xml.attributes();
            const int repeat = std::max(1, a.value("table:number-columns-repeated").toInt());
            const Cell cell{a.value("office:value-type").toString(),
                            a.hasAttribute("office:date-value") ? a.value("office:date-value").toString()
                                                                : a.value("office:value").toString()};
            for (int i = 0; i < repeat && rows.back().size() < 8; ++i)
                rows.back().push_back(cell);
        }
    }
    return rows;
}

bool LocaleInstalled(const QString& region)
{
    if (region == "C")
        return true;
    QProcess p;
    p.start("locale", {"-a"});
    p.waitForFinished();
    QString normal = region;
    normal.replace("UTF-8", "utf8");
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n').contains(normal);
}

TEST(HvxCsvCalc, CalcReadsTheTimesAsDatesAndTheNumbersAsNumbersInEveryRegion)
{
    const QString localc = QStandardPaths::findExecutable("localc");
    if (localc.isEmpty())
        GTEST_SKIP() << "LibreOffice Calc (localc) is not installed; scripts/install-deps adds libreoffice-calc";
    QJsonObject kase;
    for (const QJsonValue& c : LongHistoryJson("cases.json").array())
        if (c.toObject()["name"] == "failed-samples")
            kase = c.toObject();
    ASSERT_FALSE(kase.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HvxResult csv = RunHvxIn({"csv", kase["log"].toString(), "--tz", "Europe/Berlin", "--utc"});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    const QStringList lines = QString::fromLatin1(csv.out).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 100);

    for (const QString& region : TestRegions()) {
        ASSERT_TRUE(LocaleInstalled(region)) << region.toStdString()
                                             << " is not generated: scripts/install-deps generates it";
        const QString folder = dir.filePath(QString(region).replace('.', '-'));
        QDir().mkpath(folder);
        const QString input = folder + "/minutes.csv";
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(csv.out);
        file.close();

        QProcess calc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder);  // a profile of its own
        env.insert("LANG", region);
        env.insert("LC_ALL", region);
        calc.setProcessEnvironment(env);
        // Comma-separated, '"' quotes, UTF-8, from line 1; column A a date
        // in year-month-day order, B to D numbers in US English.
        calc.start(localc, {"--headless", "--infilter=Text - txt - csv (StarCalc):44,34,76,1,1/5/2/10/3/10/4/10",
                            "--convert-to", "fods", "--outdir", folder, input});
        ASSERT_TRUE(calc.waitForFinished(180000)) << region.toStdString();
        const auto rows = SheetRows(ReadFileBytes(folder + "/minutes.fods"));
        ASSERT_GE(rows.size(), static_cast<size_t>(lines.size())) << region.toStdString();

        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split(',');
            const std::vector<Cell>& row = rows[static_cast<size_t>(i)];
            const std::string where = (region + ": " + lines[i]).toStdString();
            ASSERT_GE(row.size(), 4u) << where;
            // "2026-01-05T08:00:00+00:00" is the instant 2026-01-05T08:00:00 UTC.
            EXPECT_EQ(row[0].type, "date") << where;
            EXPECT_EQ(row[0].value, fields[0].left(19)) << where;
            for (int c = 1; c <= 3; ++c) {
                if (fields[c].isEmpty()) {
                    EXPECT_EQ(row[static_cast<size_t>(c)].type, "") << where << " column " << c;
                    continue;
                }
                EXPECT_EQ(row[static_cast<size_t>(c)].type, "float") << where << " column " << c;
                EXPECT_EQ(row[static_cast<size_t>(c)].value.toDouble(), fields[c].toDouble()) << where << " column " << c;
            }
        }
    }
}

}  // namespace
