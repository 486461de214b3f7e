#pragma once
// File > View Lab: one tile per incubator of the lab, from each recorder's
// /status.json or from a Prometheus server that scrapes them, refreshed every
// ten seconds. Tiles in alarm come first.
#include "ChangeText.h"
#include "Clock.h"
#include "LabSettings.h"
#include "LabSource.h"
#include "LabTile.h"
#include "MdiChild.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QGridLayout;
class QMdiArea;

struct LabServices {
    const Clock& clock;
    // The user's settings (harvix.ini), opened afresh at each use.
    std::function<std::unique_ptr<QSettings>()> settings;
    // Opens a recorder's page; the desktop's browser when empty.
    std::function<void(const QUrl&)> openUrl;
    int refreshMs = 10000;
    // A recorder whose whole answer has not come within this is given up on
    // until the next refresh, however its bytes trickle in.
    int timeoutMs = 4000;
    // Told of the recorders' list when "Recorders..." changed and kept it,
    // for the journal's trail of changes.
    std::function<void(const SettingChange&)> settingChanged;
};

class TLabWindow : public QWidget {
    Q_OBJECT
public:
    TLabWindow(QMdiArea* frame, LabServices services);
    ~TLabWindow() override;

    QLabel* SourceLabel;
    QPushButton* RecordersButton;
    QScrollArea* TileArea;
    QTimer* RefreshTimer;

    // Asks every recorder (or Prometheus) now.
    void Refresh();
    // "Recorders...": the list of addresses edited and kept in harvix.ini.
    void RecordersClick();
    // The tiles in the order shown.
    const std::vector<LabTile*>& Tiles() const { return order_; }

    FixedMdiChild* SubWindow() const { return subWindow_; }

protected:
    // The grid's columns follow the width the tiles are given.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Entry {
        LabTile* tile = nullptr;
        TDateTime lastGood = 0;  // or the first try, before any good answer
    };

    // Reads [lab] and starts asking the recorders (or Prometheus) it names.
    void Load();
    void Take(const TileReport& report);
    LabTile* Ensure(const TileReport& report);
    void Arrange();
    void ShowSource();

    LabServices services_;
    QMdiArea* frame_;
    FixedMdiChild* subWindow_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    std::unique_ptr<LabSource> source_;
    std::map<QString, Entry> entries_;
    std::vector<LabTile*> order_;
    int columns_ = 0;
    QStringList settingProblems_;
    TDateTime firstTry_ = 0;
};
