// The alarm reaches a person: a real Prometheus evaluates the shipped alert
// rules over two recorders and hands what fires to a real Alertmanager with
// the shipped configuration, which mails an SMTP sink on the loopback; and
// that Alertmanager alone, fed by amtool, for its grouping and inhibition.
// Only the mail server's address and the waiting times differ from what a
// lab installs.
#include "LabProcesses.h"

#include <QTcpSocket>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

const QString kPackaging = PACKAGING_DIR;
const QString kShippedConfig = kPackaging + "/prometheus/alertmanager.yml";

// Debian's python3-aiosmtpd serves Debian's python3, which need not be the
// first python3 on the PATH.
QString PythonWithAiosmtpd()
{
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), Tool("python3")})
        if (!python.isEmpty() && QFileInfo(python).isExecutable() &&
            RunToEnd(python, {"-c", "import aiosmtpd"}).status == 0)
            return python;
    return {};
}

// The skip message when a program the tests need is missing; empty when all are there.
QString MissingPrograms(bool withPrometheus)
{
    QStringList missing;
    if (withPrometheus && Tool("prometheus").isEmpty())
        missing << "prometheus (Debian package prometheus)";
    if (Tool("prometheus-alertmanager").isEmpty() || Tool("amtool").isEmpty())
        missing << "prometheus-alertmanager and amtool (Debian package prometheus-alertmanager)";
    if (PythonWithAiosmtpd().isEmpty())
        missing << "python3 with aiosmtpd (Debian package python3-aiosmtpd)";
    return missing.isEmpty() ? QString() : "not installed: " + missing.join("; ");
}

// One received mail: its headers unfolded, and its whole text with the
// quoted-printable soft line breaks taken out (so that a name split over two
// lines of the body is found whole).
struct Mail {
    QString subject, to;
    QString text;
};

Mail ParseMail(const QByteArray& raw)
{
    Mail mail;
    QString text = QString::fromUtf8(raw);
    text.replace("\r\n", "\n");
    mail.text = QString(text).replace("=\n", "");
    QStringList headers;
    for (const QString& line : text.left(text.indexOf("\n\n")).split('\n')) {
        if ((line.startsWith(' ') || line.startsWith('\t')) && !headers.isEmpty())
            headers.last() += ' ' + line.trimmed();
        else
            headers << line;
    }
    for (const QString& h : headers) {
        if (h.startsWith("Subject:", Qt::CaseInsensitive))
            mail.subject = h.mid(8).trimmed();
        else if (h.startsWith("To:", Qt::CaseInsensitive))
            mail.to = h.mid(3).trimmed();
    }
    return mail;
}

// An SMTP server on the loopback that keeps every message it receives as a
// file of a mail folder (aiosmtpd's Mailbox handler, a Maildir).
class SmtpSink {
public:
    explicit SmtpSink(const QTemporaryDir& dir)
        : port_(FreeLoopbackPort()), folder_(dir.filePath("mail")),
          process_(PythonWithAiosmtpd(), {"-m", "aiosmtpd", "-n", "-l", QString("127.0.0.1:%1").arg(port_), "-c",
                                          "aiosmtpd.handlers.Mailbox", folder_})
    {
    }
    bool WaitReady()
    {
        return WaitUntil([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            return probe.waitForConnected(200);
        });
    }
    quint16 Port() const { return port_; }
    QList<Mail> Received() const
    {
        QList<Mail> mails;
        const QDir received(folder_ + "/new");
        for (const QString& name : received.entryList(QDir::Files, QDir::Name))
            mails << ParseMail(ReadFile(received.filePath(name)));
        return mails;
    }
    Child& Process() { return process_; }

private:
    quint16 port_;
    QString folder_;
    Child process_;
};

// The shipped configuration with its mail server at the sink and its waiting
// times shortened; fails the test if a text to replace is no longer there.
QByteArray TestConfig(quint16 smtpPort)
{
    QByteArray config = ReadFile(kShippedConfig);
    const QList<std::pair<QByteArray, QByteArray>> changes = {
        {"smtp_smarthost: localhost:25", "smtp_smarthost: 127.0.0.1:" + QByteArray::number(smtpPort)},
        {"group_wait: 30s", "group_wait: 1s"},
        {"group_interval: 5m", "group_interval: 2s"},
        // Longer than the test waits for a second mail.
        {"repeat_interval: 4h", "repeat_interval: 1m"},
    };
    for (const auto& [from, to] : changes) {
        EXPECT_EQ(config.count(from), 1) << from.toStdString();
        config.replace(from, to);
    }
    return config;
}

