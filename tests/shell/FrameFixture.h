#pragma once
// The main frame as the program builds it, with a fake clock, fake ports and
// scripted dialogs. Unless a test scripts the splash itself, the user clicks
// "Run Software" at once. The frame and every window it made go at the end,
// and the globals that point at them are cleared.
#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "HistoryUnit.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgb(" << c.red() << "," << c.green() << "," << c.blue() << ")";
}
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

class FrameFixture : public ::testing::Test {
protected:
    FrameFixture() { SetApplicationTitle("Harvix - Incubator Log"); }
    ~FrameFixture() override
    {
        frame.reset();
        Form4 = nullptr;
        SetApplicationTitle(QString());
    }

    static void ClickRunSoftware(QWidget* window)
    {
        auto* splash = qobject_cast<TForm3*>(window);
        ASSERT_NE(splash, nullptr);
        splash->show();
        QTest::mouseClick(splash->Label1, Qt::LeftButton);
    }

    TForm4& Start()
    {
        if (!dialogs.OnShowModal)
            dialogs.OnShowModal = ClickRunSoftware;
        frame = std::make_unique<TForm4>(FrameServices{clock, FakePortFactory(line), journal, {}, false, {}});
        frame->show();
        return *frame;
    }

    // Lets the frame's timer make the interface window, as a quarter of a
    // second of the event loop does.
    TForm1& WaitForInterfaceWindow()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return frame->InterfaceWindow() != nullptr; }, 5000));
        return *frame->InterfaceWindow();
    }

    int ChildrenOf(const char* className) const
    {
        int n = 0;
        for (QMdiSubWindow* w : frame->ClientArea->subWindowList())
            if (w->widget() && w->widget()->inherits(className))
                ++n;
        return n;
    }

    QWidget* FrontWindow() const
    {
        QMdiSubWindow* active = frame->ClientArea->activeSubWindow();
        return active ? active->widget() : nullptr;
    }

    ScriptedDialogs dialogs;
    FakeClock clock;
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    EventJournal* journal = nullptr;  // where the frame's windows journal
    std::unique_ptr<TForm4> frame;
};
