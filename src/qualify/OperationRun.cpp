/*
 * Runs the operation qualification, OQ1 to OQ8, against one live session. incubator-sim feeds a
 * recorder through a link in the scratch folder, and each check watches the recorder's log, its
 * journal and the notices folder. RunOperationSteps makes one Session, starts both programs, then
 * runs the selected checks in a fixed order that follows the simulator's schedule: a logged
 * minute, the drift's deviation alarm with its notice and acknowledgement, then the silence's
 * communication alarm. Next the recorder is stopped, the cut-write check restarts and stops it,
 * and the seal and the journal chain are verified on what is left. With a faketime library every
 * program shares one sped-up clock, and the checks poll through Session::Wait.
 */
#include "OperationRun.h"

#include "LogBlock.h"
#include "QualifyProcess.h"
#include "SystemUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr qint64 kRecordSize = kLogRecordSize;
const QString kName = "qualify";      // the incubator's name in the run
// This reason is passed to harvix-ctl ack, then looked for again after the user name in the
// journal's acknowledged line.
const QString kReason = "qualification, step OQ4";

// The simulator's schedule, in seconds of its clock after its start: a
// reading every 10 s, a drift of 3 degrees from 150 s for 300 s, silence
// from 540 s for 180 s.
constexpr int kInterval = 10;
// The drift ends at 450 s and the silence at 720 s of the run's clock. These sums bound how long
// OQ2, OQ4 and OQ5 wait for their alarms.
constexpr int kDriftAt = 150, kDriftFor = 300;
constexpr int kSilenceAt = 540, kSilenceFor = 180;

QualifyStep Step(const QString& id, const QString& title, const QString& procedure, const QString& expected)
{
    QualifyStep s;
    s.id = id, s.title = title, s.procedure = procedure, s.expected = expected;
    return s;
}

// Splits each journal line on tabs and keeps the third field of lines whose second field is
// `word`. For example, 'T<tab>alarm-raised<tab>deviation: x' yields 'deviation: x'. A journal that
// cannot be opened yet gives an empty list, which the polling callers read as not yet.
QStringList JournalTexts(const QString& journal, const QString& word)
{
    QFile file(journal);
    QStringList texts;
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        if (line.section('\t', 1, 1) == word)
            texts << line.section('\t', 2, 2);
    return texts;
}

// True only when the file was opened afresh, every byte was written and the buffer was flushed.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// An unreadable file reads as empty, which the callers' size and content checks then reject.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds one run's paths, the simulator and recorder processes, and the clock origin; the checks
// reach into its members directly. It keeps a reference to the context, which must outlive it.
class Session {
public:
    explicit Session(const OperationContext& c) : c_(c)
    {
        const QDir scratch(c.scratch);
        // Everything except the log lives in the scratch folder. The log goes in the context's log
        // folder as qualify.hvx.
        link_ = scratch.filePath("incubator");
        record_ = scratch.filePath("sim-record.txt");
        journal_ = scratch.filePath("events.log");
        key_ = scratch.filePath("state/seal.key");
        socket_ = scratch.filePath("control/" + kName + ".sock");
        notices_ = scratch.filePath("notices");
        log_ = QDir(c.logFolder).filePath(kName + ".hvx");
        for (const QString& folder : {scratch.filePath("state"), scratch.filePath("control"), notices_})
            QDir().mkpath(folder);
        QDir().mkpath(c.logFolder);
        // Started last: ClockEnvironment measures each program's start from here.
        origin_.start();
    }

    // Real milliseconds for `seconds` of the run's clock, with room for a
    // busy machine.
    int Ms(int seconds) const { return seconds * 1000 / c_.speed + 5000; }

