// The lab window over recorders served from inside the test on the loopback:
// the tiles' texts, colours and order, a recorder that is stopped or that
// never answers, the page a double-click opens, and the list of recorders
// edited and kept in harvix.ini.
#include "CannedRecorder.h"
#include "FakeClock.h"
#include "LabWindow.h"
#include "RecorderListDialog.h"
#include "ScriptedDialogs.h"
#include "Sparkline.h"
#include "StatusJsonReader.h"
#include "TileRules.h"

#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Each test gets its own temporary directory holding harvix.ini, a fake clock that starts at 09:00
// and moves only when a test advances it, and an MDI area the window opens in.
class LabWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends the test before its body runs, so no test writes harvix.ini
        // into a directory that could not be made.
        ASSERT_TRUE(dir.isValid());
        area.resize(1044, 762);
        // Shown, so the tiles are laid out with real sizes and the double-click aimed at a tile's
        // centre lands on that tile.
        area.show();
    }

    // Configure writes this file and the window's settings factory reads it, so the test and the
    // window see the same list of recorders.
    QString Ini() const { return dir.filePath("harvix.ini"); }

    // Every test here calls this before Open, so the window finds the list when it is built. The
    // addresses are kept as one comma-joined text: two addresses A and B are stored as "A,B".
    void Configure(const QStringList& recorders)
    {
        QSettings store(Ini(), QSettings::IniFormat);
        // The QSettings is destroyed when this function returns, which writes the value to the
        // file before the window reads it.
        store.setValue("lab/recorders", recorders.join(","));
    }

    // The default time-out of 1500 ms is what the hanging recorder's tool-tip reports as "no
    // answer within 1.5 s". The third service puts every URL the window asks to open into
    // `opened`, where the double-click check finds it.
    TLabWindow& Open(int timeoutMs = 1500)
    {
        LabServices services{clock, [this] { return std::make_unique<QSettings>(Ini(), QSettings::IniFormat); },
                             [this](const QUrl& url) { opened << url; }};
        // The test refreshes by hand: the ten-second timer stays out of it.
        services.refreshMs = 3600 * 1000;
        services.timeoutMs = timeoutMs;
        // TileOf and Order reach the window's tiles through this pointer.
        window = new TLabWindow(&area, services);
        return *window;
    }

    // Returns null when no tile has `key`, which Answered counts as not yet answered.
    LabTile* TileOf(const QString& key) const
    {
        for (LabTile* t : window->Tiles())
            if (t->Key() == key)
                return t;
        return nullptr;
    }

    // The tiles' keys, which are their addresses, in the order the window shows them; the
    // alarm-first and by-name checks compare against this.
    QStringList Order() const
    {
        QStringList keys;
        for (LabTile* t : window->Tiles())
            keys << t->Key();
        return keys;
    }

    QTemporaryDir dir;
    // Every time a tile shows is read from this clock. "No answer since 09:00" is its start, and
    // 09:05 is what it reads after AdvanceSeconds(300).
    FakeClock clock{EncodeDateTime(2026, 12, 16, 9, 0, 0)};
    QMdiArea area;
    TLabWindow* window = nullptr;
    // Filled by Open's URL service and checked after the double-click.
    QList<QUrl> opened;
};

// A tile has answered once its state text is anything but "waiting for an answer", a failure
// included. A missing tile has not answered.
bool Answered(const LabTile* t) { return t && t->StateLabel->text() != "waiting for an answer"; }

}  // namespace

