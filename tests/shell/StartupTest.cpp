// Start-up: the splash comes first and waits for "Run Software", then the
// frame's one-shot timer makes the interface window inside the frame.
#include "FrameFixture.h"

#include <QScreen>

namespace {

// Polishing first applies the widget's style, so the palette read here holds the colour the label
// actually shows rather than a default.
QColor TextColour(QLabel* label)
{
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

using StartupTest = FrameFixture;

TEST_F(StartupTest, SplashFollowsTheMouseAndClosesOnAMouseUpOverRunSoftware)
{
    struct Step {
        const char* Action;
        QColor Colour;
        bool StillShown;
    };
    std::vector<Step> seen;
    // Starts true, so the check at the end also fails if the callback never runs and never records
    // the timer state.
    bool timerRanDuringSplash = true;
    // Every step below runs inside this callback while the splash is the modal window, so each
    // entry in seen is recorded before Start returns and the table is compared.
    dialogs.OnShowModal = [&](QWidget* window) {
        auto* splash = qobject_cast<TForm3*>(window);
        ASSERT_NE(splash, nullptr);
        // Read the moment the splash appears, to show that the frame's timer has not started yet.
        timerRanDuringSplash = Form4->Timer1->isActive();
        splash->show();
        QLabel* label = splash->Label1;
        QLabel* picture = splash->Image1;
        const auto note = [&](const char* action) {
            seen.push_back({action, TextColour(label), splash->isVisible()});
        };
        note("shown");
        QTest::keyClick(splash, Qt::Key_Escape);
        note("Escape");
        QTest::mouseMove(label, label->rect().center());
        note("over the label");
        QTest::mouseMove(picture, QPoint(100, 300));
        note("over the picture");
        QTest::mouseMove(label, QPoint(5, 5));
        note("back over the label");
        // A left click on the picture leaves the splash open, and the label stays yellow from the
        // previous move: only a release over the label closes it.
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(100, 300));
        note("click on the picture");
        QTest::mouseClick(label, Qt::RightButton, {}, label->rect().center());
        note("right click on the label");
    };
    Start();

    const QColor white(Qt::white), yellow(Qt::yellow);
    // The colour follows the pointer: yellow while it is over the label and white elsewhere, so
    // the rows alternate with the moves.
    const std::vector<Step> expected = {
        {"shown", white, true},
        {"Escape", white, true},  // only "Run Software" dismisses it
        {"over the label", yellow, true},
        {"over the picture", white, true},
        {"back over the label", yellow, true},
        {"click on the picture", yellow, true},
        {"right click on the label", yellow, false},  // any button closes it
    };
    // ASSERT on the count, so the indexed loop below never reads past the end of either vector.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].Action);
        EXPECT_EQ(seen[i].Colour, expected[i].Colour);
        EXPECT_EQ(seen[i].StillShown, expected[i].StillShown);
    }
    EXPECT_EQ(dialogs.ModalShows, 1);
    EXPECT_FALSE(timerRanDuringSplash);
    // Only once the splash is gone does the frame's timer start.
    EXPECT_TRUE(frame->Timer1->isActive());
    EXPECT_EQ(frame->Timer1->interval(), 250);
    // The global Form4 must point at the fixture's frame, not at some second frame.
    EXPECT_EQ(Form4, frame.get());
}

TEST_F(StartupTest, SplashHasItsPictureAndRunSoftwareLabel)
{
    dialogs.OnShowModal = [](QWidget* window) {
        auto* splash = qobject_cast<TForm3*>(window);
        ASSERT_NE(splash, nullptr);
        splash->show();
        EXPECT_EQ(splash->windowTitle(), "Form3");
        EXPECT_TRUE(splash->isModal());
        EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(splash->size(), QSize(600, 440));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred on the primary screen within 2 pixels, measured as a Manhattan distance, which
        // leaves room for rounding when the sizes differ by an odd number.
        EXPECT_LE((splash->geometry().center() - screen.center()).manhattanLength(), 2);
        EXPECT_EQ(splash->Image1->geometry(), QRect(0, 0, 600, 440));
        EXPECT_EQ(splash->Image1->pixmap().size(), QSize(600, 440));
        EXPECT_EQ(splash->Label1->geometry(), QRect(456, 24, 113, 57));
        EXPECT_EQ(splash->Label1->text(), "Run Software");
        EXPECT_EQ(splash->Label1->alignment(), Qt::AlignCenter);
        EXPECT_EQ(splash->Label1->font().family(), "Tahoma");
        EXPECT_EQ(splash->Label1->font().pixelSize(), 13);
        EXPECT_TRUE(splash->Label1->font().bold());
        EXPECT_EQ(TextColour(splash->Label1), QColor(Qt::white));
        // The label lies on the picture.
        EXPECT_EQ(splash->childAt(splash->Label1->geometry().center()), splash->Label1);
        // This is the only step in the callback that dismisses the splash; the previous test shows
        // that Escape does not.
        ClickRunSoftware(splash);
    };
    Start();
    EXPECT_EQ(dialogs.ModalShows, 1);
}

