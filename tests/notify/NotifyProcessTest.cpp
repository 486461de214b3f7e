// The recorder telling people, with the real parts a lab has: the system's
// sendmail (msmtp) handing mail to an SMTP server (a local sink), and a
// command of the lab's. The recorder runs on a clock ten times as fast, so a
// minute of alarms passes in six seconds.
#include "MailLab.h"
#include "SystemUser.h"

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
    // A mail is journaled once its sendmail has exited, which may come after
    // the sink has the mail.
    WaitUntil([&] {
        return JournalTexts(lab.Journal(), "notified").join('\n').contains("deviation cleared by mail");
    }, kWaitMs);
    const QString notified = JournalTexts(lab.Journal(), "notified").join('\n');
    for (const char* step : {"deviation raised by mail: to tech@lab.example",
                             "deviation escalated by mail: to head@lab.example",
                             "deviation cleared by mail: to tech@lab.example, head@lab.example"})
        EXPECT_TRUE(notified.contains(step)) << step << "\n" << notified.toStdString();
    EXPECT_TRUE(JournalTexts(lab.Journal(), "notify-failed").isEmpty());
}

// An incubator's name of 1,200 characters: the mail still passes msmtp and
// the SMTP server, which refuse a line of more than 998 octets, and the
// subject reads back whole.
TEST(NotifyProcess, AMailForAVeryLongNameIsDelivered)
{
    if (!HaveParts())
        GTEST_SKIP() << "needs faketime, msmtp and python3-aiosmtpd (scripts/install-deps)";
    MailLab lab;
    lab.StartSink();
    const QString name = "incubator-3-" + QString("x").repeated(1188);
    auto recorder = lab.Recorder({"--name", name, "--mail-to", "tech@lab.example"});
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !Mails(lab.mails).isEmpty() || !JournalTexts(lab.Journal(), "notify-failed").isEmpty();
        },
        kWaitMs))
        << recorder->Errors().toStdString();
    EXPECT_TRUE(JournalTexts(lab.Journal(), "notify-failed").isEmpty())
        << JournalTexts(lab.Journal(), "notify-failed").join('\n').toStdString();
    const QList<Mail> mails = Mails(lab.mails);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].subject, "[Harvix] " + name + ": communication alarm raised (no reading for 1 min)");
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