TEST_F(LabWindowTest, TilesShowEachRecorderAlarmFirstAndASilentOneGrey)
{
    // `hanging` is built with true and is the recorder expected to take the connection yet never
    // answer; the other two answer with what Serve gives them.
    CannedRecorder normal, alarm, hanging(true);
    normal.Serve("/status.json", StatusDocument("incubator-a", "normal", 37.12, 37.0));
    alarm.Serve("/status.json", StatusDocument("incubator-b", "alarm", 34.10, 37.0));
    // An address whose connection is refused, as the tool-tip check below expects.
    const QString stopped = StoppedAddress();
    // The addresses are listed in an order other than the expected display order, so the order
    // check tests the window's own sorting.
    Configure({normal.Address(), stopped, alarm.Address(), hanging.Address()});
    TLabWindow& w = Open();

    // The answering recorders and the refused connection are shown at once,
    // the one that never answers holding none of them up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Answered(TileOf(normal.Address())) && Answered(TileOf(alarm.Address())) && Answered(TileOf(stopped)); },
        1000));
    // Exactly one connection: the window asked the silent recorder once and is still waiting for
    // it.
    EXPECT_EQ(hanging.Connections(), 1);
    EXPECT_EQ(TileOf(hanging.Address())->StateLabel->text(), "waiting for an answer");

    const LabTile* a = TileOf(normal.Address());
    EXPECT_EQ(a->NameLabel->text(), "incubator-a");
    EXPECT_EQ(a->TemperatureLabel->text(), "37.12 °C");
    EXPECT_EQ(a->SetpointLabel->text(), "setpoint 37.00 °C");
    EXPECT_EQ(a->StateLabel->text(), "normal");
    EXPECT_EQ(a->Face(), TileColour(TileState::Normal));
    // The sparkline holds 120 one-minute slots, and the test expects slot 36 of the canned
    // document to hold no value.
    EXPECT_EQ(a->Minutes->Minutes().size(), 120u);
    EXPECT_FALSE(a->Minutes->Minutes()[36]);

    const LabTile* b = TileOf(alarm.Address());
    EXPECT_EQ(b->NameLabel->text(), "incubator-b");
    EXPECT_EQ(b->TemperatureLabel->text(), "34.10 °C");
    EXPECT_EQ(b->StateLabel->text(), "ALARM");
    EXPECT_EQ(b->Face(), TileColour(TileState::Alarm));

    const LabTile* s = TileOf(stopped);
    EXPECT_EQ(s->NameLabel->text(), stopped);
    // With no reading the temperature shows dashes, and the name label falls back to the address.
    EXPECT_EQ(s->TemperatureLabel->text(), "--.-- °C");
    EXPECT_EQ(s->StateLabel->text(), "no answer since 09:00");
    EXPECT_EQ(s->Face(), TileColour(TileState::NoAnswer));
    EXPECT_TRUE(s->toolTip().contains("refused")) << s->toolTip().toStdString();

    // In alarm first, then by name: the unnamed ones by their addresses.
    QStringList rest{stopped, hanging.Address()};
    // The unnamed tiles show their address as their name, so they sort among themselves by
    // address; the expected order puts them before "incubator-a".
    rest.sort();
    EXPECT_EQ(Order(), QStringList({alarm.Address()}) + rest + QStringList{normal.Address()});

    // The silent one is given up on after its time-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Answered(TileOf(hanging.Address())); }, 5000));
    // The wait ends at Open's 1500 ms time-out; the 5000 ms only bounds the test. The clock has
    // not moved, so the time shown is still 09:00.
    EXPECT_EQ(TileOf(hanging.Address())->StateLabel->text(), "no answer since 09:00");
    EXPECT_TRUE(TileOf(hanging.Address())->toolTip().contains("no answer within 1.5 s"))
        << TileOf(hanging.Address())->toolTip().toStdString();

    // Five minutes on, the normal recorder answers once more and then
    // stops: its tile says since when it has been silent. The alarm clears.
    clock.AdvanceSeconds(300);
    // The alarm recorder now serves a normal document, so after the refresh its tile must leave
    // the front.
    alarm.Serve("/status.json", StatusDocument("incubator-b", "normal", 36.9, 37.0));
    w.Refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TileOf(alarm.Address())->State() == TileState::Normal; }, 2000));
    // Waiting for the second connection makes sure the normal recorder was asked in this refresh,
    // at 09:05, before it is stopped. The 50 ms wait gives its answer time to be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return normal.Connections() == 2; }, 2000));
    QTest::qWait(50);
    normal.Stop();
    clock.AdvanceSeconds(120);
    w.Refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TileOf(normal.Address())->State() == TileState::NoAnswer; }, 2000));
    // The time shown is that of the last answer, 09:05, not the 09:07 of the refresh that failed,
    // and the name from that answer is kept.
    EXPECT_EQ(TileOf(normal.Address())->StateLabel->text(), "no answer since 09:05");
    EXPECT_EQ(TileOf(normal.Address())->NameLabel->text(), "incubator-a");
    // With no alarm left, all tiles sort by name: the two unnamed addresses, then incubator-a
    // (grey), then incubator-b.
    EXPECT_EQ(Order(), rest + QStringList({normal.Address(), alarm.Address()}));

    // A double-click opens the recorder's own page.
    LabTile* tile = TileOf(alarm.Address());
    QTest::mouseDClick(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_EQ(opened, QList<QUrl>{QUrl("http://" + alarm.Address() + "/")});
}