TEST_F(StartupTest, FrameHasItsCaptionAndDesignedClientArea)
{
    TForm4& f = Start();
    EXPECT_EQ(f.windowTitle(), "Harvix Incubator Logging Software");
    EXPECT_EQ(f.font().pixelSize(), 11);
    EXPECT_FALSE(f.font().bold());
    EXPECT_EQ(f.centralWidget(), f.ClientArea);
    // Processing events lets the layout give ClientArea its size before it is compared with 680 by
    // 422.
    QApplication::processEvents();
    EXPECT_EQ(f.ClientArea->size(), QSize(680, 422));
    EXPECT_TRUE(f.ClientArea->subWindowList().isEmpty());
}

TEST_F(StartupTest, TimerMakesTheInterfaceWindowOnceInsideTheFrame)
{
    TForm4& f = Start();
    QApplication::processEvents();
    // processEvents only handles what is already pending, well inside the 250 ms interval, so no
    // tick should have made the window yet.
    EXPECT_EQ(frame->InterfaceWindow(), nullptr) << "made before the timer ticked";

    TForm1& w = WaitForInterfaceWindow();
    EXPECT_FALSE(f.Timer1->isActive()) << "the timer fires once";
    ASSERT_NE(w.SubWindow(), nullptr);
    EXPECT_EQ(w.SubWindow()->mdiArea(), f.ClientArea);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(FrontWindow(), &w);
    const QSize client = f.ClientArea->viewport()->size();
    // The sub-window is inset by 10 on the left and right and by 20 at the bottom. With a 680 by
    // 400 viewport, for example, it would be QRect(10, 0, 660, 380).
    EXPECT_EQ(w.SubWindow()->geometry(), QRect(10, 0, client.width() - 20, client.height() - 20));

    // Another tick finds the window there and makes no second one.
    f.Timer1Timer();
    // A direct call to the slot acts as another tick; qWait(300) then lets anything it queued run
    // before the count is checked.
    QTest::qWait(300);
    EXPECT_EQ(frame->InterfaceWindow(), &w);
    EXPECT_EQ(ChildrenOf("TForm1"), 1);
    EXPECT_EQ(f.ClientArea->subWindowList().size(), 1);
}

// A window manager that is slow to show the frame maximized: the tick comes
// while the frame still has its designed size.
TEST_F(StartupTest, InterfaceWindowWaitsForTheFrameToBeOnScreen)
{
    TForm4& f = Start();
    // The precondition for this test: the frame is not yet exposed when the tick comes.
    ASSERT_FALSE(f.windowHandle()->isExposed());
    f.Timer1Timer();
    EXPECT_EQ(frame->InterfaceWindow(), nullptr);
    // The tick put off its work and left the timer running so that it tries again.
    EXPECT_TRUE(f.Timer1->isActive());

    // The window system shows the frame, at the size it gives it.
    f.resize(1000, 700);
    TForm1& w = WaitForInterfaceWindow();
    const QSize client = f.ClientArea->viewport()->size();
    // A width over 900 shows that the window took its size from the frame's later viewport, not
    // from the designed 680.
    EXPECT_GT(client.width(), 900);
    EXPECT_EQ(w.SubWindow()->geometry(), QRect(10, 0, client.width() - 20, client.height() - 20));
    EXPECT_FALSE(f.Timer1->isActive());
}

}  // namespace
