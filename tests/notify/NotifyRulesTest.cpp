// Who is told what and when (escalation, reminders, cleared to everyone
// told), the settings of [notify], and the mail a notice becomes: tables,
// without any process.
#include "AlarmMail.h"
#include "AlarmNotifier.h"
#include "CommandOutput.h"
#include "NotifySettings.h"
#include "SendmailCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Plan times are in milliseconds, so a step's minutes are multiplied by this; a step at minute 15
// is asked about at 900000.
constexpr qint64 kMin = 60000;
using Kind = NoticeKind;

// One lab's settings: a first list, a second list that is told after 15 minutes without
// acknowledgement, and reminders every 60 minutes. Tests copy it and change single fields.
NotifySettings Lab()
{
    NotifySettings s;
    s.mailTo = {"tech@lab.example"};
    s.escalateTo = {"head@lab.example"};
    s.escalateAfterMinutes = 15;
    s.remindEveryMinutes = 60;
    return s;
}

// One moment of a plan: its minute, the alarm change at that moment or none, and the notices
// expected then, in order, each with its kind and mail list.
struct Step {
    qint64 atMin;
    std::optional<Alarm::Change> change;  // none: only time passes
    std::vector<std::pair<Kind, QStringList>> told;
};

// A single plan is fed every step, so what it remembers from earlier steps decides later answers.
// A step with a change goes to Changed, always as a deviation alarm; a step without one asks Due.
// The notices must match the expected ones in count, then one by one in kind and recipients.
void RunPlan(const NotifySettings& settings, const std::vector<Step>& steps)
{
    NotificationPlan plan;
    plan.SetSettings(settings);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.atMin);
        const qint64 now = step.atMin * kMin;
        std::vector<NotificationPlan::Notice> notices =
            step.change ? plan.Changed(AlarmKind::Deviation, *step.change, now) : plan.Due(now);
        // Stopping here on a wrong count keeps the loop below from indexing past either list.
        ASSERT_EQ(notices.size(), step.told.size());
        for (size_t i = 0; i < notices.size(); ++i) {
            EXPECT_EQ(notices[i].kind, step.told[i].first);
            EXPECT_EQ(notices[i].mailTo, step.told[i].second);
        }
    }
}

// Raised at 0 to the first list; nothing at 14; at 15 the escalation goes to the second list
// alone; reminders at 60 and 120 go to both lists; acknowledged and cleared go to both, and after
// the acknowledgement nothing more is due.
TEST(NotificationPlan, EscalatesRemindsAndTellsEveryoneToldThatItIsOver)
{
    const QStringList tech{"tech@lab.example"}, both{"tech@lab.example", "head@lab.example"};
    RunPlan(Lab(), {
                       {0, Alarm::Change::Raised, {{Kind::Raised, tech}}},
                       {14, {}, {}},
                       {15, {}, {{Kind::Escalated, {"head@lab.example"}}}},
                       {16, {}, {}},
                       {60, {}, {{Kind::Reminder, both}}},
                       {119, {}, {}},
                       {120, {}, {{Kind::Reminder, both}}},
                       {130, Alarm::Change::Acknowledged, {{Kind::Acknowledged, both}}},
                       {500, {}, {}},  // acknowledged: no more reminders
                       {501, Alarm::Change::Cleared, {{Kind::Cleared, both}}},
                       {900, {}, {}},
                   });
}

// Acknowledged at minute 10, before the escalation at 15: nothing is sent at 15, and the
// acknowledgement and the clearing reach only the first list.
TEST(NotificationPlan, AcknowledgedBeforeTheEscalationReachesOnlyTheFirstList)
{
    const QStringList tech{"tech@lab.example"};
    RunPlan(Lab(), {
                       {0, Alarm::Change::Raised, {{Kind::Raised, tech}}},
                       {10, Alarm::Change::Acknowledged, {{Kind::Acknowledged, tech}}},
                       {15, {}, {}},
                       {20, Alarm::Change::Cleared, {{Kind::Cleared, tech}}},
                   });
    // Zero minutes for both settings in the struct: after the raise nothing is due, not even 10000
    // minutes later.
    NotifySettings quiet = Lab();
    quiet.escalateAfterMinutes = 0;
    quiet.remindEveryMinutes = 0;
    RunPlan(quiet, {
                       {0, Alarm::Change::Raised, {{Kind::Raised, tech}}},
                       {10000, {}, {}},
                   });
}