    QProcessEnvironment ClockEnvironment() const
    {
        // Without a faketime library, the context's environment is returned unchanged.
        QProcessEnvironment e = c_.environment;
        if (!c_.faketimeLibrary.isEmpty()) {
            // Preloaded by env's exec into the program itself, so signals reach
            // it; a sanitizer runtime must let it load first. Qt's own event
            // loop lets some timeouts through at real length: GLib's is used.
            const QString asan = e.value("ASAN_OPTIONS");
            // Appended to any options already set, joined by a colon.
            e.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ':') + "verify_asan_link_order=0");
            e.insert("LD_PRELOAD", c_.faketimeLibrary);
            // One clock for every program of the run, however late each
            // starts: faketime runs a program's clock from its start, so a
            // program started s seconds after the first is set ahead by the
            // (speed - 1) * s seconds that the run's clock has gained.
            const qint64 ahead = (c_.speed - 1) * origin_.elapsed() / 1000;
            e.insert("FAKETIME", QString("+%1 x%2").arg(ahead).arg(c_.speed));
            e.remove("QT_NO_GLIB");
        }
        return e;
    }

    QString StartSimulator()
    {
        // The schedule constants above become the arguments: the drift reads 150:300:3.0 and the
        // silence 540:180.
        sim_ = std::make_unique<GroupChild>(
            c_.target.simulator,
            QStringList{"--link", link_, "--interval", QString::number(kInterval), "--seed", "7", "--record", record_,
                        "--drift-at", QString("%1:%2:3.0").arg(kDriftAt).arg(kDriftFor), "--silence-at",
                        QString("%1:%2").arg(kSilenceAt).arg(kSilenceFor)},
            ClockEnvironment());
        // The simulator counts as ready once the link exists as a symbolic link. The wait is 10 s
        // of real time, not of the run's clock.
        if (!Wait([&] { return QFileInfo(link_).isSymLink(); }, 10000))
            return "incubator-sim made no port: " + sim_->Errors();
        return {};
    }

    QStringList RecorderArguments() const
    {
        // --alarm-delay 0 and --comm-timeout 1 match the step texts of OQ2 and OQ5.
        QStringList a{"--port", link_, "--log", log_, "--name", kName, "--events", journal_, "--seal-key", key_,
                      "--control", socket_, "--alarm-delay", "0", "--comm-timeout", "1"};
        // Without a mail address, alarms go to the script that WriteCommand writes; with an
        // address, they go to sendmail.
        if (c_.mailTo.isEmpty())
            a << "--alarm-command" << Command();
        else
            a << "--mail-to" << c_.mailTo << "--sendmail" << c_.sendmail;
        return a;
    }

    // Each start takes a fresh clock environment, so the restart in OQ6 joins the run's clock
    // instead of starting behind it.
    void StartRecorder() { recorder_ = std::make_unique<GroupChild>(c_.target.recorder, RecorderArguments(), ClockEnvironment()); }

    // Stops the recorder; its status, and what it said when that was not 0.
    QString StopRecorder()
    {
        // Without a recorder the result is empty, so the second stop after OQ6 does nothing.
        if (!recorder_)
            return {};
        const int status = recorder_->Stop();
        // The output is read before the reset drops the process, and only its last 600 characters
        // go into the message.
        const QString errors = recorder_->Errors();
        recorder_.reset();
        return status == 0 ? QString() : QString("harvix-recorder stopped with status %1: %2").arg(status).arg(errors.right(600));
    }

    // Polls `done` until it holds, for at most `ms`; false also when the
    // recorder has ended meanwhile.
    bool Wait(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            // On timeout, or when the recorder has ended, `done` is asked once more, so a
            // condition met at the last moment still counts.
            if (t.elapsed() > ms || (recorder_ && !recorder_->Running()))
                return done();
            if (recorder_)
                recorder_->Errors();
            // Qt events are handled between polls, which are 50 ms apart.
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        return true;
    }

    // Why the recorder is not there to watch, or empty.
    QString RecorderGone()
    {
        if (!recorder_)
            return "harvix-recorder is not running";
        if (recorder_->Running())
            return {};
        return QString("harvix-recorder ended: %1").arg(recorder_->Errors().trimmed().right(600));
    }

    // The alarm command: writes its environment into the notices folder.
    QString Command() const { return QDir(c_.scratch).filePath("record-notice"); }
    bool WriteCommand() const
    {
        // $$ sits outside the single quotes, so the shell puts in its own process id. Each run of
        // the script therefore writes a file of its own.
        const QByteArray script = "#!/bin/sh\n# Writes the alarm it is told of, as its environment.\nenv > '" +
                                  QFile::encodeName(notices_) + "/notice.'$$\n";
        // Only the owner may read, write and run the script.
        return WriteFile(Command(), script) && QFile::setPermissions(Command(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const OperationContext& c_;
    QString link_, record_, journal_, key_, socket_, notices_, log_;
    std::unique_ptr<GroupChild> sim_, recorder_;
    QElapsedTimer origin_;
};

// The first logged minute with a value, and whether the simulator sent that
// value in that minute or the one before (the minute takes the last reading).
void CheckLoggedMinute(QualifyStep& s, Session& run)
{
    const QString hvx = run.c_.target.hvx;
    QString row;
    // On each poll, runs hvx csv on the log. Keeps the first row after the header that has at
    // least three cells and a non-empty second cell.
    const auto logged = [&] {
        const ProgramResult csv = RunProgram(hvx, {"csv", run.log_, "--utc"}, run.c_.environment, 30000);
        for (const QString& line : csv.out.split('\n').mid(1)) {
            const QStringList cells = line.trimmed().split(',');
            if (cells.size() >= 3 && !cells[1].isEmpty()) {
                row = line.trimmed();
                return true;
            }
        }
        return false;
    };
    // Ms(240) is 240 s of the run's clock plus 5 s; at speed 10 that is 24000 + 5000 = 29000 ms.
    // If the recorder has ended, that is reported instead of the timeout.
    if (!run.Wait(logged, run.Ms(240)))
        return s.Fail(run.RecorderGone().isEmpty() ? "no minute with a value logged within 4 minutes" : run.RecorderGone());
    const QStringList cells = row.split(',');
    // Joins the row's second and third cells as T…S…; for example, 37.0 and 37.5 give
    // 'T37.0S37.5'. This is compared with everything after the first tab of each record line.
    const QString sent = QString("T%1S%2").arg(cells[1], cells[2]);
    QStringList linesSent;
    for (const QString& line : QString::fromUtf8(ReadFile(run.record_)).split('\n'))
        if (line.section('\t', 1) == sent)
            linesSent << line;
    if (linesSent.isEmpty())
        return s.Fail(QString("logged %1, which the simulator never sent (%2)").arg(row, run.record_));
    // Tabs in the first matching record line become spaces for the observation.
    s.Pass(QString("logged (hvx csv, UTC): %1; sent: %2").arg(row, linesSent.first().replace('\t', ' ')));
}

void CheckAlarmRaised(QualifyStep& s, Session& run, const QString& kind, int bySeconds)
{
    QString raised;
    const bool ok = run.Wait(
        [&] {
            // Keeps texts that begin with the kind and a colon. The whole journal is searched on
            // each poll, so an alarm raised before the call counts too, which the OQ4 check relies
            // on.
            const QStringList texts = JournalTexts(run.journal_, "alarm-raised").filter(QRegularExpression("^" + kind + ":"));
            if (!texts.isEmpty())
                raised = texts.first();
            return !texts.isEmpty();
        },
        run.Ms(bySeconds));
    if (!ok)
        return s.Fail(run.RecorderGone().isEmpty() ? "no " + kind + " alarm in the journal" : run.RecorderGone());
    s.Pass("journal: alarm-raised " + raised);
}

void CheckNotice(QualifyStep& s, Session& run)
{
    const QString how = run.c_.mailTo.isEmpty() ? "command" : "mail";
    const QString told = "deviation raised by " + how;
    QString outcome;
    const bool ok = run.Wait(
        [&] {
            // Matches the notice for a raised deviation on this run's channel. A notify-failed
            // line outweighs a notified one.
            const QStringList done = JournalTexts(run.journal_, "notified").filter(told);
            const QStringList failed = JournalTexts(run.journal_, "notify-failed").filter(told);
            if (!failed.isEmpty())
                outcome = "notify-failed " + failed.first();
            else if (!done.isEmpty())
                outcome = "notified " + done.first();
            return !outcome.isEmpty();
        },
        run.Ms(120));
    if (!ok)
        return s.Fail(run.RecorderGone().isEmpty() ? "the journal says nothing of the " + how : run.RecorderGone());
    if (outcome.startsWith("notify-failed"))
        return s.Fail("journal: " + outcome);
    // For mail, the journal is the whole evidence here; the step leaves the mail itself to the
    // sink's inbox.
    if (how == "mail")
        return s.Pass(QString("journal: %1 (handed to %2 for %3)").arg(outcome, run.c_.sendmail, run.c_.mailTo));
    // The command's own record of what it was told.
    for (const QFileInfo& notice : QDir(run.notices_).entryInfoList(QDir::Files)) {
        const QString env = QString::fromUtf8(ReadFile(notice.filePath()));
        // Each variable must be a whole line with a newline on each side, so a longer value such
        // as deviation2 does not match. Any single notice file holding all three lines passes.
        if (env.contains("\nHARVIX_ALARM_KIND=deviation\n") && env.contains("\nHARVIX_ALARM_CHANGE=raised\n") &&
            env.contains("\nHARVIX_INCUBATOR=" + kName + "\n"))
            return s.Pass(QString("journal: %1; the command wrote %2 with HARVIX_ALARM_KIND=deviation, "
                                  "HARVIX_ALARM_CHANGE=raised, HARVIX_INCUBATOR=%3")
                              .arg(outcome, notice.fileName(), kName));
    }
    s.Fail("journal: " + outcome + ", but the command left no record of a deviation raised in " + run.notices_);
}

void CheckAcknowledgement(QualifyStep& s, Session& run)
{
    // A recorder that has ended cannot take an acknowledgement, so that is checked first.
    if (const QString gone = run.RecorderGone(); !gone.isEmpty())
        return s.Fail(gone);
    const QString user = ThisUserName();
    if (!run.Wait([&] { return QFileInfo::exists(run.socket_); }, 10000))
        return s.Fail("the recorder made no control socket " + run.socket_ + ": " + run.recorder_->Errors().right(400));
    // harvix-ctl runs with the context's own environment, not the faked clock.
    const ProgramResult ack = RunProgram(run.c_.target.ctl, {"ack", kName, "--socket", run.socket_, "--reason", kReason},
                                         run.c_.environment, 30000);
    if (ack.status != 0)
        return s.Fail(QString("harvix-ctl ack (status %1): %2").arg(ack.status).arg(ack.Said()));
    // The journal must name the login that ThisUserName gives, followed by the same reason passed
    // to ack.
    const QString wanted = "acknowledged by " + user + ": " + kReason;
    QString line;
    if (!run.Wait(
            [&] {
                const QStringList texts = JournalTexts(run.journal_, "alarm-acknowledged").filter(wanted);
                if (!texts.isEmpty())
                    line = texts.first();
                return !texts.isEmpty();
            },
            10000))
        return s.Fail(QString("harvix-ctl said \"%1\", but the journal has no \"%2\"").arg(ack.out.trimmed(), wanted));
    s.Pass(QString("harvix-ctl: %1; journal: alarm-acknowledged %2").arg(ack.out.trimmed(), line));
}

void CheckCutWrite(QualifyStep& s, Session& run)
{
    // Called with the recorder stopped, so the log should hold only whole records.
    const QByteArray log = ReadFile(run.log_);
    if (log.size() < kRecordSize || log.size() % kRecordSize != 0)
        return s.Fail(QString("the log holds %1 bytes, not whole records, before the cut").arg(log.size()));
    // What a power cut in a new block's first write leaves: the record's
    // first half behind the whole ones.
    const QByteArray part = log.right(kRecordSize).left(kRecordSize / 2);
    QFile file(run.log_);
    if (!file.open(QIODevice::Append) || file.write(part) != part.size() || !file.flush())
        return s.Fail("the log could not be cut: " + file.errorString());
    file.close();
    // Repair lines from before are counted, so only a further one passes.
    const int before = JournalTexts(run.journal_, "log-repaired").size();
    run.StartRecorder();
    QString repaired;
    const bool ok = run.Wait(
        [&] {
            const QStringList texts = JournalTexts(run.journal_, "log-repaired");
            if (texts.size() > before)
                repaired = texts.last();
            // At least two logging-started lines are also needed: the first start's and the
            // restart's.
            return texts.size() > before && JournalTexts(run.journal_, "logging-started").size() >= 2;
        },
        run.Ms(120));
    if (!ok)
        return s.Fail(run.RecorderGone().isEmpty() ? "no log-repaired line in the journal" : run.RecorderGone());
    // Logging goes on behind the repair: a minute logged and, at the stop,
    // sealed.
    const int sealed = JournalTexts(run.journal_, "sealed").size();
    const auto minuteInNewRecord = [&] {
        const QByteArray bytes = ReadFile(run.log_);
        // The log must have grown past one record and must hold only whole records.
        if (bytes.size() < 2 * kRecordSize || bytes.size() % kRecordSize != 0)
            return false;
        // The block's end is set with its first logged minute.
        const double end = ReadLittleEndianDouble(bytes.constData() + bytes.size() - kRecordSize +
                                                    LogRecordLayout::BlockEnd);
        // A plausible block end in the last record is taken as a minute logged after the repair.
        return IsPlausibleLogTime(end);
    };
    if (!run.Wait(minuteInNewRecord, run.Ms(180)))
        return s.Fail("journal: log-repaired " + repaired + "; but no minute was logged after it: " + run.RecorderGone());
    if (const QString stopped = run.StopRecorder(); !stopped.isEmpty())
        return s.Fail("journal: log-repaired " + repaired + "; then " + stopped);
    // A new sealed line after this stop shows that the log was sealed after the repair.
    if (JournalTexts(run.journal_, "sealed").size() <= sealed)
        return s.Fail("journal: log-repaired " + repaired + "; but nothing was sealed at the stop after it");
    const qint64 size = QFileInfo(run.log_).size();
    const qint64 fragment = QFileInfo(run.log_ + ".fragment").size();
    // The log must again be whole records, and the .fragment file must be exactly the size of the
    // appended bytes.
    if (size % kRecordSize != 0 || fragment != part.size())
        return s.Fail(QString("journal: log-repaired %1; but the log holds %2 bytes and %3.fragment %4")
                          .arg(repaired).arg(size).arg(run.log_).arg(fragment));
    s.Pass(QString("%1 bytes cut into the log; journal: log-repaired %2; logging went on and was sealed at the stop")
               .arg(part.size())
               .arg(repaired));
}

// One stored digit of the first logged minute with a value, changed in a
// copy of the log beside a copy of its seal; the slot's index, or nothing.
std::optional<int> ChangeOneMinute(const QString& from, const QString& to)
{
    QByteArray log = ReadFile(from);
    if (log.size() < kRecordSize)
        return std::nullopt;
    // Walks record 0's 120 slots in order; each slot is a length byte followed by that many
    // characters. Lengths outside 1 to 10, and texts starting with -1000, are passed over.
    for (int slot = 0; slot < 120; ++slot) {
        const int at = static_cast<int>(LogRecordLayout::TemperatureSlot(slot));
        const int length = static_cast<unsigned char>(log[at]);
        if (length < 1 || length > 10 || log.mid(at + 1, length).startsWith("-1000"))
            continue;
        for (int i = at + 1; i <= at + length; ++i)
            if (log[i] >= '0' && log[i] <= '9') {
                // Changes the first digit: '1' becomes '2' and any other digit becomes '1', so the
                // digit always differs. For example, '37.5' becomes '17.5'.
                log[i] = log[i] == '1' ? '2' : '1';
                // The seal is copied beside the changed log under the same suffix for verify to
                // find. A failed write or copy gives nothing rather than trying another slot.
                if (WriteFile(to, log) && QFile::copy(from + ".seal", to + ".seal"))
                    return slot;
                return std::nullopt;
            }
    }
    return std::nullopt;
}

void CheckSeal(QualifyStep& s, Session& run, QString& publicKey)
{
    const QString hvx = run.c_.target.hvx;
    // The public key is derived from the run's key file. It is handed back through publicKey for
    // OQ8, even when a later part of this check fails.
    const ProgramResult key = RunProgram(hvx, {"seal-key", run.key_}, run.c_.environment, 30000);
    if (key.status != 0)
        return s.Fail("hvx seal-key: " + key.Said());
    publicKey = key.out.trimmed();
    const ProgramResult clean = RunProgram(
        hvx, {"verify", run.log_, "--seal", "--key", publicKey, "--name", kName, "--events", run.journal_}, run.c_.environment,
        120000);
    // The untouched log, verified along with its journal, must give status 0 first.
    if (clean.status != 0)
        return s.Fail(QString("hvx verify --seal (status %1): %2").arg(clean.status).arg(clean.Said()));
    const QString changed = QDir(run.c_.scratch).filePath("changed/" + kName + ".hvx");
    QDir().mkpath(QFileInfo(changed).path());
    const std::optional<int> slot = ChangeOneMinute(run.log_, changed);
    if (!slot)
        return s.Fail("no logged minute with a value to change in a copy of the log");
    const ProgramResult found =
        RunProgram(hvx, {"verify", changed, "--seal", "--key", publicKey, "--name", kName}, run.c_.environment, 120000);
    const QString finding =
        found.out.split('\n').filter("differ from what was sealed").value(0, found.out.split('\n').value(0)).trimmed();
    // The changed copy must fail with status 1 and name record 0, where the digit was changed.
    if (found.status != 1 || !finding.contains("record 0") || !finding.contains("differ from what was sealed"))
        return s.Fail(QString("the log verifies (%1); but with minute slot %2 of record 0 changed, hvx verify --seal "
                              "said (status %3): %4")
                          .arg(clean.err.trimmed())
                          .arg(*slot)
                          .arg(found.status)
                          .arg(found.Said()));
    s.Pass(QString("the log: %1; a copy with minute slot %2 of record 0 changed (status 1): %3")
               .arg(clean.err.trimmed())
               .arg(*slot)
               .arg(finding));
}

void CheckJournalChain(QualifyStep& s, Session& run, const QString& publicKey)
{
    QString key = publicKey;
    // If OQ7 did not run or failed before deriving the key, it is derived again. If that also
    // gives nothing, the chain is verified without --key.
    if (key.isEmpty())
        key = RunProgram(run.c_.target.hvx, {"seal-key", run.key_}, run.c_.environment, 30000).out.trimmed();
    QStringList arguments{"events", run.journal_, "--verify"};
    if (!key.isEmpty())
        arguments << "--key" << key;
    const ProgramResult r = RunProgram(run.c_.target.hvx, arguments, run.c_.environment, 120000);
    if (r.status != 0)
        return s.Fail(QString("hvx events --verify (status %1): %2").arg(r.status).arg(r.Said()));
    s.Pass(QString("hvx events --verify%1: %2").arg(key.isEmpty() ? "" : " --key").arg(r.Said()));
}

}  // namespace

QString FindFaketimeLibrary()
{
    // Uses the first of these paths that exists. Empty when none does, in which case
    // ClockEnvironment leaves the clock real.
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
                                "/usr/lib/aarch64-linux-gnu/faketime/libfaketimeMT.so.1",
                                "/usr/lib/faketime/libfaketimeMT.so.1"})
        if (QFileInfo::exists(path))
            return path;
    return {};
}

