/*
 * Builds the window's web routes from an acknowledgement front and a history service. The front is
 * made only when the token store beside the seal key opens. Both reach the window through the form
 * callback at each call, so they work before the window exists.
 */
#include "FrameWeb.h"

#include "EngineAckDesk.h"
#include "HistoryRoute.h"
#include "SealKey.h"
#include "Unit1.h"

std::vector<WebRoute> FrameWeb::Routes() const
{
    std::vector<WebRoute> routes;
    // Acknowledgement routes come first and the history route last; a missing service adds
    // nothing.
    if (acknowledgements)
        routes = acknowledgements->Routes();
    if (history)
        routes.push_back(HistoryRoute(*history));
    return routes;
}

FrameWeb MakeFrameWeb(std::function<TForm1*()> form, const Clock& clock, const EventJournal& journal,
                      const QString& incubator, const QString& sealKeyPath, QString& error)
{
    FrameWeb web;
    // When the tokens cannot be opened, the front stays null and error says why.
    if (auto tokens = AckTokens::Open(AckTokens::PathBeside(sealKeyPath), error)) {
        AckDesk desk = EngineAckDesk(
            incubator,
            [form]() -> const Acquisition* {
                const TForm1* window = form();
                // With no window there is no engine to read, and the acknowledging callback below
                // does nothing.
                return window ? &window->Engine() : nullptr;
            },
            [form](std::optional<AlarmKind> kind, const Acknowledger& by) {
                TForm1* window = form();
                if (!window)
                    return;
                // A kind acknowledges only that alarm; no kind acknowledges them all.
                if (kind)
                    window->AcknowledgeAlarm(*kind, by);
                else
                    window->AcknowledgeAlarms(by);
            },
            clock);
        web.acknowledgements = std::make_unique<AckFront>(std::move(*tokens), std::move(desk));
    }
    web.history = std::make_unique<HistoryService>(
        [form, journalPath = journal.Path(), sealKeyPath] {
            HistorySources sources;
            // The log of this session or the last one; none before the first.
            if (const TForm1* window = form())
                sources.logPath = window->Engine().Session().LogFileName;
            sources.journalPath = journalPath;
            QString keyError;
            // A seal key that cannot be loaded leaves publicKey unset, and its error is dropped.
            if (const auto key = LoadSealKey(sealKeyPath, keyError))
                sources.publicKey = PublicKeyText(key->publicKey);
            return sources;
        },
        clock);
    return web;
}