// Each case is one key of [notify]: an empty problem means the value reads without complaint,
// otherwise exactly one problem containing the given text. Line breaks with a header, a display
// name and a leading dash are each refused as not a mail address.
TEST(NotifySettings, AddressesAndMinutesAreCheckedAndNamed)
{
    const struct {
        const char* key;
        const char* value;
        const char* problem;
    } cases[] = {
        {"mail-to", "a@lab.example, b@lab.example", ""},
        {"mail-to", "bob", "notify/mail-to: 'bob' is not a mail address"},
        {"mail-to", "a@lab.example\\r\\nBcc: x@evil.example", "is not a mail address"},
        {"mail-to", "\"Bob\" <bob@lab.example>", "is not a mail address"},
        {"mail-to", "-oQ/tmp@x", "is not a mail address"},
        {"escalate-after", "off", ""},
        {"escalate-after", "0", "notify/escalate-after: '0' is not a number of minutes"},
        {"remind-every", "99999999999", "notify/remind-every"},
        {"command", "/usr/local/bin/page", ""},
        {"command", "lab-pager --now", "notify/command: 'lab-pager --now' is not an absolute path"},
        {"mail-from", "harvix@lab", ""},
        {"reason-required", "yes", "notify/reason-required: 'yes' is not true or false"},
    };
    // A fresh folder and file per case, so no key from an earlier case is read.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        QTemporaryDir dir;
        QFile f(dir.filePath("n.ini"));
        f.open(QIODevice::WriteOnly);
        // For the second case the file reads "[notify]", then "mail-to=bob".
        f.write(QByteArray("[notify]\n") + c.key + "=" + c.value + "\n");
        f.close();
        QSettings store(dir.filePath("n.ini"), QSettings::IniFormat);
        NotifySettings s;
        const QStringList problems = ReadNotifySettings(store, s);
        // An empty problem text stands for "no problem expected".
        if (*c.problem == '\0') {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        } else {
            // Exactly one problem is required before the first is looked at.
            ASSERT_EQ(problems.size(), 1);
            EXPECT_TRUE(problems[0].contains(c.problem)) << problems[0].toStdString();
        }
    }
}

// A raised deviation notice with fixed temperature, setpoint and text; only the incubator's name
// varies, so long or hostile names can be tried on an otherwise known mail.
AlarmNotice Notice(const QString& incubator)
{
    AlarmNotice n;
    n.incubator = incubator;
    n.alarm = AlarmKind::Deviation;
    n.kind = NoticeKind::Raised;
    n.temperature = 34.1;
    n.setpoint = 37;
    n.text = QString::fromUtf8("deviation: 34.10 \u00b0C, setpoint 37.00 \u00b0C, for 10 min");
    n.host = "lab-pc";
    n.acknowledgeHint = "harvix-ctl ack " + incubator + " --reason TEXT";
    n.mailTo = {"tech@lab.example"};
    return n;
}

// A header's value from the head, the part before the first blank line. A line starting with a
// blank continues the header before it and is appended without that blank; any other line starts a
// new header, and only a header of this name restarts the value. With "Subject: ab" followed by "
// cd", the value is "abcd".
QByteArray Header(const QByteArray& mail, const QByteArray& name)
{
    const QByteArray head = mail.left(mail.indexOf("\n\n"));
    QByteArray value;
    bool in = false;
    for (const QByteArray& line : head.split('\n')) {
        if (line.startsWith(' ') && in)
            value += line.mid(1);
        else
            in = line.startsWith(name + ": ");
        if (in && !line.startsWith(' '))
            value = line.mid(name.size() + 2);
    }
    return value;
}

// Plain values are returned as UTF-8. For encoded words, the value is cut at each '?', the markers
// and every piece starting with '=' (the "?=" ends, also where two words were joined) are dropped,
// and the rest is decoded as base64 and put together.
QString DecodeWords(const QByteArray& value)
{
    if (!value.startsWith("=?UTF-8?B?"))
        return QString::fromUtf8(value);
    QByteArray bytes;
    for (const QByteArray& word : value.split('?'))
        if (!word.isEmpty() && word != "=" && word != "UTF-8" && word != "B" && !word.startsWith('='))
            bytes += QByteArray::fromBase64(word);
    return QString::fromUtf8(bytes);
}

