/*
 * Builds the lab view: a header label with the source's description and problems, a "Recorders..."
 * button, and a scrolling grid of tiles. Load reads the settings and picks a Prometheus source
 * when an address is set, or a recorder source otherwise. It makes tiles from the source's initial
 * reports and asks once; the timer then asks again at each tick. Answers return through OnReport
 * into Take, which updates one tile, the header and the layout. Arrange lays tiles out only when
 * their order or the column count changed. A viewport resize re-runs it, and RecordersClick saves
 * the edited list and reloads.
 */
#include "LabWindow.h"

#include "Application.h"
#include "Controls.h"
#include "Formats.h"
#include "RecorderListDialog.h"
#include "TileRules.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSpacing = 8;

// The time shown on a silent tile, the last good answer's or the first try's.
QString HourMinute(TDateTime t) { return FormatDateTime("hh:nn", t); }

}  // namespace

TLabWindow::TLabWindow(QMdiArea* frame, LabServices services) : services_(std::move(services)), frame_(frame)
{
    setWindowTitle("Lab");
    setFont(PixelFont("Tahoma", 12, false));
    resize(1024, 742);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    SourceLabel = new QLabel;
    SourceLabel->setTextFormat(Qt::PlainText);
    SourceLabel->setWordWrap(true);
    RecordersButton = new QPushButton("&Recorders...");
    header->addWidget(SourceLabel, 1);
    header->addWidget(RecordersButton);
    column->addLayout(header);
    TileArea = new QScrollArea;
    TileArea->setWidgetResizable(true);
    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setSpacing(kSpacing);
    gridLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TileArea->setWidget(grid_);
    TileArea->viewport()->installEventFilter(this);
    column->addWidget(TileArea, 1);

    ConnectHandler(RecordersButton, &QPushButton::clicked, this, [this] { RecordersClick(); });
    RefreshTimer = new QTimer(this);
    RefreshTimer->setInterval(services_.refreshMs);
    ConnectHandler(RefreshTimer, &QTimer::timeout, this, [this] { Refresh(); });

    // The layouts, grid_ and SourceLabel are all built above because Load creates tiles on grid_,
    // reads the viewport's width and writes the header. The timer starts only after Load, which
    // has already asked once.
    subWindow_ = new FixedMdiChild(frame_, this);
    subWindow_->FillFrame(frame_);
    Load();
    RefreshTimer->start();
}

TLabWindow::~TLabWindow()
{
    // The source's answers would land on tiles that are going.
    source_.reset();
}

void TLabWindow::Load()
{
    // The old source is dropped before the tiles it reports to are deleted.
    source_.reset();
    for (auto& [key, entry] : entries_)
        delete entry.tile;
    entries_.clear();
    // Emptying order_ drops pointers to deleted tiles and makes the next Arrange lay out the new
    // tiles even when the column count is unchanged.
    order_.clear();

    LabSettings settings;
    const std::unique_ptr<QSettings> store = services_.settings();
    settingProblems_ = ReadLabSettings(*store, settings);
    for (QString& problem : settingProblems_)
        problem = store->fileName() + ": " + problem;
    // A non-empty Prometheus address wins: the recorders' list is then not asked.
    if (!settings.prometheus.isEmpty())
        source_ = std::make_unique<PrometheusSource>(settings.prometheus, services_.timeoutMs, [this] {
            // Rounded up: a sample scraped earlier in the present second is
            // the line's last, not left beyond its end.
            return (ToQDateTime(services_.clock.Now()).toMSecsSinceEpoch() + 999) / 1000;
        });
    else
        source_ = std::make_unique<RecorderSource>(settings.recorders, services_.timeoutMs);
    source_->OnReport = [this](const TileReport& r) { RunHandler([&] { Take(r); }); };
    for (const TileReport& r : source_->Initial())
        Ensure(r);
    Arrange();
    // Ensure above stamped each tile with the previous firstTry_ (0 on the first load), so every
    // tile is stamped again with this try's moment.
    firstTry_ = services_.clock.Now();
    for (auto& [key, entry] : entries_)
        entry.lastGood = firstTry_;
    ShowSource();
    // Asks at once rather than after the first interval.
    Refresh();
}

