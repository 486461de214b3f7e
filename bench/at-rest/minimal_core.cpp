// The yardstick of the recorder: a Qt Core program with an event loop and
// timers that do nothing. One timer of a second by default; given intervals
// in milliseconds (bench_minimal_core 600 200), one timer of each, which is
// what waking up as often as the recorder costs.
#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList intervals = QCoreApplication::arguments().mid(1);
    if (intervals.isEmpty())
        intervals << "1000";
    std::vector<std::unique_ptr<QTimer>> timers;
    for (const QString& ms : intervals) {
        timers.push_back(std::make_unique<QTimer>());
        timers.back()->start(ms.toInt());
    }
    return app.exec();
}
