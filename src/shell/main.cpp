// Start-up: the frame (which shows the splash first), the port picker, and
// the event loop.
#include "Application.h"
#include "Dialogs.h"
#include "EventJournal.h"
#include "JournalWords.h"
#include "ListenAddress.h"
#include "MetricsServer.h"
#include "EngineAckDesk.h"
#include "FrameWeb.h"
#include "WebConfig.h"
#include "ProgramTrail.h"
#include "PortListSources.h"
#include "QtSerialPort.h"
#include "SealKey.h"
#include "SessionBusProbe.h"
#include "ShellOptions.h"
#include "StopSignals.h"
#include "Unit2.h"
#include "Unit1.h"
#include "Unit4.h"

#include <QSysInfo>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

QString StatusPageNotServedText(QString error)
{
    if (error.startsWith("metrics: "))
        error.remove(0, 9);
    return QString("The status page and metrics could not be served (%1); Harvix runs without them").arg(error);
}

}  // namespace

int main(int argc, char** argv)
{
    // --help and --version answer without a display (over ssh, in scripts).
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    if (const ShellCommandLine early = ParseShellCommandLine(raw);
        early.outcome == ShellCommandLine::Outcome::Exit && early.exitStatus == 0) {
        std::fputs(early.output.toLocal8Bit().constData(), stdout);
        return 0;
    }

    // Before Qt connects to the session bus and waits on it (SessionBusProbe.h).
    constexpr int kSessionBusWaitMs = 2000;
    const QByteArray sessionBus = SessionBusAddress();
    const bool sessionBusAnswered = SessionBusAnswers(sessionBus, kSessionBusWaitMs);
    if (!sessionBusAnswered)
        qputenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);

    HarvixApplication app(argc, argv);
    QApplication::setApplicationName("harvix");
    QApplication::setOrganizationName("harvix");
    QApplication::setApplicationVersion(HARVIX_VERSION);
    QApplication::setDesktopFileName("harvix");
    SetApplicationTitle("Harvix - Incubator Log");

    const ShellCommandLine command = ParseShellCommandLine(QApplication::arguments());
    if (command.outcome == ShellCommandLine::Outcome::Exit) {
        std::fputs(command.output.toLocal8Bit().constData(), command.exitStatus == 0 ? stdout : stderr);
        return command.exitStatus;
    }
    const ShellOptions& options = command.options;

    const SystemClock clock;
    // Metrics and the status come from the interface window's engine once it
    // exists.
    const TForm4* shownFrame = nullptr;
    const auto interfaceWindow = [&shownFrame]() -> TForm1* {
        return shownFrame ? shownFrame->InterfaceWindow() : nullptr;
    };
    // A mistyped address is a usage error; a port that another program holds
    // is not: the window's job is the incubator, so it starts all the same
    // and says, once, that its status page could not be served.
    if (!options.metricsAddress.isEmpty()) {
        QString problem;
        if (!ParseListenAddress(options.metricsAddress, problem)) {
            std::fprintf(stderr, "harvix: --metrics: %s\n", problem.toLocal8Bit().constData());
            return 2;
        }
    }
    // A web configuration that is wrong would serve less safely than the
    // user asked: the program does not start.
    WebConfig web;
    if (!options.webConfigPath.isEmpty()) {
        QString problem;
        const auto read = ReadWebConfig(options.webConfigPath, problem);
        if (!read || options.metricsAddress.isEmpty()) {
            std::fprintf(stderr, "harvix: %s\n",
                         (read ? QString("--web-config needs --metrics: an address to serve on") : problem)
                             .toLocal8Bit()
                             .constData());
            return 2;
        }
        web = *read;
    }

    EventJournal journal(options.eventsPath.isEmpty() ? EventJournal::DefaultPath() : options.eventsPath);
    // Every error the user is shown goes into the journal as well, repeats
    // included.
    SetErrorReportListener([&](const QString& text) { journal.Write(clock.Now(), JournalWord::Error, text); });
    // Who started which version, and how it ended.
    ProgramTrail trail(journal, clock, "harvix", HARVIX_VERSION);
    // A logout or a shutdown ends the window as its menu would, and says so.
    bool running = false;
    const StopSignals stopSignals([&trail, &running](int signal) {
        trail.Stopped(QString("signal SIG%1").arg(sigabbrev_np(signal)));
        // In the start-up's boxes nothing is logged yet, and a box shown
        // after the one left would wait on: ended as the signal would.
        if (!running)
            ::_exit(128 + signal);
        QApplication::quit();
    });
    if (!sessionBusAnswered) {
        const QString note = QString("The desktop's session bus (%1) did not answer within %2 s: started without it "
                                     "(no accessibility bridge, menus in the window)")
                                 .arg(QString::fromUtf8(sessionBus))
                                 .arg(kSessionBusWaitMs / 1000);
        std::fprintf(stderr, "harvix: %s\n", note.toLocal8Bit().constData());
        journal.Write(clock.Now(), JournalWord::Error, note);
    }

    QStringList startNotes;  // for the interface window's event log
    FrameWeb frameWeb;
    std::unique_ptr<MetricsServer> metrics;
    if (!options.metricsAddress.isEmpty()) {
        QString error;
        frameWeb = MakeFrameWeb(interfaceWindow, clock, journal, QSysInfo::machineHostName(), DefaultSealKeyPath(), error);
        if (!frameWeb.acknowledgements) {
            const QString note = error + ": no acknowledgement from the web";
            std::fprintf(stderr, "harvix: %s\n", note.toLocal8Bit().constData());
            startNotes << note;
        }
        metrics = MetricsServer::Start(
            options.metricsAddress,
            {[interfaceWindow]() -> const Acquisition* {
                 const TForm1* form = interfaceWindow();
                 return form ? &form->Engine() : nullptr;
             },
             clock, QSysInfo::machineHostName(),
             [interfaceWindow] {
                 const TForm1* form = interfaceWindow();
                 return form ? form->Panel2->Caption() : QString();
             },
             frameWeb.Routes()},
            error, {}, web);
        if (!metrics) {
            const QString note = StatusPageNotServedText(error);
            std::fprintf(stderr, "harvix: %s\n", note.toLocal8Bit().constData());
            startNotes << note;
            ShowErrorReport(note);  // a box once, and through the listener the journal
        } else if (!metrics->Warning().isEmpty()) {
            std::fprintf(stderr, "harvix: %s\n", metrics->Warning().toLocal8Bit().constData());
            startNotes << metrics->Warning();
        }
    }

    TForm4 frame({clock, [] { return std::make_unique<QtSerialPort>(); }, &journal, DefaultSealKeyPath(), true,
                  startNotes});
    shownFrame = &frame;
    const SystemPortListSources sources(options.ports);
    TForm2 picker(sources, &frame);
    frame.SetPortPicker(&picker);
    if (!options.webUrl.isEmpty()) {
        // A link that acknowledges is never sent to a plain-HTTP address
        // beyond this computer.
        if (metrics && metrics->ServesChanges() && frameWeb.acknowledgements) {
            frame.SetMailLinks(MailLinks(*frameWeb.acknowledgements, options.webUrl));
        } else {
            const QString note = "Alarm mails carry no acknowledgement link: --web-url needs --metrics with a "
                                 "--web-config that has TLS, or an address on this computer";
            std::fprintf(stderr, "harvix: %s\n", note.toLocal8Bit().constData());
            ShowErrorReport(note);
        }
    }
    frame.showMaximized();
    running = true;
    const int status = app.exec();
    trail.Stopped(status == 0 ? QString("exit") : QString("exit status %1").arg(status));
    SetErrorReportListener({});
    shownFrame = nullptr;
    return status;
}
