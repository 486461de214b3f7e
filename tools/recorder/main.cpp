// harvix-recorder: the acquisition engine on one serial port, without a
// desktop; metrics for Prometheus over HTTP.
#include "ClockSync.h"
#include "ControlServer.h"
#include "Errors.h"
#include "JournalWords.h"
#include "MetricsServer.h"
#include "HistoryRoute.h"
#include "WebAcknowledge.h"
#include "WebConfig.h"
#include "OneLine.h"
#include "ProgramTrail.h"
#include "QtSerialPort.h"
#include "Recorder.h"
#include "RecorderSettings.h"
#include "SendmailCheck.h"
#include "SessionLog.h"
#include "SettingsMemory.h"
#include "SignalEvents.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// One line on standard error, in one write: lines of a service never mix.
// Names and a child's words come from outside: a line break in them would
// start a line of its own in the service's log, an escape would reach the
// terminal.
void Say(const QString& line)
{
    const QByteArray bytes = (OneLine(line) + '\n').toUtf8();
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    SignalEvents::Block({SIGTERM, SIGINT, SIGHUP, SIGUSR1});
    // Standard error may be a pipe whose reader goes away (a terminal's
    // `| grep`); a message that cannot be written is lost, and the logging
    // goes on.
    std::signal(SIGPIPE, SIG_IGN);
    // Qt's own event loop instead of GLib's, which Qt takes by default to
    // share a loop with desktop libraries the recorder does not have; the
    // plain one costs less memory and less at every wake-up. Qt's variable
    // still decides when it is set, even empty (GLib's loop).
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("harvix-recorder");
    QCoreApplication::setApplicationVersion(HARVIX_VERSION);
    const RecorderCommandLine commandLine = ParseRecorderCommandLine(QCoreApplication::arguments().mid(1));
    // Without a web configuration the recorder needs no plugin. Without
    // this, the WebSocket part of Qt HTTP Server loads a TLS backend, and
    // OpenSSL with it: a quarter of the recorder's resident memory, for
    // connections that are never encrypted. Qt then warns that it found no
    // TLS backend, which is as meant. With one, the backend is what serves.
    if (commandLine.settings.WebConfig.isEmpty()) {
        QCoreApplication::setLibraryPaths({});
        QLoggingCategory::setFilterRules("qt.network.ssl.warning=false");
    }
    switch (commandLine.outcome) {
    case RecorderCommandLine::Outcome::Help:
    case RecorderCommandLine::Outcome::Version:
        std::fputs(commandLine.text.toUtf8().constData(), stdout);
        return 0;
    case RecorderCommandLine::Outcome::BadUsage:
        for (const QString& problem : commandLine.text.split('\n'))
            Say("harvix-recorder: " + problem);
        return 2;
    case RecorderCommandLine::Outcome::Run:
        break;
    }
    const RecorderSettings& settings = commandLine.settings;

    const SystemClock clock;
    // Who started which version with which settings, and why it stopped.
    EventJournal trailJournal(settings.Events);
    ProgramTrail trail(trailJournal, clock, "harvix-recorder", HARVIX_VERSION);
    JournalSettingsAtStart(trailJournal, clock.Now(), RecorderSettingValues(settings),
                           SettingsMemoryPath(settings.Name), trail.Login(), Say);
    const auto failed = [&trail](const QString& message, int status) {
        Say("harvix-recorder: " + message);
        trail.Stopped("error: " + message);
        return status;
    };
    Recorder recorder(clock, [] { return std::make_unique<QtSerialPort>(); }, settings, Say);
    recorder.WatchClockSync(std::make_unique<SystemClockSync>());
    for (const QString& warning : commandLine.warnings) {
        Say("harvix-recorder: " + warning);
        recorder.Journal(JournalWord::SettingIgnored, warning);
    }
    // Said now, by day, not by the first alarm's mail in the night.
    if (const QString problem = MailSetupProblem(settings.Notify); !problem.isEmpty()) {
        Say("harvix-recorder: " + problem);
        recorder.Journal(JournalWord::NotifyFailed, problem);
    }
    WebConfig web;
    if (!settings.WebConfig.isEmpty()) {
        QString error;
        const auto read = ReadWebConfig(settings.WebConfig, error);
        if (!read)
            return failed(error, 2);
        if (settings.Metrics.isEmpty())
            return failed("web-config needs metrics: an address to serve on", 2);
        web = *read;
    }
    std::unique_ptr<AckFront> acknowledgements;
    std::unique_ptr<HistoryService> history;
    std::unique_ptr<MetricsServer> metrics;
    if (!settings.Metrics.isEmpty()) {
        QString error;
        acknowledgements =
            MakeRecorderAckFront(recorder, clock, settings.Name, AckTokens::PathBeside(settings.SealKey), error);
        if (!acknowledgements) {
            // The read-only pages are served all the same; acknowledging
            // from the web is not.
            if (!settings.WebUrl.isEmpty())
                return failed(error + ": no acknowledgement from the web", 1);
            Say("harvix-recorder: " + error + ": no acknowledgement from the web");
        }
        MetricsServer::Source source{[&recorder] { return &recorder.Engine(); }, clock, settings.Name,
                                     [&settings] { return settings.Port; }};
        if (acknowledgements)
            source.routes = acknowledgements->Routes();
        history = std::make_unique<HistoryService>([&settings] { return RecorderHistorySources(settings); }, clock);
        source.routes.push_back(HistoryRoute(*history));
        metrics = MetricsServer::Start(settings.Metrics, std::move(source), error, {}, web);
        if (!metrics)
            return failed(error, 1);
        Say(QString("Metrics of %1 on %2://%3/metrics").arg(settings.Name, metrics->Scheme(), metrics->Address()));
        if (!metrics->Warning().isEmpty())
            Say("harvix-recorder: " + metrics->Warning());
        if (!settings.WebUrl.isEmpty()) {
            if (!metrics->ServesChanges())
                return failed("web url needs web-config with TLS, or a metrics address on this computer: "
                              "a link that acknowledges is not sent in the clear",
                              2);
            GiveMailsLinks(recorder, *acknowledgements, settings.WebUrl);
        }
    }

    try {
        recorder.Start();
    } catch (const ENotALog& e) {
        return failed(e.Message(), 2);
    } catch (const ELogBusy& e) {
        // A copied configuration or a mistyped name: a restart would meet
        // the same writer, so the service manager must not loop on it.
        return failed(e.Message(), 2);
    } catch (const EInOutError& e) {
        return failed("cannot write the log: " + MessageNamingFile(e), 1);
    } catch (const HarvixError& e) {
        return failed("cannot write the log: " + e.Message(), 1);
    }

    // Once logging is on, so that a status asked at once finds it on.
    const std::unique_ptr<ControlServer> control = ControlServer::StartFor(settings, recorder, Say);

    // The signals that come while it stops (a storm of them is read in one
    // go) have nothing left to stop.
    bool stopping = false;
    SignalEvents signalEvents([&recorder, &stopping, &trail](int signal) {
        if (stopping)
            return;
        if (signal == SIGUSR1) {
            recorder.AcknowledgeAlarms({"signal", {}});
            return;
        }
        stopping = true;
        Say(QString("Stopping on SIG%1").arg(sigabbrev_np(signal)));
        recorder.Stop();
        trail.Stopped(QString("signal SIG%1").arg(sigabbrev_np(signal)));
        QCoreApplication::exit(0);
    });
    // A service manager starts the recorder again, and it goes on with the
    // file then at the path: a new log where the old one was moved away.
    recorder.OnLoggingLost = [&trail] {
        Say("harvix-recorder: stopping: nothing more can be logged into that file");
        trail.Stopped("error: nothing more can be logged into that file");
        QCoreApplication::exit(1);
    };
    return QCoreApplication::exec();
}