std::vector<QualifyStep> OperationSteps(const OperationContext& c)
{
    const bool mail = !c.mailTo.isEmpty();
    // These ids must match the ones RunOperationSteps looks up. OQ3's texts depend on whether mail
    // is used.
    return {
        Step("OQ1", "Readings arrive and a minute is logged with the value sent",
             "Start incubator-sim (a reading every 10 s) and harvix-recorder on its port; read the log with hvx csv.",
             "A logged minute holds a temperature and setpoint that the simulator sent."),
        Step("OQ2", "A drift raises the deviation alarm",
             "The simulator adds 3.0 degrees from 150 s for 300 s; deviation 1.0, alarm delay 0.",
             "An alarm-raised line for the deviation alarm in the journal."),
        mail ? Step("OQ3", "A mail reaches the test sink through sendmail",
                    QString("The recorder runs with --mail-to %1 --sendmail %2.").arg(c.mailTo, c.sendmail),
                    "A notified line for the deviation alarm by mail; the mail is in the sink (check its inbox).")
             : Step("OQ3", "The alarm command is run",
                    "The recorder runs with --alarm-command, a script in the scratch folder that writes its environment.",
                    "A notified line by command, and the script's record of the deviation alarm raised."),
        Step("OQ4", "harvix-ctl ack records the user and the reason",
             QString("harvix-ctl ack %1 --reason \"%2\" through the recorder's control socket.").arg(kName, kReason),
             "An alarm-acknowledged line with the login (from the kernel) and the reason."),
        Step("OQ5", "A silent link raises the communication alarm",
             "The simulator sends nothing from 540 s for 180 s; communication timeout 1 min.",
             "An alarm-raised line for the communication alarm in the journal."),
        Step("OQ6", "A cut write is repaired at the next start",
             "Stop the recorder (SIGTERM), append half a record to the log as a power cut in a new block's first "
             "write leaves it, start the recorder again.",
             "A log-repaired line; the log whole records again, the part moved to the log's .fragment file."),
        Step("OQ7", "The seal verifies and a changed minute is named",
             "Stop the recorder; hvx verify --seal --key (the run's key) --name --events on the log, then on a copy "
             "with one stored digit of a minute changed.",
             "The log verifies (status 0); the copy does not (status 1), the changed record named."),
        Step("OQ8", "The journal's chain verifies", "hvx events --verify --key (the run's key) on the run's journal.",
             "Status 0: no line edited, removed, put in or swapped."),
    };
}

