#pragma once
// One incubator in the lab window: its name, the temperature in large
// figures, the setpoint, its state on the tile's colour, and a sparkline of
// the last two hours. A double-click asks for the recorder's own page.
#include "TileValues.h"

#include <QFrame>
#include <QLabel>
#include <QUrl>

#include <functional>

class Sparkline;

class LabTile : public QFrame {
    Q_OBJECT
public:
    explicit LabTile(QString key, QWidget* parent = nullptr);

    // Fresh values from the source.
    void ShowValues(const TileValues& values);
    // No answer; `since` is the time of the last good one, `reason` why not.
    void ShowSilence(const QString& since, const QString& reason);
    // Before the first answer came or failed.
    void ShowWaiting();

    const QString& Key() const { return key_; }
    QString Name() const { return name_; }
    TileState State() const { return state_; }
    QColor Face() const;
    QUrl Page;

    QLabel* NameLabel;
    QLabel* TemperatureLabel;
    QLabel* SetpointLabel;
    QLabel* StateLabel;
    Sparkline* Minutes;

    std::function<void(const QUrl&)> OnOpen;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void Paint(TileState state);

    QString key_, name_;
    TileState state_ = TileState::NoAnswer;
};