class Alertmanager {
public:
    Alertmanager(const QTemporaryDir& dir, const QString& config)
        : address_(QString("127.0.0.1:%1").arg(FreeLoopbackPort())),
          // An empty cluster address: no gossip port (it would listen on
          // every address), as for a single Alertmanager.
          process_(Tool("prometheus-alertmanager"),
                   {"--config.file=" + config, "--storage.path=" + dir.filePath("alertmanager"),
                    "--web.listen-address=" + address_, "--cluster.listen-address=", "--log.level=warn"})
    {
    }
    bool WaitReady()
    {
        return WaitUntil([&] { return HttpFetch(Url() + "/-/ready").status == 200; }, 30000);
    }
    QString Address() const { return address_; }
    QString Url() const { return "http://" + address_; }
    // An alert as Prometheus would send it, through amtool.
    Finished Add(const QStringList& labels)
    {
        return RunToEnd(Tool("amtool"), QStringList{"--alertmanager.url=" + Url(), "alert", "add"} + labels);
    }
    // The alerts it holds, as its API gives them.
    QJsonArray Alerts() { return QJsonDocument::fromJson(HttpFetch(Url() + "/api/v2/alerts").body).array(); }
    Child& Process() { return process_; }

private:
    QString address_;
    Child process_;
};

// "key=value" lines, for readable failures.
template <typename Value>
std::string Lines(const QMap<QString, Value>& map)
{
    QStringList lines;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        lines << it.key() + "=" + QVariant(it.value()).toString();
    return lines.join('\n').toStdString();
}

// The subjects of the mails received, sorted, one a line.
std::string Subjects(const QList<Mail>& mails)
{
    QStringList subjects;
    for (const Mail& mail : mails)
        subjects << mail.subject;
    subjects.sort();
    return subjects.join('\n').toStdString();
}

// Waits `ms` with the event loop running.
void Pause(int ms) { WaitUntil([] { return false; }, ms); }

}  // namespace

TEST(Alertmanager, ShippedConfigurationPassesAmtool)
{
    if (Tool("amtool").isEmpty())
        GTEST_SKIP() << "amtool is not installed (Debian package prometheus-alertmanager)";
    const Finished check = RunToEnd(Tool("amtool"), {"check-config", kShippedConfig});
    EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
}

