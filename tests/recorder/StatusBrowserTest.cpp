// The status page of built recorders as a real browser shows it: Debian's
// chromium, headless, reads the DOM it made of the page and takes a
// screenshot, of a recorder in alarm and of one at work.
#include "HeadlessBrowser.h"
#include "LabProcesses.h"

#include <QColor>
#include <QImage>

namespace {

// The text of the element with `id`, as serialized.
QString ById(const QString& dom, const QString& id)
{
    const QRegularExpression element(QString("id=\"%1\"[^>]*>([^<]*)<").arg(id));
    return element.match(dom).captured(1);
}

// An incubator on a clock sixty times as fast: the simulator on its own
// clock, a line every 20 ms (1.2 s of the recorder's). The watchdog's 30
// seconds are half a second: a busy machine does not make the line look
// silent.
struct FastIncubator {
    FastIncubator(const QTemporaryDir& dir, const QString& file, const QString& name, const QStringList& simFaults)
        : link(dir.filePath(file + ".tty")),
          sim(INCUBATOR_SIM_PATH, QStringList{"--link", link, "--interval", "0.02", "--seed", "3"} + simFaults)
    {
        WaitUntil([&] { return QFileInfo::exists(link); });
        recorder = std::make_unique<Child>(
            HARVIX_RECORDER_PATH,
            QStringList{"--port", link, "--log", dir.filePath(file + ".hvx"), "--name", name, "--events",
                        dir.filePath(file + ".events.log"), "--control", dir.filePath(file + ".sock"), "--metrics",
                        "127.0.0.1:0", "--alarm-delay", "1"},
            QStringList(kFastClock).replaceInStrings("FAKETIME=+0 x600", "FAKETIME=+0 x60"));
        address = recorder->WaitForError(QRegularExpression("on http://([0-9.:]+)/metrics"));
    }
    QString link;
    Child sim;
    std::unique_ptr<Child> recorder;
    QString address;
};

bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
}

}  // namespace

TEST(StatusBrowser, APageInAlarmAndOneAtWork)
{
    if (Chromium().isEmpty())
        GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    // Screenshots are kept where HARVIX_STATUS_SCREENSHOTS names, to be looked at.
    const QString shots = qEnvironmentVariableIsSet("HARVIX_STATUS_SCREENSHOTS")
                              ? qEnvironmentVariable("HARVIX_STATUS_SCREENSHOTS")
                              : dir.path();
    QDir().mkpath(shots);

    // One falls silent for a minute and a half of its recorder's clock (its
    // trend has a gap), then drifts 2.5 °C below its setpoint (the deviation
    // alarm is raised after a minute). The other is at work, under a name
    // that is markup.
    const QString markupName = "<img src=x onerror=alert(1)> \"3\" & co";
    FastIncubator alarmed(dir, "alarmed", "incubator-3", {"--silence-at", "3:1.5", "--drift-at", "7:600:-2.5"});
    FastIncubator working(dir, "working", markupName, {});
    ASSERT_FALSE(alarmed.address.isEmpty()) << alarmed.recorder->Errors().toStdString();
    ASSERT_FALSE(working.address.isEmpty()) << working.recorder->Errors().toStdString();
    QThread::msleep(12000);  // 12 minutes of the recorders' clock

    struct Expected {
        FastIncubator* incubator;
        QString name, state, file;
        double temperature;
        QColor band;
        int temperatureLines;  // at least
    };
    const Expected cases[] = {
        {&alarmed, "incubator-3", "alarm", "status-alarm.png", 34.5, QColor("#c62828"), 2},
        {&working, markupName, "normal", "status-normal.png", 37.0, QColor("#2e7d32"), 1},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        const QString url = "http://" + c.incubator->address + "/";
        const QString dom = DumpDom(dir, url);
        ASSERT_FALSE(dom.isEmpty());
        EXPECT_EQ(QJsonDocument::fromJson(HttpFetch("http://" + c.incubator->address + "/status.json").body)["state"]
                      .toString(),
                  c.state);
        EXPECT_TRUE(dom.contains(QString("<body class=\"%1\">").arg(c.state))) << dom.left(3000).toStdString();
        // The name came back as the text it is: no element was made of it.
        EXPECT_EQ(ById(dom, "name"), c.name.toHtmlEscaped().replace("&quot;", "\"")) << dom.left(3000).toStdString();
        EXPECT_FALSE(dom.contains("<img")) << "markup in a name became an element";
        EXPECT_EQ(ById(dom, "state"), c.state == "alarm" ? "Alarm" : "Normal");
        EXPECT_EQ(ById(dom, "setpoint"), "37.00");
        bool isNumber = false;
        const double temperature = ById(dom, "temperature").toDouble(&isNumber);
        EXPECT_TRUE(isNumber) << ById(dom, "temperature").toStdString();
        EXPECT_NEAR(temperature, c.temperature, 0.5);
        EXPECT_GE(dom.count("<polyline class=\"temperature\""), c.temperatureLines);
        if (c.state == "alarm") {
            EXPECT_TRUE(dom.contains("data-kind=\"deviation\"")) << dom.toStdString();
        }

        // A phone's width: the state's band across the top in its colour.
        const QImage shot = Screenshot(dir, url, QDir(shots).filePath(c.file), 412, 900);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(Near(shot.pixelColor(4, 4), c.band)) << shot.pixelColor(4, 4).name().toStdString();
        EXPECT_TRUE(Near(shot.pixelColor(shot.width() - 4, 30), c.band));
        EXPECT_FALSE(Near(shot.pixelColor(4, shot.height() / 2), c.band));  // the band only
    }
}
