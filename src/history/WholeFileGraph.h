#pragma once
// The graph of a whole log file: every logged minute from the first to the
// last, gathered into as many slices as the graph is wide, with dates on the
// time axis when the log spans days. Failed samples are gaps.
#include "MinuteBuckets.h"

#include <QTimeZone>
#include <QWidget>

#include <optional>

class WholeFileGraph : public QWidget {
    Q_OBJECT
public:
    explicit WholeFileGraph(QWidget* parent = nullptr);

    // Reads `logPath` (written in `zone`); false when it holds no logged
    // minute. Raises EInOutError when it cannot be read.
    bool Load(const QString& logPath, const QTimeZone& zone);
    const std::optional<MinuteBuckets>& Buckets() const { return buckets_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<MinuteBuckets> buckets_;
    QTimeZone zone_;
};