TEST(Alertmanager, MailsOnceNamingTheIncubatorInAlarm)
{
    if (const QString missing = MissingPrograms(true); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QTemporaryDir dir;
    SmtpSink sink(dir);
    ASSERT_TRUE(sink.WaitReady()) << sink.Process().Errors().toStdString();
    WriteFile(dir.filePath("alertmanager.yml"), TestConfig(sink.Port()));
    Alertmanager alertmanager(dir, dir.filePath("alertmanager.yml"));
    ASSERT_TRUE(alertmanager.WaitReady()) << alertmanager.Process().Errors().toStdString();

    // Incubator b's chamber drifts 3 °C off its setpoint a second after the
    // start, and its recorder alarms without delay; a stays at its setpoint.
    Incubator incubators[] = {{"incubator-a", 37.0, {}, {}, {}}, {"incubator-b", 30.0, {}, {}, {}}};
    ASSERT_NO_FATAL_FAILURE(incubators[0].Start(dir, 1, {}, {"--alarm-delay", "0"}));
    ASSERT_NO_FATAL_FAILURE(incubators[1].Start(dir, 2, {"--drift-at", "1:600:3"}, {"--alarm-delay", "0"}));

    // The shipped rules as they are, evaluated every second.
    WriteFile(dir.filePath("prometheus.yml"),
              QString("global:\n"
                      "  scrape_interval: 1s\n"
                      "  evaluation_interval: 1s\n"
                      "rule_files: ['%1']\n"
                      "alerting:\n"
                      "  alertmanagers:\n"
                      "    - static_configs:\n"
                      "        - targets: ['%2']\n"
                      "scrape_configs:\n"
                      "  - job_name: harvix\n"
                      "    static_configs:\n"
                      "      - targets: ['%3', '%4']\n")
                  .arg(kPackaging + "/prometheus/harvix-alerts.yml", alertmanager.Address(), incubators[0].metrics,
                       incubators[1].metrics)
                  .toUtf8());
    Prometheus prometheus(dir, dir.filePath("prometheus.yml"));
    ASSERT_TRUE(prometheus.WaitReady()) << prometheus.Process().Errors().toStdString();

    ASSERT_TRUE(WaitUntil([&] { return !sink.Received().isEmpty(); }, 90000))
        << "no mail; Prometheus: " << prometheus.Process().Errors().toStdString()
        << "\nAlertmanager: " << alertmanager.Process().Errors().toStdString()
        << "\nsink: " << sink.Process().Errors().toStdString();
    // Both incubators were scraped and judged: a's alarm is off, b's on.
    EXPECT_EQ(Lines(prometheus.Query("max by (incubator) (harvix_alarm_active)")), "incubator-a=0\nincubator-b=1");

    // Prometheus keeps sending the firing alert; Alertmanager's groups are
    // flushed every 2 s. Four flushes later there is still one mail.
    Pause(8000);
    const QList<Mail> mails = sink.Received();
    ASSERT_EQ(mails.size(), 1) << Subjects(mails);
    const Mail& mail = mails.first();
    EXPECT_TRUE(mail.subject.startsWith("[FIRING]")) << mail.subject.toStdString();
    EXPECT_TRUE(mail.subject.contains("incubator-b")) << mail.subject.toStdString();
    EXPECT_TRUE(mail.subject.contains("deviation")) << mail.subject.toStdString();
    EXPECT_EQ(mail.to, "incubators@example.org");
    EXPECT_FALSE(mail.text.contains("incubator-a")) << mail.text.toStdString();
}

// One mail per incubator and alert, and the recorder's communication alarm
// silences the no-reading rule's mail for the same incubator only.
TEST(Alertmanager, MailsEachIncubatorAndAlertApartLessTheInhibited)
{
    if (const QString missing = MissingPrograms(false); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QTemporaryDir dir;
    SmtpSink sink(dir);
    ASSERT_TRUE(sink.WaitReady()) << sink.Process().Errors().toStdString();
    WriteFile(dir.filePath("alertmanager.yml"), TestConfig(sink.Port()));
    Alertmanager alertmanager(dir, dir.filePath("alertmanager.yml"));
    ASSERT_TRUE(alertmanager.WaitReady()) << alertmanager.Process().Errors().toStdString();

    // The alarm first, so that it is there when the rule's alert arrives.
    const QList<QStringList> alerts = {
        {"alertname=HarvixAlarmActive", "incubator=incubator-c", "kind=communication"},
        {"alertname=HarvixNoReadings", "incubator=incubator-c"},
        {"alertname=HarvixAlarmActive", "incubator=incubator-d", "kind=deviation"},
        {"alertname=HarvixNoReadings", "incubator=incubator-d"},
    };
    for (const QStringList& labels : alerts) {
        const Finished added = alertmanager.Add(labels);
        ASSERT_EQ(added.status, 0) << added.out.toStdString() << added.err.toStdString();
    }

    // alertname/incubator -> state, once all are held.
    QMap<QString, QString> states;
    ASSERT_TRUE(WaitUntil([&] {
        states.clear();
        for (const QJsonValue& a : alertmanager.Alerts())
            states[a["labels"]["alertname"].toString() + "/" + a["labels"]["incubator"].toString()] =
                a["status"]["state"].toString();
        return states.size() == alerts.size() && states.value("HarvixNoReadings/incubator-c") == "suppressed";
    })) << Lines(states);
    EXPECT_EQ(Lines(states),
              "HarvixAlarmActive/incubator-c=active\n"
              "HarvixAlarmActive/incubator-d=active\n"
              "HarvixNoReadings/incubator-c=suppressed\n"
              "HarvixNoReadings/incubator-d=active");

    // The three mails come after the 1 s group wait; any other would come
    // within the next 2 s group interval.
    WaitUntil([&] { return sink.Received().size() >= 3; }, 15000);
    Pause(4000);
    // Without a summary the subject is the group's labels.
    EXPECT_EQ(Subjects(sink.Received()),
              "[FIRING] HarvixAlarmActive incubator-c\n"
              "[FIRING] HarvixAlarmActive incubator-d\n"
              "[FIRING] HarvixNoReadings incubator-d")
        << alertmanager.Process().Errors().toStdString();
}
