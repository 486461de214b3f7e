// The recorder telling people, with the real parts a lab has: the system's
// sendmail (msmtp) handing mail to an SMTP server (a local sink), and a
// command of the lab's. The recorder runs on a clock ten times as fast, so a
// minute of alarms passes in six seconds.
#include "RecorderProcess.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kMsmtp = "/usr/bin/msmtp";
const QString kPython = "/usr/bin/python3";

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions mode = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (mode)
        f.setPermissions(mode);
}

quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The mails the sink received: the envelope's recipients and the message.
struct Mail {
    QString to;
    QString subject;
    QByteArray message;
};

QString DecodedSubject(QByteArray message)
{
    // SMTP carries lines with CR LF.
    message.replace("\r\n", "\n");
    QByteArray subject;
    bool in = false;
    const qsizetype headerEnd = message.indexOf("\n\n");
    for (const QByteArray& line : message.left(headerEnd < 0 ? message.size() : headerEnd).split('\n')) {
        const QByteArray& l = line;
        if (l.startsWith("Subject: ")) {
            in = true;
            subject = l.mid(9);
        } else if (in && l.startsWith(' ')) {
            subject += l;  // a folded line: the blank between encoded words goes
        } else {
            in = false;
        }
    }
    QByteArray decoded;
    for (const QByteArray& word : subject.split(' ')) {
        if (word.startsWith("=?UTF-8?B?") && word.endsWith("?="))
            decoded += QByteArray::fromBase64(word.mid(10, word.size() - 12));
        else
            decoded += word + ' ';
    }
    return QString::fromUtf8(decoded).trimmed();
}

QList<Mail> Mails(const QString& folder)
{
    QList<Mail> mails;
    for (const QString& name : QDir(folder).entryList({"mail-*.eml"}, QDir::Files, QDir::Name)) {
        const QByteArray bytes = FileBytes(folder + '/' + name);
        const qsizetype lf = bytes.indexOf('\n');
        mails.push_back({QString::fromUtf8(bytes.left(lf).mid(4)), DecodedSubject(bytes.mid(lf + 1)), bytes.mid(lf + 1)});
    }
    return mails;
}

bool AnyMail(const QString& folder, const QString& to, const QString& subjectPart)
{
    for (const Mail& m : Mails(folder))
        if (m.to.contains(to) && m.subject.contains(subjectPart))
            return true;
    return false;
}

// A lab's mail set-up in a private home: msmtp as sendmail, to the sink.
struct MailLab {
    QTemporaryDir dir;
    quint16 port = FreeLoopbackPort();
    QString mails = dir.filePath("mails");
    std::unique_ptr<Child> sink;

    MailLab()
    {
        QDir().mkpath(mails);
        WriteFile(dir.filePath(".msmtprc"),
                  QString("account default\nhost 127.0.0.1\nport %1\nfrom harvix@lab.example\nauth off\ntls off\n")
                      .arg(port)
                      .toUtf8(),
                  QFile::ReadOwner | QFile::WriteOwner);
    }
    void StartSink()
    {
        sink = std::make_unique<Child>(kPython, QStringList{TESTS_DIR "/notify/smtp_sink.py", "--folder", mails,
                                                            "--port", QString::number(port)});
        QTcpSocket probe;
        ASSERT_TRUE(WaitUntil([&] {
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(100);
        })) << sink->Errors().toStdString();
    }
    // The recorder on a port that is not there yet, telling people.
    std::unique_ptr<Child> Recorder(const QStringList& extra)
    {
        const QStringList fastClock{"env",
                                    "HOME=" + dir.path(),
                                    "ASAN_OPTIONS=verify_asan_link_order=0",
                                    "LD_PRELOAD=" + kFaketimeLibrary,
                                    "FAKETIME=+0 x10",
                                    "QT_NO_GLIB="};
        return std::make_unique<Child>(
            HARVIX_RECORDER_PATH,
            QStringList{"--port", dir.filePath("incubator.tty"), "--log", dir.filePath("incubator-3.hvx"), "--events",
                        Journal(), "--comm-timeout", "1", "--sendmail", kMsmtp} +
                extra,
            fastClock);
    }
    QString Journal() const { return dir.filePath("events.log"); }
};