void RunOperationSteps(std::vector<QualifyStep*> steps, const std::set<QString>& selected, const OperationContext& c)
{
    // Returns a step only when it was passed in and is selected.
    const auto step = [&](const QString& id) -> QualifyStep* {
        for (QualifyStep* s : steps)
            if (s->id == id && selected.count(id))
                return s;
        return nullptr;
    };
    bool any = false;
    for (QualifyStep* s : steps)
        any = any || selected.count(s->id);
    // With nothing selected, no session is made and no program is started.
    if (!any)
        return;
    // One session serves every check, which is why the checks run in this fixed order along the
    // simulator's schedule.
    Session run(c);
    const auto failAll = [&](const QString& why) {
        for (QualifyStep* s : steps)
            if (selected.count(s->id))
                s->Fail(why);
    };
    // The script is written only when alarms go to a command. Any setup failure fails every
    // selected step.
    if (c.mailTo.isEmpty() && !run.WriteCommand())
        return failAll("the alarm command could not be written into " + c.scratch);
    if (const QString problem = run.StartSimulator(); !problem.isEmpty())
        return failAll(problem);
    run.StartRecorder();
    if (QualifyStep* s = step("OQ1"))
        CheckLoggedMinute(*s, run);
    if (QualifyStep* s = step("OQ2"))
        CheckAlarmRaised(*s, run, "deviation", kDriftAt + kDriftFor);
    if (QualifyStep* s = step("OQ3"))
        CheckNotice(*s, run);
    if (QualifyStep* s = step("OQ4")) {
        // OQ4 waits for the deviation alarm on a scratch step of its own, so it works without OQ2
        // selected. Only a passing alarm is acknowledged.
        QualifyStep alarm;
        CheckAlarmRaised(alarm, run, "deviation", kDriftAt + kDriftFor);
        if (alarm.verdict == StepVerdict::Pass)
            CheckAcknowledgement(*s, run);
        else
            s->Fail("no alarm to acknowledge: " + alarm.observed);
    }
    if (QualifyStep* s = step("OQ5"))
        CheckAlarmRaised(*s, run, "communication", kSilenceAt + kSilenceFor);
    // The recorder is stopped here whether or not OQ6 is selected, so OQ7 and OQ8 work on a
    // stopped recorder's files. A non-zero status fails OQ6.
    const QString stopped = run.StopRecorder();
    if (QualifyStep* s = step("OQ6")) {
        if (!stopped.isEmpty())
            s->Fail("before the cut: " + stopped);
        else {
            CheckCutWrite(*s, run);
            // Stops the recorder that CheckCutWrite may have left running after a failure; its
            // status is not looked at.
            run.StopRecorder();
        }
    }
    // CheckSeal fills in the key for CheckJournalChain; the key stays empty when OQ7 is not run.
    QString publicKey;
    if (QualifyStep* s = step("OQ7"))
        CheckSeal(*s, run, publicKey);
    if (QualifyStep* s = step("OQ8"))
        CheckJournalChain(*s, run, publicKey);
}