TEST_F(LabWindowTest, AnAnswerThatIsNoStatusIsSaidOnAGreyTile)
{
    CannedRecorder html, huge, notFound;
    html.Serve("/status.json", "<html>It works!</html>", "text/html");
    // One byte over kMaxStatusBytes, which the expected reason names as 256 KiB.
    huge.Serve("/status.json", QByteArray(kMaxStatusBytes + 1, ' '));
    // Only /other is served, so the request for /status.json gets the 404 that the reason names.
    notFound.Serve("/other", "{}");
    Configure({html.Address(), huge.Address(), notFound.Address()});
    Open();
    const std::pair<QString, const char*> expected[] = {
        {html.Address(), "not JSON"}, {huge.Address(), "larger than 256 KiB"}, {notFound.Address(), "HTTP status 404"}};
    for (const auto& [address, reason] : expected) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Answered(TileOf(address)); }, 3000)) << reason;
        // A wrong answer is shown like a failed one: grey wording with the clock's time, and the
        // reason only in the tool-tip.
        EXPECT_EQ(TileOf(address)->StateLabel->text(), "no answer since 09:00") << reason;
        EXPECT_TRUE(TileOf(address)->toolTip().contains(reason)) << TileOf(address)->toolTip().toStdString();
    }
}

TEST_F(LabWindowTest, ThirtyRecordersHalfOfThemSilentFillTheAnsweringTilesAtOnce)
{
    std::vector<std::unique_ptr<CannedRecorder>> recorders;
    QStringList addresses;
    for (int i = 0; i < 30; ++i) {
        // Odd-numbered recorders are built silent, so only even ones answer. The ones in alarm (i
        // % 10 == 0, so 0, 10 and 20) are all even. Temperatures differ per recorder: for example,
        // i = 12 serves 37.12.
        recorders.push_back(std::make_unique<CannedRecorder>(i % 2 == 1));
        recorders.back()->Serve("/status.json", StatusDocument(QString("incubator-%1").arg(i, 2, 10, QChar('0')),
                                                               i % 10 == 0 ? "alarm" : "normal", 37.0 + i / 100.0, 37.0));
        addresses << recorders.back()->Address();
    }
    Configure(addresses);
    // A 3000 ms time-out outlasts the 2000 ms wait below, so the silent tiles are still waiting
    // when they are checked.
    TLabWindow& w = Open(3000);
    ASSERT_EQ(w.Tiles().size(), 30u);
    // All fifteen answering tiles must fill within 2 s, although the other fifteen hang.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int i = 0; i < 30; i += 2)
                if (!Answered(TileOf(addresses[i])))
                    return false;
            return true;
        },
        2000));
    for (int i = 1; i < 30; i += 2)
        EXPECT_EQ(TileOf(addresses[i])->StateLabel->text(), "waiting for an answer") << i;
    // The three in alarm lead, by name.
    EXPECT_EQ(Order().mid(0, 3), (QStringList{addresses[0], addresses[10], addresses[20]}));
    // A refresh while the silent ones are still under way asks them no twice.
    w.Refresh();
    // The 100 ms lets any second request reach a recorder before the connection counts are read.
    QTest::qWait(100);
    for (int i = 1; i < 30; i += 2)
        EXPECT_EQ(recorders[i]->Connections(), 1) << i;

}