bool HaveParts()
{
    return QFileInfo::exists(kFaketimeLibrary) && QFileInfo::exists(kMsmtp) &&
           RunToEnd(kPython, {"-c", "import aiosmtpd"}).status == 0;
}

constexpr int kWaitMs = 60000;

}  // namespace

// A drift on the simulated incubator: raised to the first list, escalated to
// the second when nobody acknowledges, acknowledged (by signal) to everyone
// told, and when the temperature is back, cleared to everyone told; every
// step journaled.
TEST(NotifyProcess, MailEscalatesStopsWhenAcknowledgedAndTellsItIsOver)
{
    if (!HaveParts())
        GTEST_SKIP() << "needs faketime, msmtp and python3-aiosmtpd (scripts/install-deps)";
    MailLab lab;
    lab.StartSink();
    // From its third second for 40 seconds the chamber is 3 °C warm.
    Child sim(INCUBATOR_SIM_PATH, {"--link", lab.dir.filePath("incubator.tty"), "--interval", "0.5", "--setpoint",
                                   "37.00", "--start-temp", "37.00", "--drift-at", "3:40:3"});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(lab.dir.filePath("incubator.tty")); }));
    auto recorder = lab.Recorder({"--name", "incubator-3", "--alarm-delay", "0", "--mail-to", "tech@lab.example",
                                  "--escalate-to", "head@lab.example", "--escalate-after", "1", "--remind-every", "60"});
    ASSERT_TRUE(WaitUntil([&] { return AnyMail(lab.mails, "tech@lab.example", "deviation alarm raised"); }, kWaitMs))
        << recorder->Errors().toStdString();
    const QList<Mail> first = Mails(lab.mails);
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].subject.startsWith("[Harvix] incubator-3: deviation alarm raised (")) << first[0].subject.toStdString();
    EXPECT_TRUE(first[0].subject.contains(QString::fromUtf8("\u00b0C, setpoint 37.00 \u00b0C)"))) << first[0].subject.toStdString();
    EXPECT_TRUE(first[0].message.contains("Auto-Submitted: auto-generated"));
    EXPECT_TRUE(first[0].message.contains("harvix-ctl ack incubator-3"));

    ASSERT_TRUE(WaitUntil([&] { return AnyMail(lab.mails, "head@lab.example", "deviation alarm escalated"); }, kWaitMs))
        << recorder->Errors().toStdString();
    EXPECT_FALSE(AnyMail(lab.mails, "tech@lab.example", "escalated"));

    recorder->Signal(SIGUSR1);
    ASSERT_TRUE(WaitUntil([&] { return AnyMail(lab.mails, "head@lab.example", "deviation alarm acknowledged"); }, kWaitMs));
    EXPECT_TRUE(AnyMail(lab.mails, "tech@lab.example", "deviation alarm acknowledged"));
    EXPECT_TRUE(JournalTexts(lab.Journal(), "alarm-acknowledged").join('\n').contains("acknowledged by signal"));

    // The drift ends: the alarm is over, for everyone told.
    ASSERT_TRUE(WaitUntil([&] { return AnyMail(lab.mails, "head@lab.example", "deviation alarm cleared"); }, kWaitMs))
        << recorder->Errors().toStdString();
    EXPECT_TRUE(AnyMail(lab.mails, "tech@lab.example", "deviation alarm cleared"));
    EXPECT_FALSE(AnyMail(lab.mails, "", "reminder"));
    const QString notified = JournalTexts(lab.Journal(), "notified").join('\n');
    for (const char* step : {"deviation raised by mail: to tech@lab.example",
                             "deviation escalated by mail: to head@lab.example",
                             "deviation cleared by mail: to tech@lab.example, head@lab.example"})
        EXPECT_TRUE(notified.contains(step)) << step << "\n" << notified.toStdString();
    EXPECT_TRUE(JournalTexts(lab.Journal(), "notify-failed").isEmpty());
}