void TLabWindow::Refresh()
{
    if (source_)
        source_->Refresh();
}

LabTile* TLabWindow::Ensure(const TileReport& report)
{
    // operator[] adds an empty entry for a new key; its tile is made here. lastGood starts at the
    // first try, so a recorder that never answers shows that moment.
    Entry& entry = entries_[report.key];
    if (!entry.tile) {
        entry.tile = new LabTile(report.key, grid_);
        entry.lastGood = firstTry_;
        entry.tile->OnOpen = [this](const QUrl& url) {
            if (services_.openUrl)
                services_.openUrl(url);
            else
                QDesktopServices::openUrl(url);
        };
    }
    // A report without a page keeps the tile's earlier page.
    if (report.page.isValid())
        entry.tile->Page = report.page;
    return entry.tile;
}

void TLabWindow::Take(const TileReport& report)
{
    LabTile* tile = Ensure(report);
    // Ensure returns only the tile. std::map references stay valid, so looking the entry up again
    // is enough.
    Entry& entry = entries_[report.key];
    if (report.values) {
        entry.lastGood = services_.clock.Now();
        tile->ShowValues(*report.values);
    } else {
        // For example "09:14" with the source's problem, when the last good answer came at 09:14.
        tile->ShowSilence(HourMinute(entry.lastGood), report.problem);
    }
    ShowSource();
    Arrange();
}

void TLabWindow::ShowSource()
{
    QStringList lines{source_ ? source_->Description() : QString()};
    if (source_ && !source_->Problem().isEmpty())
        lines << source_->Problem();
    // The hint shows only when there are no tiles and the source is not Prometheus, whose tiles
    // come from what it scrapes rather than from the list.
    if (entries_.empty() && !(source_ && dynamic_cast<PrometheusSource*>(source_.get())))
        lines << "No recorders yet: add their addresses with Recorders...";
    lines += settingProblems_;
    SourceLabel->setText(lines.join('\n'));
}

void TLabWindow::Arrange()
{
    std::vector<LabTile*> order;
    for (const auto& [key, entry] : entries_)
        order.push_back(entry.tile);
    // The map gives key order; the stable sort keeps it between tiles that TileComesBefore ranks
    // equal.
    std::stable_sort(order.begin(), order.end(), [](const LabTile* a, const LabTile* b) {
        return TileComesBefore({a->State(), a->Name(), a->Key()}, {b->State(), b->Name(), b->Key()});
    });
    const int width = TileArea->viewport()->width();
    // Tiles are 230 wide plus spacing: a width of 1000 gives (1000 - 8) / 238 = 4 columns, and any
    // width under 246 gives 1.
    const int columns = std::max(1, (width - kSpacing) / (230 + kSpacing));
    // Most reports change neither order nor width, so nothing is laid out again.
    if (order == order_ && columns == columns_)
        return;
    order_ = std::move(order);
    columns_ = columns;
    // All tiles leave the grid before any is placed again, so no tile is placed twice.
    for (LabTile* tile : order_)
        gridLayout_->removeWidget(tile);
    for (size_t i = 0; i < order_.size(); ++i) {
        gridLayout_->addWidget(order_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        order_[i]->show();
    }
}

bool TLabWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == TileArea->viewport() && e->type() == QEvent::Resize)
        Arrange();
    return QWidget::eventFilter(watched, e);
}

void TLabWindow::RecordersClick()
{
    std::unique_ptr<QSettings> store = services_.settings();
    LabSettings settings;
    ReadLabSettings(*store, settings);
    RecorderListDialog dialog(this);
    const std::optional<QStringList> chosen = dialog.Edit(settings.recorders);
    if (!chosen)
        return;
    WriteLabRecorders(*store, *chosen);
    store->sync();
    // sync() writes now, so a failed write shows in status(). On a throw the list is not reloaded.
    if (store->status() != QSettings::NoError)
        throw HarvixError(QString("The lab's recorders could not be saved in %1").arg(store->fileName()));
    // Only a real change is reported, with the old and new lists joined by commas.
    if (services_.settingChanged && *chosen != settings.recorders)
        services_.settingChanged({"lab/recorders", settings.recorders.join(", "), chosen->join(", ")});
    // The store is released before Load opens its own.
    store.reset();
    Load();
}
