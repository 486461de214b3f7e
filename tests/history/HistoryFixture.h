#pragma once
// The history window in a frame-sized MDI area, with a fake clock, scripted
// dialogs and a launcher that records what it was asked to open.
#include "Application.h"
#include "FakeClock.h"
#include "HistoryUnit.h"
#include "ScriptedDialogs.h"

#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class RecordingLauncher final : public SpreadsheetLauncher {
public:
    std::vector<QString> Opened;
    bool Starts = true;
    bool Open(const QString& filePath) override
    {
        Opened.push_back(filePath);
        return Starts;
    }
};

struct HistoryFixture {
    FakeClock Clock{EncodeDateTime(2025, 6, 1, 14, 23, 5)};
    ScriptedDialogs Dialogs;
    QTemporaryDir Dir;
    std::unique_ptr<QMdiArea> Area;
    THistoryWindow* Window = nullptr;
    RecordingLauncher* Launcher = nullptr;

    HistoryFixture()
    {
        Area = std::make_unique<QMdiArea>();
        Area->resize(1044, 762);
        Area->show();
        Window = new THistoryWindow(Area.get(), Clock);
        auto launcher = std::make_unique<RecordingLauncher>();
        Launcher = launcher.get();
        Window->SetSpreadsheetLauncher(std::move(launcher));
    }
    ~HistoryFixture()
    {
        Area.reset();  // takes the window with it
    }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // "Open Previous Log File" with `path` chosen in the dialog; the frame's
    // menu runs the handler as the event loop runs handlers.
    void Open(const QString& path)
    {
        Dialogs.Files.push_back(path);
        RunHandler([this] { Window->OpenPreviousLogFile1Click(); });
        FlushErrorReports();
    }

    // "Open Previous Log File" with the dialog cancelled.
    void OpenCancelled()
    {
        RunHandler([this] { Window->OpenPreviousLogFile1Click(); });
        FlushErrorReports();
    }

    // A click on entry `index` of the time list.
    void Pick(int index)
    {
        TListBox* list = Window->ListBox1;
        QListWidgetItem* item = list->item(index);
        ASSERT_NE(item, nullptr);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }

    void ClickExport()
    {
        QTest::mouseClick(Window->BitBtn1, Qt::LeftButton);
        FlushErrorReports();
    }

    QStringList ListEntries() const
    {
        QStringList out;
        for (int i = 0; i < Window->ListBox1->count(); ++i)
            out << Window->ListBox1->Item(i);
        return out;
    }

    // Whether any data cell (columns 1.., rows 1..) holds text.
    bool TableHasData() const
    {
        const TStringGrid* g = Window->StringGrid2;
        for (int c = 1; c < g->ColCount(); ++c)
            for (int r = 1; r < g->RowCount(); ++r)
                if (!g->Cells(c, r).isEmpty())
                    return true;
        return false;
    }
};
