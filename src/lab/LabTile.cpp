/*
 * Builds a fixed-size tile of four labels above a sparkline and redraws it for each report.
 * ShowValues fills every label from fresh values, and ShowSilence blanks the temperature and says
 * since when no answer came. ShowWaiting is the look a tile starts with. Paint keeps the tile's
 * state and sets the palette's window and text colours from it.
 */
#include "LabTile.h"

#include "Controls.h"
#include "Formats.h"
#include "Sparkline.h"
#include "TileRules.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QLabel* TileLabel(QWidget* parent, int pixels, bool bold)
{
    auto* label = new QLabel(parent);
    // Names and reasons come from the network: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(PixelFont("Tahoma", pixels, bold));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A missing reading shows as "--.-- °C" rather than as an empty label.
QString Degrees(const std::optional<double>& t) { return t ? FormatFloat00(*t) + " °C" : QString("--.-- °C"); }

}  // namespace

LabTile::LabTile(QString key, QWidget* parent) : QFrame(parent), key_(std::move(key)), name_(key_)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setFixedSize(230, 170);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    NameLabel = TileLabel(this, 14, true);
    // Until the first values come, the name is the key.
    NameLabel->setText(name_);
    TemperatureLabel = TileLabel(this, 34, true);
    SetpointLabel = TileLabel(this, 12, false);
    StateLabel = TileLabel(this, 12, true);
    Minutes = new Sparkline(this);
    column->addWidget(NameLabel);
    column->addWidget(TemperatureLabel);
    column->addWidget(SetpointLabel);
    column->addWidget(StateLabel);
    column->addWidget(Minutes, 1);
    ShowWaiting();
}

QColor LabTile::Face() const { return palette().color(QPalette::Window); }

void LabTile::Paint(TileState state)
{
    // The state is kept for State(). The colours are set on a copy of the palette, which then
    // replaces the tile's palette whole.
    state_ = state;
    QPalette p = palette();
    p.setColor(QPalette::Window, TileColour(state));
    p.setColor(QPalette::WindowText, TileTextColour(state));
    setPalette(p);
}

void LabTile::ShowValues(const TileValues& values)
{
    // From here on, the source's name replaces the key.
    name_ = values.name;
    NameLabel->setText(name_);
    TemperatureLabel->setText(Degrees(values.temperature));
    SetpointLabel->setText(values.setpoint ? "setpoint " + Degrees(values.setpoint) : QString("no setpoint"));
    StateLabel->setText(TileStateText(values.state));
    // A tooltip left by a silence is cleared once values come again.
    setToolTip(QString());
    Paint(values.state);
    Minutes->SetMinutes(values.minutes, TileTextColour(values.state));
}

void LabTile::ShowSilence(const QString& since, const QString& reason)
{
    // The last temperature is not shown: an old figure in large type reads
    // as the present.
    TemperatureLabel->setText(Degrees(std::nullopt));
    // The name and the setpoint stay as the last values left them.
    StateLabel->setText("no answer since " + since);
    // The reason comes from the network, so it is escaped before the tooltip reads it as rich
    // text.
    setToolTip("<p>" + reason.toHtmlEscaped() + "</p>");
    Paint(TileState::NoAnswer);
    Minutes->SetMinutes({}, TileTextColour(TileState::NoAnswer));
}

void LabTile::ShowWaiting()
{
    TemperatureLabel->setText(Degrees(std::nullopt));
    SetpointLabel->setText(QString());
    StateLabel->setText("waiting for an answer");
    // The sparkline is left as it was.
    Paint(TileState::NoAnswer);
}

void LabTile::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Only a left double-click opens the page, and only when a handler is set and the page is a
    // valid URL.
    if (e->button() == Qt::LeftButton && OnOpen && Page.isValid())
        OnOpen(Page);
}