// With the mail server down, the failure is journaled and logging goes on;
// the notice goes out at the next reminder once the server is back.
TEST(NotifyProcess, AFailedMailIsJournaledAndSentAgainLater)
{
    if (!HaveParts())
        GTEST_SKIP() << "needs faketime, msmtp and python3-aiosmtpd (scripts/install-deps)";
    MailLab lab;
    auto recorder = lab.Recorder({"--name", "incubator-3", "--mail-to", "tech@lab.example", "--remind-every", "2"});
    ASSERT_TRUE(WaitUntil([&] { return !JournalTexts(lab.Journal(), "notify-failed").isEmpty(); }, kWaitMs))
        << recorder->Errors().toStdString();
    EXPECT_TRUE(JournalTexts(lab.Journal(), "notify-failed").first().startsWith("communication raised by mail: "))
        << JournalTexts(lab.Journal(), "notify-failed").first().toStdString();
    lab.StartSink();
    ASSERT_TRUE(WaitUntil([&] { return AnyMail(lab.mails, "tech@lab.example", "communication alarm raised"); }, kWaitMs))
        << recorder->Errors().toStdString();
    EXPECT_TRUE(recorder->Running());
    // Minutes were logged all along: the log grew while mail failed.
    EXPECT_GT(QFileInfo(lab.dir.filePath("incubator-3.hvx")).size(), 0);
}

// A command that hangs is ended after its 30 seconds; one that fails is
// journaled with its status; one that works gets the alarm in its environment.
TEST(NotifyProcess, CommandsAreBoundedInTimeAndTheirFailuresJournaled)
{
    if (!HaveParts())
        GTEST_SKIP() << "needs faketime, msmtp and python3-aiosmtpd (scripts/install-deps)";
    const struct {
        const char* script;
        const char* journalWord;
        const char* text;
    } cases[] = {
        {"#!/bin/sh\nenv | grep ^HARVIX_ > \"$0.env\"\n", "notified", "communication raised by command: "},
        {"#!/bin/sh\necho 'gateway said no' >&2\nexit 3\n", "notify-failed", "exited with status 3: gateway said no"},
        {"#!/bin/sh\nexec sleep 1000\n", "notify-failed", "ended after 30 s without finishing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        MailLab lab;
        const QString script = lab.dir.filePath("notify-lab");
        WriteFile(script, c.script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto recorder = lab.Recorder({"--name", "incubator-3", "--alarm-command", script});
        ASSERT_TRUE(WaitUntil([&] { return !JournalTexts(lab.Journal(), c.journalWord).isEmpty(); }, kWaitMs))
            << recorder->Errors().toStdString() << FileBytes(lab.Journal()).constData();
        EXPECT_TRUE(JournalTexts(lab.Journal(), c.journalWord).first().contains(c.text))
            << JournalTexts(lab.Journal(), c.journalWord).first().toStdString();
        if (QFileInfo::exists(script + ".env")) {
            const QString env = QString::fromUtf8(FileBytes(script + ".env"));
            EXPECT_TRUE(env.contains("HARVIX_INCUBATOR=incubator-3\n"));
            EXPECT_TRUE(env.contains("HARVIX_ALARM_KIND=communication\n"));
            EXPECT_TRUE(env.contains("HARVIX_ALARM_CHANGE=raised\n"));
            EXPECT_TRUE(env.contains("HARVIX_MESSAGE=incubator-3: communication alarm raised (no reading for 1 min)\n"))
                << env.toStdString();
        }
    }
}