namespace {

// A process's status field from /proc ("VmHWM", "SigBlk"), its first word.
QByteArray ProcStatus(qint64 pid, const QByteArray& field)
{
    for (const QByteArray& line : FileBytes(QString("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0);
    return {};
}

qint64 PeakResidentBytes(qint64 pid) { return ProcStatus(pid, "VmHWM").toLongLong() * 1024; }

// Gone, or ended and waiting for init to reap it.
bool Ended(qint64 pid)
{
    const QByteArray stat = FileBytes(QString("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

}  // namespace

// A command of the lab's that floods its standard error, that hangs with a
// child of its own, or that writes escapes: the recorder keeps only the last
// of what it wrote (its memory stays where it was), ends the whole process
// group at the time-out, journals the last line as printable text, and
// starts the command with no signal blocked or ignored.
TEST(NotifyProcess, AChildCanNeitherFloodTheRecorderNorOutliveItsTimeOut)
{
    if (!HaveParts())
        GTEST_SKIP() << "needs faketime, msmtp and python3-aiosmtpd (scripts/install-deps)";
    const struct {
        const char* what;
        const char* script;
        const char* journalWord;
        const char* text;
    } cases[] = {
        {"floods, then fails",
         "#!/bin/sh\nyes 'gateway noise, noise, noise' | head -c 100000000 >&2\necho >&2\n"
         "printf '\\033[31mgateway said no\\033]0;owned\\007\\r\\n' >&2\nexit 3\n",
         "notify-failed", "exited with status 3: [31mgateway said no ]0;owned"},
        {"floods and hangs", "#!/bin/sh\nexec yes 'gateway noise, noise, noise' >&2\n", "notify-failed",
         "ended after 30 s without finishing"},
        {"hangs with a child", "#!/bin/sh\nsleep 1000 &\necho $! > \"$0.grandchild\"\nexec sleep 1000\n",
         "notify-failed", "ended after 30 s without finishing"},
        {"looks at its signals", "#!/bin/sh\nexec grep -E '^Sig(Blk|Ign):' /proc/self/status > \"$0.signals\"\n", "notified",
         "communication raised by command: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MailLab lab;
        const QString script = lab.dir.filePath("notify-lab");
        WriteFile(script, c.script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto recorder = lab.Recorder({"--name", "incubator-3", "--alarm-command", script});
        ASSERT_FALSE(recorder->WaitForError(QRegularExpression("(Logging) ")).isEmpty()) << recorder->Errors().toStdString();
        const qint64 peakBefore = PeakResidentBytes(recorder->Pid());
        ASSERT_GT(peakBefore, 0);
        ASSERT_TRUE(WaitUntil([&] { return !JournalTexts(lab.Journal(), c.journalWord).isEmpty(); }, kWaitMs))
            << recorder->Errors().toStdString() << FileBytes(lab.Journal()).constData();
        const QString text = JournalTexts(lab.Journal(), c.journalWord).first();
        EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
        EXPECT_FALSE(FileBytes(lab.Journal()).contains('\x1b'));
        const qint64 grown = PeakResidentBytes(recorder->Pid()) - peakBefore;
        EXPECT_LT(grown, 64 * 1024 * 1024) << "the recorder's peak resident memory grew by " << grown / (1024 * 1024)
                                           << " MiB";
        EXPECT_TRUE(recorder->Running());

        if (QFileInfo::exists(script + ".grandchild")) {
            const qint64 grandchild = FileBytes(script + ".grandchild").trimmed().toLongLong();
            ASSERT_GT(grandchild, 0);
            const bool ended = WaitUntil([&] { return Ended(grandchild); }, 5000);
            if (!ended)
                ::kill(static_cast<pid_t>(grandchild), SIGKILL);
            EXPECT_TRUE(ended) << "the command's own child outlived its time-out";
        }
        if (QFileInfo::exists(script + ".signals")) {
            // Hex masks, bit n-1 for signal n.
            QByteArray blocked, ignored;
            for (const QByteArray& line : FileBytes(script + ".signals").split('\n')) {
                if (line.startsWith("SigBlk:"))
                    blocked = line.mid(7).trimmed();
                if (line.startsWith("SigIgn:"))
                    ignored = line.mid(7).trimmed();
            }
            ASSERT_FALSE(blocked.isEmpty());
            EXPECT_EQ(blocked.toULongLong(nullptr, 16), 0u) << blocked.constData();
            for (const int s : {SIGHUP, SIGINT, SIGPIPE, SIGUSR1, SIGTERM})
                EXPECT_EQ(ignored.toULongLong(nullptr, 16) & (1ull << (s - 1)), 0u) << "signal " << s << " ignored";
        }
    }
}

namespace {

// harvix-ctl test-notify at the recorder's own socket.
Finished TestNotify(const QString& socket)
{
    return RunToEnd(HARVIX_CTL_PATH, {"test-notify", "--socket", socket}, {}, kWaitMs);
}

QString ControlSocketOf(Child& recorder)
{
    return recorder.WaitForError(QRegularExpression("Control socket of .* at (/\\S+)\\n"), kWaitMs);
}

}  // namespace

// Asked by day: the test notice goes through the real msmtp to the sink and
// through the command once, each output says "delivered", and the journal
// names who asked. A recorder on the simulator has no alarm of its own to
// send meanwhile.
TEST(NotifyProcess, ATestNoticeIsDeliveredByMailAndTheCommandOnce)
{
    if (!HaveParts())
        GTEST_SKIP() << "needs faketime, msmtp and python3-aiosmtpd (scripts/install-deps)";
    MailLab lab;
    lab.StartSink();
    Child sim(INCUBATOR_SIM_PATH, {"--link", lab.dir.filePath("incubator.tty"), "--interval", "0.5", "--setpoint",
                                   "37.00", "--start-temp", "37.00"});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(lab.dir.filePath("incubator.tty")); }));
    const QString script = lab.dir.filePath("notify-lab");
    WriteFile(script, "#!/bin/sh\nenv | grep ^HARVIX_ >> \"$0.env\"\necho ran >> \"$0.runs\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto recorder = lab.Recorder({"--name", "incubator-3", "--mail-to", "tech@lab.example", "--alarm-command", script,
                                  "--control", lab.dir.filePath("incubator-3.sock")});
    const QString socket = ControlSocketOf(*recorder);
    ASSERT_FALSE(socket.isEmpty()) << recorder->Errors().toStdString();
    EXPECT_FALSE(recorder->Errors().contains("alarm mails cannot go out")) << recorder->Errors().toStdString();

    const Finished tested = TestNotify(socket);
    EXPECT_EQ(tested.status, 0) << tested.out.constData() << tested.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(tested.out),
              socket + ": test notice by mail: delivered (to tech@lab.example)\n" + socket +
                  ": test notice by command: delivered (" + script + ")\n" + socket + ": asked by " +
                  UserNameOf(::getuid()) + ", journaled\n");

    ASSERT_TRUE(WaitUntil([&] { return !Mails(lab.mails).isEmpty(); }, kWaitMs));
    const QList<Mail> mails = Mails(lab.mails);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, "tech@lab.example");
    EXPECT_EQ(mails[0].subject, "[Harvix] incubator-3: TEST notice, not an alarm");
    EXPECT_TRUE(mails[0].message.contains("This is a TEST of the alarm notices, not an alarm."));
    EXPECT_EQ(FileBytes(script + ".runs"), "ran\n");
    EXPECT_TRUE(FileBytes(script + ".env").contains("HARVIX_ALARM_CHANGE=test\n"));
    const QStringList notified = JournalTexts(lab.Journal(), "notified");
    const QString me = UserNameOf(::getuid());
    EXPECT_EQ(notified, (QStringList{"test by mail, asked by " + me + ": to tech@lab.example",
                                     "test by command, asked by " + me + ": " + script}))
        << notified.join('\n').toStdString();
    EXPECT_TRUE(recorder->Running());
}

// A sendmail that is not there is said at the start, on standard error and
// in the journal, and again by the test; one that fails gives its status and
// last words. Without any output the test says so. Each exits 1.
TEST(NotifyProcess, ASendmailThatCannotWorkIsSaidAtStartAndByTheTest)
{
    if (!HaveParts())
        GTEST_SKIP() << "needs faketime, msmtp and python3-aiosmtpd (scripts/install-deps)";
    const struct {
        const char* what;
        const char* sendmail;  // a script's text; empty: no such file
        QStringList options;
        QString start;  // said at start; empty: nothing
        QString answer;
    } cases[] = {
        {"missing", "", {"--mail-to", "tech@lab.example"},
         "alarm mails cannot go out: cannot start %1: no such file",
         "test notice by mail: FAILED: cannot start %1: no such file (to tech@lab.example)"},
        {"refused by the relay", "#!/bin/sh\ncat >/dev/null\necho 'msmtp: the server refused the mail' >&2\nexit 75\n",
         {"--mail-to", "tech@lab.example"}, "",
         "test notice by mail: FAILED: %1 exited with status 75: msmtp: the server refused the mail (to tech@lab.example)"},
        {"no output", "", {}, "", "no notice output is set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MailLab lab;
        const QString sendmail = lab.dir.filePath("sendmail");
        if (*c.sendmail)
            WriteFile(sendmail, c.sendmail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Child recorder(HARVIX_RECORDER_PATH,
                       QStringList{"--port", lab.dir.filePath("no-such-port"), "--log", lab.dir.filePath("i.hvx"),
                                   "--events", lab.Journal(), "--name", "incubator-3", "--sendmail", sendmail,
                                   "--control", lab.dir.filePath("incubator-3.sock")} +
                           c.options);
        const QString socket = ControlSocketOf(recorder);
        ASSERT_FALSE(socket.isEmpty()) << recorder.Errors().toStdString();
        if (!c.start.isEmpty()) {
            // Before the socket: at once, not at the first alarm.
            EXPECT_TRUE(recorder.Errors().contains("harvix-recorder: " + c.start.arg(sendmail)))
                << recorder.Errors().toStdString();
            const QStringList failed = JournalTexts(lab.Journal(), "notify-failed");
            ASSERT_EQ(failed.size(), 1) << failed.join('\n').toStdString();
            EXPECT_TRUE(failed[0].startsWith(c.start.arg(sendmail))) << failed[0].toStdString();
        } else {
            EXPECT_FALSE(recorder.Errors().contains("cannot go out")) << recorder.Errors().toStdString();
            EXPECT_TRUE(JournalTexts(lab.Journal(), "notify-failed").isEmpty());
        }

        const Finished tested = TestNotify(socket);
        EXPECT_EQ(tested.status, 1) << tested.out.constData() << tested.err.toStdString();
        const QString answer = c.answer.contains("%1") ? c.answer.arg(sendmail) : c.answer;
        EXPECT_TRUE((QString::fromUtf8(tested.out) + tested.err).contains(answer))
            << tested.out.constData() << tested.err.toStdString();
        if (!c.options.isEmpty()) {
            EXPECT_TRUE(JournalTexts(lab.Journal(), "notify-failed").last().startsWith("test by mail, asked by "))
                << JournalTexts(lab.Journal(), "notify-failed").join('\n').toStdString();
        }
    }
}
