#pragma once
// The last two hours of one incubator in a tile: a line through the minutes
// that read, broken where a minute failed.
#include <QWidget>

#include <optional>
#include <vector>

class Sparkline : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(QWidget* parent = nullptr);
    void SetMinutes(std::vector<std::optional<double>> minutes, QColor ink);
    const std::vector<std::optional<double>>& Minutes() const { return minutes_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<std::optional<double>> minutes_;
    QColor ink_;
};

// The polylines a sparkline of `minutes` draws in `area`, one per run of
// minutes that read; the slots are those of the full two hours, so that a
// short history stands at the right, by the present.
std::vector<std::vector<QPointF>> SparklineRuns(const std::vector<std::optional<double>>& minutes, const QRectF& area);