// Not a check: the picture of README.md, taken with
// HARVIX_LAB_SCREENSHOT=docs/lab.png lab_window_tests --gtest_filter=*Picture*
TEST_F(LabWindowTest, PictureOfALabForTheReadme)
{
    // Empty when the variable is not set, and then the test is skipped.
    const QString path = qEnvironmentVariable("HARVIX_LAB_SCREENSHOT");
    if (path.isEmpty())
        GTEST_SKIP() << "HARVIX_LAB_SCREENSHOT names no file";
    // One recorder for each state a recorder reports; a refused address is added after them for
    // the grey tile.
    const std::pair<const char*, const char*> lab[] = {
        {"incubator-1", "normal"}, {"incubator-2", "normal"},      {"incubator-3", "alarm"},
        {"incubator-4", "acknowledged"}, {"incubator-5", "port-failed"}, {"incubator-6", "no-reading"}};
    std::vector<std::unique_ptr<CannedRecorder>> recorders;
    QStringList addresses;
    for (const auto& [name, state] : lab) {
        recorders.push_back(std::make_unique<CannedRecorder>());
        // Only the tile in alarm gets a low temperature, 34.1. The others rise by 0.05 per tile,
        // so index 2 would serve 37.10. The last argument falls by 15 per tile, from 120 for the
        // first to 45 for the sixth.
        const bool low = QByteArray(state) == "alarm";
        recorders.back()->Serve("/status.json", StatusDocument(name, state, low ? 34.1 : 37.0 + addresses.size() / 20.0,
                                                               37.0, 120 - 15 * static_cast<int>(addresses.size())));
        addresses << recorders.back()->Address();
    }
    addresses << StoppedAddress();
    Configure(addresses);
    TLabWindow& w = Open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(w.Tiles().begin(), w.Tiles().end(), [](LabTile* t) { return Answered(t); }); },
        3000));
    // The subwindow is given a fixed size before the grab, and the short wait lets the new layout
    // paint.
    w.SubWindow()->resize(1000, 420);
    QTest::qWait(50);
    // The picture's format follows the suffix of the path given.
    ASSERT_TRUE(w.grab().save(path));
}

TEST_F(LabWindowTest, RecordersAreAddedAndRemovedInTheDialogAndKept)
{
    CannedRecorder first, second;
    first.Serve("/status.json", StatusDocument("incubator-1", "normal", 37.0, 37.0));
    second.Serve("/status.json", StatusDocument("incubator-2", "port-failed", 21.0, 37.0));
    Configure({first.Address()});
    TLabWindow& w = Open();
    EXPECT_EQ(Order(), QStringList{first.Address()});

    // OnShowModal is handed the dialog the window shows and plays the user's part in it;
    // ModalShows counts how often a dialog was shown.
    ScriptedDialogs dialogs;
    QString refusal;
    dialogs.OnShowModal = [&](QWidget* shown) {
        auto* d = qobject_cast<RecorderListDialog*>(shown);
        // A failed ASSERT returns only from this lambda; the expectations after the click still
        // report.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Addresses(), QStringList{first.Address()});
        QTest::keyClicks(d->AddressEdit, "lab-pc:port");
        QTest::mouseClick(d->AddButton, Qt::LeftButton);
        // The text is read right after the refused add, before the field is cleared.
        refusal = d->ErrorLabel->text();
        d->AddressEdit->clear();
        QTest::keyClicks(d->AddressEdit, second.Address());
        // Return adds the typed address, as the saved list below shows.
        QTest::keyClick(d->AddressEdit, Qt::Key_Return);
        // Item 0 is the first recorder, so removing it leaves only the second.
        d->List->item(0)->setSelected(true);
        QTest::mouseClick(d->RemoveButton, Qt::LeftButton);
        // OK writes the list to harvix.ini and rebuilds the tiles, as the checks below find.
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    };
    QTest::mouseClick(w.RecordersButton, Qt::LeftButton);
    EXPECT_EQ(dialogs.ModalShows, 1);
    EXPECT_EQ(refusal, "'lab-pc:port' is not HOST:PORT: 'port' is not a port number");

    // Read through a new QSettings, so this is what was written to the file.
    EXPECT_EQ(QSettings(Ini(), QSettings::IniFormat).value("lab/recorders").toString(), second.Address());
    EXPECT_EQ(Order(), QStringList{second.Address()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Answered(TileOf(second.Address())); }, 2000));
    // A port-failed state has its own face and the text "port failed".
    EXPECT_EQ(TileOf(second.Address())->Face(), TileColour(TileState::PortFailed));
    EXPECT_EQ(TileOf(second.Address())->StateLabel->text(), "port failed");

    // Cancel keeps the list as it was.
    dialogs.OnShowModal = [&](QWidget* shown) {
        auto* d = qobject_cast<RecorderListDialog*>(shown);
        // Emptying the list and then cancelling must leave both the file and the tiles untouched.
        d->List->clear();
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    };
    QTest::mouseClick(w.RecordersButton, Qt::LeftButton);
    EXPECT_EQ(QSettings(Ini(), QSettings::IniFormat).value("lab/recorders").toString(), second.Address());
    EXPECT_EQ(Order(), QStringList{second.Address()});
}
