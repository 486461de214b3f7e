// The tiles' colours and order, and the addresses and settings the lab is
// configured with.
#include "LabSettings.h"
#include "RecorderAddress.h"
#include "TileRules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

TEST(TileRules, EachStateHasItsColour)
{
    // NoReading and NoAnswer are expected to share one grey.
    const std::pair<TileState, QColor> faces[] = {
        {TileState::Normal, QColor(0x2e, 0x8b, 0x3e)},      {TileState::Alarm, QColor(0xd3, 0x2f, 0x2f)},
        {TileState::Acknowledged, QColor(0xff, 0xb3, 0x00)}, {TileState::NoReading, QColor(0x9e, 0x9e, 0x9e)},
        {TileState::PortFailed, QColor(0x7f, 0x00, 0x00)},   {TileState::NoAnswer, QColor(0x9e, 0x9e, 0x9e)},
    };
    for (const auto& [state, face] : faces) {
        EXPECT_EQ(TileColour(state), face) << TileStateText(state).toStdString();
        // The text stands out from its face.
        EXPECT_GT(std::abs(TileTextColour(state).lightness() - face.lightness()), 90)
            << TileStateText(state).toStdString();
    }
    // Alarm red and a failed port's dark red are told apart at a glance.
    EXPECT_GT(TileColour(TileState::Alarm).lightness() - TileColour(TileState::PortFailed).lightness(), 50);
}

TEST(TileRules, AlarmsFirstThenByNameThenByKey)
{
    std::vector<TileOrderKey> tiles{
        {TileState::Normal, "incubator-b", "127.0.0.1:9002"},
        {TileState::Acknowledged, "Incubator-A", "127.0.0.1:9003"},
        {TileState::Alarm, "incubator-z", "127.0.0.1:9004"},
        {TileState::NoAnswer, "127.0.0.1:9001", "127.0.0.1:9001"},
        {TileState::PortFailed, "incubator-b", "127.0.0.1:9000"},
        {TileState::Alarm, "incubator-c", "127.0.0.1:9005"},
    };
    std::sort(tiles.begin(), tiles.end(), TileComesBefore);
    QStringList keys;
    for (const TileOrderKey& t : tiles)
        keys << t.key;
    EXPECT_EQ(keys, (QStringList{"127.0.0.1:9005", "127.0.0.1:9004", "127.0.0.1:9001", "127.0.0.1:9003",
                                 "127.0.0.1:9000", "127.0.0.1:9002"}));
}

TEST(RecorderAddress, ReadsHostAndPortAndRefusesTheRest)
{
    // A good address comes back trimmed of spaces and with the host in lower case; an IPv6 host
    // keeps its brackets.
    const std::pair<const char*, const char*> good[] = {
        {"127.0.0.1:9466", "127.0.0.1:9466"},   {" 10.0.0.7:80 ", "10.0.0.7:80"},
        {"[::1]:9466", "[::1]:9466"},           {"Lab-PC-3:9466", "lab-pc-3:9466"},
        {"lab-pc-3.lab.example:65535", "lab-pc-3.lab.example:65535"},
    };
    for (const auto& [text, kept] : good) {
        QString error;
        EXPECT_EQ(ParseRecorderAddress(text, error), std::optional<QString>(kept)) << text << error.toStdString();
    }
    // Refused: no host or no port, port 0 or above 65535, a non-digit port, IPv6 with missing or
    // broken brackets, IPv4 in brackets, an octet above 255, five parts, a space, a slash, a
    // leading hyphen, a scheme, a path and markup.
    const char* bad[] = {"", "9466", ":9466", "127.0.0.1", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:94x6",
                         "::1:9466", "[::1:9466", "[1.2.3.4]:9466", "300.1.1.1:9466", "1.2.3.4.5:9466",
                         "host name:9466", "a/b:80", "-lab:9466", "http://lab:9466", "lab:9466/metrics",
                         "<b>x</b>:1"};
    for (const char* text : bad) {
        QString error;
        EXPECT_FALSE(ParseRecorderAddress(text, error)) << text;
        // Every refusal quotes the input in single quotes, so the empty text must show up as ''.
        EXPECT_TRUE(error.contains(QString("'%1'").arg(text))) << text << ": " << error.toStdString();
    }
    // Without a second argument the URL path is a lone slash; with one, that name follows the
    // slash.
    EXPECT_EQ(RecorderUrl("[::1]:9466").toString(), "http://[::1]:9466/");
    EXPECT_EQ(RecorderUrl("127.0.0.1:9466", "status.json").toString(), "http://127.0.0.1:9466/status.json");
}

TEST(LabSettings, RecordersAndPrometheusReadBackAndBadOnesAreSaid)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("harvix.ini");
    {
        QSettings store(path, QSettings::IniFormat);
        // A comma-separated list with spaces, one bad entry and a repeat of the first address.
        store.setValue("lab/recorders", "127.0.0.1:9466, nonsense, 127.0.0.1:9467,127.0.0.1:9466");
        store.setValue("lab/prometheus", "127.0.0.1:9090");
    }
    QSettings store(path, QSettings::IniFormat);
    LabSettings s;
    const QStringList problems = ReadLabSettings(store, s);
    // The bad entry and the repeat are dropped while the order of the rest is kept.
    EXPECT_EQ(s.recorders, (QStringList{"127.0.0.1:9466", "127.0.0.1:9467"}));
    EXPECT_EQ(s.prometheus, "127.0.0.1:9090");
    // The repeat is not reported; the bad entry is the one problem.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith("[lab] recorders: 'nonsense'")) << problems[0].toStdString();

    // One address, and none, read back as written.
    for (const QStringList& written : {QStringList{"[::1]:9466"}, QStringList{}, QStringList{"a:1", "b:2"}}) {
        // Written through one QSettings and synced, then read through a fresh one on the same
        // file, so the values come from disk; reading into the same s shows that a read replaces
        // the earlier list, down to an empty one.
        WriteLabRecorders(store, written);
        store.sync();
        QSettings again(path, QSettings::IniFormat);
        ReadLabSettings(again, s);
        EXPECT_EQ(s.recorders, written);
    }

    // A prometheus address without a port is refused and left empty; the recorders written last in
    // the loop are valid, so this is the only problem.
    store.setValue("lab/prometheus", "prometheus");
    LabSettings t;
    const QStringList bad = ReadLabSettings(store, t);
    EXPECT_TRUE(t.prometheus.isEmpty());
    ASSERT_EQ(bad.size(), 1);
    EXPECT_TRUE(bad[0].startsWith("[lab] prometheus: 'prometheus'")) << bad[0].toStdString();
}