// The envelope's time is taken at 01:13:05 UTC with an offset of 3600 seconds, so the Date header
// shows 02:13:05 +0100. The message id is given bare and must come out in angle brackets.
TEST(AlarmMail, TheSubjectNamesTheAlarmAndNoNameReachesAnotherHeader)
{
    const MailEnvelope envelope{"harvix@lab-pc", {"tech@lab.example"},
                                {QDateTime(QDate(2026, 12, 17), QTime(1, 13, 5), QTimeZone::utc()).toMSecsSinceEpoch(), 3600},
                                "harvix.1.2@lab-pc"};
    const QByteArray mail = ComposeAlarmMail(Notice("incubator-3"), envelope);
    EXPECT_EQ(DecodeWords(Header(mail, "Subject")),
              QString::fromUtf8("[Harvix] incubator-3: deviation alarm raised (34.10 \u00b0C, setpoint 37.00 \u00b0C)"));
    EXPECT_EQ(Header(mail, "Date"), "Thu, 17 Dec 2026 02:13:05 +0100");
    EXPECT_EQ(Header(mail, "Auto-Submitted"), "auto-generated");
    EXPECT_EQ(Header(mail, "Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(Header(mail, "Message-ID"), "<harvix.1.2@lab-pc>");
    const QString body = QString::fromUtf8(mail.mid(mail.indexOf("\n\n") + 2));
    EXPECT_TRUE(body.contains("Incubator:    incubator-3\n"));
    EXPECT_TRUE(body.contains(QString::fromUtf8("Temperature:  34.10 \u00b0C\n")));
    EXPECT_TRUE(body.contains("harvix-ctl ack incubator-3 --reason TEXT"));

    // A name with line breaks cannot add a header of its own.
    const QByteArray hostile = ComposeAlarmMail(Notice("inc\r\nBcc: all@evil.example\n\nX"), envelope);
    // Only the head is searched: if a blank line in the name ended the head early, the Bcc line
    // would sit inside it.
    const QByteArray head = hostile.left(hostile.indexOf("\n\n"));
    for (const QByteArray& line : head.split('\n'))
        EXPECT_FALSE(line.startsWith("Bcc")) << line.constData();
    // The name's text stays in the subject, with its line breaks read back as single blanks.
    EXPECT_TRUE(DecodeWords(Header(hostile, "Subject")).contains("inc Bcc: all@evil.example X"))
        << DecodeWords(Header(hostile, "Subject")).toStdString();
}

// A header as a mail reader sees it: unfolded (a line break before a blank
// goes) and its encoded words decoded (the blank between two of them goes).
QString ReadHeader(const QByteArray& mail, const QByteArray& name)
{
    // A line break is added so the last header ends like every other; searching for a line break
    // before the name keeps "X-Subject:" from matching "Subject:". If nothing is found, indexOf
    // gives -1 and start becomes 0.
    const QByteArray head = mail.left(mail.indexOf("\n\n")) + '\n';
    const qsizetype start = head.indexOf('\n' + name + ':') + 1;
    if (start <= 0)
        return {};
    qsizetype end = start;
    // The end moves past each line break followed by a blank and stops at the first line break
    // that starts a new header; the added line break ensures there is one.
    while ((end = head.indexOf('\n', end)) >= 0 && end + 1 < head.size() && head.at(end + 1) == ' ')
        ++end;
    // The value starts after "Name:", and each fold becomes one blank.
    const QByteArray value = head.mid(start + name.size() + 1, end - start - name.size() - 1).replace("\n ", " ");
    QByteArray out;
    bool lastEncoded = false;
    // Empty words are skipped, which also drops the blank after the colon. A blank is put between
    // words except between two encoded words, as a mail reader ignores the blank between them.
    for (const QByteArray& word : value.split(' ')) {
        if (word.isEmpty())
            continue;
        const bool encoded = word.startsWith("=?UTF-8?B?") && word.endsWith("?=");
        if (!out.isEmpty() && !(encoded && lastEncoded))
            out += ' ';
        // The 10 characters of "=?UTF-8?B?" and the 2 of "?=" are cut off; what is between is
        // base64.
        out += encoded ? QByteArray::fromBase64(word.mid(10, word.size() - 12)) : word;
        lastEncoded = encoded;
    }
    return QString::fromUtf8(out);
}

QString ReadBody(const QByteArray& mail)
{
    // For quoted-printable, soft line breaks ("=" at a line's end) are removed first; then each
    // literal '%' is written as "=25", so decoding with '=' as the escape sign turns only "=XX"
    // into bytes and gives the '%' back.
    QByteArray body = mail.mid(mail.indexOf("\n\n") + 2);
    if (ReadHeader(mail, "Content-Transfer-Encoding") == "quoted-printable")
        body = QByteArray::fromPercentEncoding(body.replace("=\n", "").replace('%', "=25"), '=');
    return QString::fromUtf8(body);
}

// A name of 1,200 characters (with blanks, without, outside ASCII, after a
// control character) made every mail fail: a mail server refuses a line of
// more than 998 octets. Headers fold within 78 characters, the body turns
// quoted-printable, and the reader still sees the whole name.
TEST(AlarmMail, ALongNameFoldsAndNoLinePassesWhatServersTake)
{
    const MailEnvelope envelope{"harvix@lab-pc", {"tech@lab.example"}, {0, 0}, "harvix.1.2@lab-pc"};
    // Short; 1,200 characters without blanks; with blanks; outside ASCII, with a character beyond
    // 16 bits; and with an escape before 1,200 characters.
    const QString cases[] = {
        QString("incubator-3"),
        QString("x").repeated(1200),
        QString("incubator 3 ").repeated(100).trimmed(),
        QString::fromUtf8("Brutschrank-\u00c4rzte-\U0001F9EB-").repeated(60),
        "a\x1b[2J" + QString("b").repeated(1200),
    };
    for (const QString& name : cases) {
        SCOPED_TRACE(name.left(40).toStdString());
        const QByteArray mail = ComposeAlarmMail(Notice(name), envelope);
        const QByteArray head = mail.left(mail.indexOf("\n\n"));
        // Each header line keeps within 78 octets, and every line of the mail within 998.
        for (const QByteArray& line : head.split('\n'))
            EXPECT_LE(line.size(), 78) << line.left(100).constData();
        for (const QByteArray& line : mail.split('\n'))
            EXPECT_LE(line.size(), 998) << line.left(100).constData();
        // The escape is expected to read as a blank; the "[2J" after it stays as text.
        const QString clean = QString(name).replace(QChar(0x1b), ' ');
        EXPECT_EQ(ReadHeader(mail, "Subject"),
                  "[Harvix] " + clean + QString::fromUtf8(": deviation alarm raised (34.10 \u00b0C, setpoint 37.00 \u00b0C)"));
        EXPECT_TRUE(ReadBody(mail).contains("Incubator:    " + clean + '\n'));
        EXPECT_FALSE(mail.contains('\x1b'));
    }
}

// Kind Escalated is named "escalated"; 34.1 and 37 are written with two decimals, as "34.10" and
// "37.00". The base environment is empty, so only what the notice adds is looked at.
TEST(CommandOutput, TheAlarmIsInTheEnvironment)
{
    AlarmNotice n = Notice("incubator-3");
    n.kind = NoticeKind::Escalated;
    const QProcessEnvironment env = NoticeEnvironment(n, QProcessEnvironment());
    EXPECT_EQ(env.value("HARVIX_INCUBATOR"), "incubator-3");
    EXPECT_EQ(env.value("HARVIX_ALARM_KIND"), "deviation");
    EXPECT_EQ(env.value("HARVIX_ALARM_CHANGE"), "escalated");
    EXPECT_EQ(env.value("HARVIX_TEMPERATURE"), "34.10");
    EXPECT_EQ(env.value("HARVIX_SETPOINT"), "37.00");
    EXPECT_EQ(env.value("HARVIX_MESSAGE"),
              QString::fromUtf8("incubator-3: deviation alarm escalated (34.10 \u00b0C, setpoint 37.00 \u00b0C)"));
}

// A name leaves as one line here too: CR, LF and an escape become blanks.
TEST(CommandOutput, ANameWithLineBreaksReachesTheEnvironmentAsOneLine)
{
    // CR, LF and the escape each become one blank: "inc\r\n" gives "inc" and two blanks, so the
    // text after it stays inside the one value and sets no variable of its own.
    const QProcessEnvironment env = NoticeEnvironment(Notice("inc\r\nHARVIX_ALARM_KIND=none\x1b[2J"), QProcessEnvironment());
    EXPECT_EQ(env.value("HARVIX_INCUBATOR"), "inc  HARVIX_ALARM_KIND=none [2J");
    EXPECT_EQ(env.value("HARVIX_MESSAGE").left(36), "inc  HARVIX_ALARM_KIND=none [2J: dev");
}

}  // namespace

// A test notice says so where a reader looks first, names the incubator and
// who asked, and offers nothing to acknowledge.
TEST(AlarmMail, ATestNoticeSaysItIsATest)
{
    // A test notice: its text is shown as who asked, and although the notice has an
    // acknowledgement hint, neither the mail nor the environment offers it.
    AlarmNotice n = Notice("incubator-3");
    n.kind = NoticeKind::Test;
    n.text = "by alice";
    const QByteArray mail = ComposeAlarmMail(n, {"harvix@lab-pc", {"tech@lab.example"}, {0, 0}, "harvix.1.2@lab-pc"});
    EXPECT_EQ(ReadHeader(mail, "Subject"), "[Harvix] incubator-3: TEST notice, not an alarm");
    const QString body = ReadBody(mail);
    EXPECT_TRUE(body.startsWith("This is a TEST of the alarm notices, not an alarm.")) << body.toStdString();
    EXPECT_TRUE(body.contains("Incubator:    incubator-3\n")) << body.toStdString();
    EXPECT_TRUE(body.contains("Asked for:    by alice\n")) << body.toStdString();
    EXPECT_FALSE(body.contains("harvix-ctl ack")) << body.toStdString();
    const QProcessEnvironment env = NoticeEnvironment(n, {});
    EXPECT_EQ(env.value("HARVIX_ALARM_KIND"), "test");
    EXPECT_EQ(env.value("HARVIX_ALARM_CHANGE"), "test");
    EXPECT_EQ(env.value("HARVIX_MESSAGE"), "incubator-3: TEST notice, not an alarm");
}

// Whether mail can go out at all, asked at start and before a test: what a
// PC without a mail transfer agent, or with a wrong path, is told.
TEST(SendmailCheck, MissingFoldersAndFilesThatDoNotRun)
{
    QTemporaryDir dir;
    // Writes a script's first line with the given permissions and returns its path.
    const auto make = [&](const QString& name, QFile::Permissions mode) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(mode);
        return f.fileName();
    };
    const QString runs = make("sendmail", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString plain = make("plain", QFile::ReadOwner | QFile::WriteOwner);
    // A link to a file that is never made, so it points nowhere.
    QFile::link(dir.filePath("removed"), dir.filePath("dangling"));
    QDir(dir.path()).mkdir("folder");
    const struct {
        QString program;
        QString problem;  // empty: it can start
    } cases[] = {
        {runs, ""},
        {dir.filePath("missing"), "cannot start " + dir.filePath("missing") + ": no such file"},
        // What an uninstalled mail package leaves behind.
        {dir.filePath("dangling"), "cannot start " + dir.filePath("dangling") + ": no such file"},
        {plain + "/sendmail", "cannot start " + plain + "/sendmail: no such file"},
        {plain, "cannot start " + plain + ": not executable"},
        {dir.filePath("folder"), "cannot start " + dir.filePath("folder") + ": it is a folder"},
        {"/dev/null", "cannot start /dev/null: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // An empty problem means the program can be started; each other case is named with its
        // path and a reason.
        EXPECT_EQ(ProgramStartProblem(c.program).toStdString(), c.problem.toStdString());
    }

    // Said only when mail is asked for, to either list.
    NotifySettings s;
    // A missing sendmail is no problem while no mail is asked for: here only a command is set.
    // With a second list it is reported, and a sendmail that runs leaves nothing to report.
    s.sendmail = dir.filePath("missing");
    s.command = runs;
    EXPECT_EQ(MailSetupProblem(s), "");
    s.escalateTo = {"head@lab.example"};
    EXPECT_TRUE(MailSetupProblem(s).startsWith("alarm mails cannot go out: cannot start " + dir.filePath("missing") +
                                               ": no such file"))
        << MailSetupProblem(s).toStdString();
    s.sendmail = runs;
    EXPECT_EQ(MailSetupProblem(s), "");
}
