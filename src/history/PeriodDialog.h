#pragma once
// The period of a CSV export: from and to, as local dates and times,
// offered as the whole log to begin with.
#include <QDateTimeEdit>
#include <QDialog>
#include <QPushButton>

#include <optional>
#include <utility>

class PeriodDialog : public QDialog {
    Q_OBJECT
public:
    explicit PeriodDialog(QWidget* parent = nullptr);

    // Shows the dialog modally from `from` to `to`; the period chosen, or
    // nothing when it was cancelled.
    std::optional<std::pair<QDateTime, QDateTime>> Choose(const QDateTime& from, const QDateTime& to);

    QDateTimeEdit* From;
    QDateTimeEdit* To;
    QPushButton* Ok;
    QPushButton* Cancel;

private:
    bool accepted_ = false;
};
