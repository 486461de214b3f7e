// The port picker: where its list comes from, what the user can do in it,
// and what "OK" and "Cancel" hand over.
#include "Application.h"
#include "Dialogs.h"
#include "Errors.h"
#include "PortListSources.h"
#include "ScriptedDialogs.h"
#include "Unit2.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// Readable failure messages for Qt values.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The system's list and the folder of the executable, as a test sets them.
class TestPortSources : public PortListSources {
public:
    // SystemPorts hands back this list unchanged; tests that leave it empty make the picker fall
    // back to the file, and any entry keeps the file unread.
    QStringList Ports;
    // The picker looks for "comports.txt" in this folder; the fixture points it at its temporary
    // directory.
    QString Folder;
    QStringList SystemPorts() const override { return Ports; }
    QString ExecutableFolder() const override { return Folder; }
};

// A port list file that exists but cannot be read.
class UnreadableFileSources final : public TestPortSources {
public:
    // Throws on every call, whatever the path, so each attempt to read the port file fails; the
    // test at the end of the picker tests expects the report "File access denied." for this.
    QStringList ReadLines(const QString&) const override { throw EInOutError(5); }
};

// Returns the entries in list order, so tests can compare order as well as content; an empty box
// gives an empty list.
QStringList Items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// QIODevice::WriteOnly truncates, so each call replaces what an earlier case left at the same
// path; a failed ASSERT here ends only this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The named ports must come first, in their given order, followed by the system's own ports, with
// no name listed twice.
TEST(SystemPortListTest, NamedPortsComeFirstThenTheSystemsOwnOnce)
{
    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system << info.portName();
    // Two names the system surely does not know, plus the system's first port when there is one,
    // to check it is not listed a second time.
    QStringList named = {"pts-incubator", "/tmp/sim"};
    if (!system.isEmpty()) {
        // Named and known to the system: listed once, among the named.
        named << system.first();
    }

    const QStringList listed = SystemPortListSources(named).SystemPorts();
    ASSERT_GE(listed.size(), 2);
    EXPECT_EQ(listed.mid(0, named.size()), named);
    // The shared name is counted once: with 3 named and 4 system ports, the list holds 3 + 4 - 1 =
    // 6 entries; with no system ports, it holds just the 2 named.
    EXPECT_EQ(listed.size(), named.size() + system.size() - (system.isEmpty() ? 0 : 1));
    for (const QString& name : system)
        EXPECT_EQ(listed.count(name), 1) << name.toStdString();
}

// Lines of "comports.txt" are taken as they stand but for their line end.
TEST(PortListFileTest, LinesAreTakenUnchanged)
{
    // A 5000-character name checks that long lines are neither cut nor split.
    const QString longName(5000, QChar('x'));
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QStringList Lines;
    };
    const std::vector<Case> cases = {
        {"plain", "COM1\nCOM2\n", {"COM1", "COM2"}},
        {"no final line end", "COM1\nCOM2", {"COM1", "COM2"}},
        {"blank before and after kept", " COM1\nCOM2 \n\tCOM3\n", {" COM1", "COM2 ", "\tCOM3"}},
        {"not upper-cased", "com3\nttyUSB0\n", {"com3", "ttyUSB0"}},
        {"empty lines give empty entries", "COM1\n\nCOM2\n\n", {"COM1", "", "COM2", ""}},
        {"a single empty line", "\n", {""}},
        {"CRLF", "COM1\r\nCOM2\r\n\r\n", {"COM1", "COM2", ""}},
        {"non-ASCII", "ttyÜSB0\n串口\n", {"ttyÜSB0", "串口"}},
        {"very long line", longName.toUtf8() + "\nCOM1\n", {longName, "COM1"}},
        {"empty file", "", {}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // TestPortSources does not override ReadLines, so this uses the base class's own file reading.
    const TestPortSources sources;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case reuses one path, and WriteFile truncates it before each write.
        const QString path = dir.filePath("comports.txt");
        WriteFile(path, c.Bytes);
        EXPECT_EQ(sources.ReadLines(path), c.Lines);
    }
}

TEST(PortListFileTest, MissingFileIsAnIoError)
{
    QTemporaryDir dir;
    try {
        // The result is discarded; only the thrown error counts, and reaching FAIL means nothing
        // was thrown.
        TestPortSources().ReadLines(dir.filePath("absent.txt"));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        // The test expects error code 2 for a file that does not exist.
        EXPECT_EQ(e.ErrorCode(), 2);
    }
}

class PickerTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a constructor.
    PickerTest()
    {
        EXPECT_TRUE(dir.isValid());
        sources.Folder = dir.path();
    }
    void WritePortFile(const QByteArray& bytes) { WriteFile(dir.filePath("comports.txt"), bytes); }
    // Each call builds a fresh picker from the current sources and destroys the previous one, so
    // the list reflects the sources at this moment.
    TForm2& Create()
    {
        picker = std::make_unique<TForm2>(sources);
        return *picker;
    }
    // The port panel as the connection leaves it after the picker closes:
    // the name handed over by "OK", else what it held.
    QString PanelAfterChoice()
    {
        // Chosen is empty unless "OK" was pressed, so after "Cancel" the panel keeps its earlier
        // caption.
        if (picker->Chosen())
            panel.SetCaption(*picker->Chosen());
        return panel.Caption();
    }
    // Shows the picker as the connection does and lets it come up.
    void Show()
    {
        // Making the window active and focusing the box lets the key clicks in the tests reach the
        // combo box.
        picker->show();
        QApplication::setActiveWindow(picker.get());
        picker->ComboBox1->setFocus();
        QApplication::processEvents();
    }

    // Records each message box the code under test raises, with its text, type, buttons and title.
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TestPortSources sources;
    // Stands for the connection's port panel; PanelAfterChoice copies the chosen name into it.
    TPanel panel;
    // Members are destroyed in reverse order, so the picker goes before the panel, the sources and
    // the directory.
    std::unique_ptr<TForm2> picker;
};

TEST_F(PickerTest, SystemPortsAreListedInTheirOrderAndTheFileIsNotRead)
{
    sources.Ports = {"ttyUSB1", "ttyACM0", "ttyS0"};
    // The file is written so that an empty message list and the unchanged item list show it was
    // ignored.
    WritePortFile("COM7\n");
    TForm2& p = Create();
    EXPECT_EQ(Items(p.ComboBox1), QStringList({"ttyUSB1", "ttyACM0", "ttyS0"}));
    EXPECT_EQ(p.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(p.ComboBox1->currentText(), "ttyUSB1");
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(PickerTest, WithoutSystemPortsTheFileIsListedAsWritten)
{
    // Leading blanks, lower case and an empty line are all kept, and CRLF endings are stripped, as
    // the file test above shows.
    WritePortFile(" COM1\r\ncom3\r\n\r\nCOM2\r\n");
    TForm2& p = Create();
    EXPECT_EQ(Items(p.ComboBox1), QStringList({" COM1", "com3", "", "COM2"}));
    EXPECT_EQ(p.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(p.ComboBox1->currentText(), " COM1");

    // The name goes over with its blank: the connection opens it as it stands.
    p.Button1Click();
    EXPECT_EQ(PanelAfterChoice(), " COM1");
}

TEST_F(PickerTest, NoPortAnywhereLeavesTheListAndTheFieldEmpty)
{
    struct Case {
        const char* Name;
        std::optional<QByteArray> File;
        bool Folder = false;
    };
    // The first case leaves File unset so that no file is written; the second writes a zero-length
    // file.
    for (const Case& c : {Case{"no file", {}}, Case{"empty file", QByteArray()},
                          Case{"a folder of that name", {}, true}}) {
        SCOPED_TRACE(c.Name);
        // Clears what an earlier case left; QFile::remove does not delete a directory, which is
        // why the folder case comes last.
        QFile::remove(dir.filePath("comports.txt"));
        if (c.File)
            WritePortFile(*c.File);
        if (c.Folder) {
            ASSERT_TRUE(QDir(dir.path()).mkdir("comports.txt"));
        }
        // A caption other than empty, so the check below shows that "OK" overwrote it.
        panel.SetCaption("COM9");
        TForm2& p = Create();
        EXPECT_EQ(p.ComboBox1->count(), 0);
        EXPECT_EQ(p.ComboBox1->currentIndex(), -1);
        EXPECT_EQ(p.ComboBox1->currentText(), "");
        // "OK" hands over the empty name, and the opening then fails.
        p.Button1Click();
        EXPECT_EQ(PanelAfterChoice(), "");
        EXPECT_TRUE(dialogs.Messages.empty());
    }
}

TEST_F(PickerTest, AHugeFileIsListedWhole)
{
    QByteArray bytes;
    // Writes 100000 lines, "ttyS0" through "ttyS99999".
    for (int i = 0; i < 100000; ++i)
        bytes += "ttyS" + QByteArray::number(i) + "\n";
    WritePortFile(bytes);
    TForm2& p = Create();
    EXPECT_EQ(p.ComboBox1->count(), 100000);
    EXPECT_EQ(p.ComboBox1->itemText(99999), "ttyS99999");
    EXPECT_EQ(p.ComboBox1->currentText(), "ttyS0");
}

TEST_F(PickerTest, AFileThatCannotBeReadIsReportedAndTheDialogIsStillMade)
{
    // This title is checked as the error box's caption below and reset at the end, so other tests
    // do not see it.
    SetApplicationTitle("Harvix - Incubator Log");
    UnreadableFileSources unreadable;
    unreadable.Folder = dir.path();
    WritePortFile("COM1\n");
    // Built directly instead of through Create, because it takes the unreadable sources rather
    // than the fixture's own.
    TForm2 p(unreadable);
    // Pending error reports are delivered before Messages is checked.
    FlushErrorReports();
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "File access denied.");
    EXPECT_EQ(dialogs.Messages[0].Type, MsgDlgType::Error);
    EXPECT_EQ(dialogs.Messages[0].Buttons, MsgDlgButtons::OK);
    EXPECT_EQ(dialogs.Messages[0].Title, "Harvix - Incubator Log");
    // Even after the failure the picker exists with an empty list and its normal title.
    EXPECT_EQ(p.ComboBox1->count(), 0);
    EXPECT_EQ(p.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(p.windowTitle(), "Serial Port");
    SetApplicationTitle(QString());
}

TEST_F(PickerTest, TypingChangesNothingButTheArrowsChoose)
{
    sources.Ports = {"ttyUSB0", "ttyUSB1", "ttyS0"};
    TForm2& p = Create();
    Show();
    QLineEdit* edit = p.ComboBox1->lineEdit();
    ASSERT_NE(edit, nullptr);
    // The clipboard holds a name not in the list, so a working paste would show up in the edit
    // field.
    QGuiApplication::clipboard()->setText("COM42");

    // Into the box as it has the focus, and straight into its edit field.
    for (QWidget* target : {static_cast<QWidget*>(p.ComboBox1), static_cast<QWidget*>(edit)}) {
        SCOPED_TRACE(target->metaObject()->className());
        QTest::keyClicks(target, "COM5");
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClick(target, Qt::Key_Home);
        QTest::keyClick(target, Qt::Key_Delete);
        // Ctrl+V would paste "COM42" if editing were allowed.
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        // After every kind of edit the text is still the first entry, and no entry has been added.
        EXPECT_EQ(p.ComboBox1->currentText(), "ttyUSB0");
        EXPECT_EQ(edit->text(), "ttyUSB0");
        EXPECT_EQ(p.ComboBox1->count(), 3);
    }

    // Down and Up step through the entries in list order: ttyUSB0, ttyUSB1, ttyS0.
    QTest::keyClick(p.ComboBox1, Qt::Key_Down);
    EXPECT_EQ(p.ComboBox1->currentText(), "ttyUSB1");
    QTest::keyClick(p.ComboBox1, Qt::Key_Down);
    EXPECT_EQ(p.ComboBox1->currentText(), "ttyS0");
    QTest::keyClick(p.ComboBox1, Qt::Key_Up);
    EXPECT_EQ(p.ComboBox1->currentText(), "ttyUSB1");

    // A click on an entry of the drop-down list chooses it too.
    p.ComboBox1->showPopup();
    QAbstractItemView* list = p.ComboBox1->view();
    // Clicks the centre of row 2 of the open list, which is "ttyS0".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(2, 0)).center());
    EXPECT_EQ(p.ComboBox1->currentText(), "ttyS0");

    p.Button1Click();
    EXPECT_EQ(PanelAfterChoice(), "ttyS0");
}

TEST_F(PickerTest, OkHandsOverTheNameCancelChangesNothingAndTheChoiceStays)
{
    sources.Ports = {"ttyUSB0", "ttyUSB1", "ttyS0"};
    TForm2& p = Create();
    panel.SetCaption("before");

    Show();
    // Moves to ttyUSB1 before cancelling, so the same choice can be seen surviving on the next
    // showing.
    QTest::keyClick(p.ComboBox1, Qt::Key_Down);
    QTest::mouseClick(p.Button2, Qt::LeftButton);
    EXPECT_FALSE(p.isVisible());
    // Cancel hands nothing over, so the panel keeps "before".
    EXPECT_EQ(PanelAfterChoice(), "before");

    // The list is made once: ports that appear later are not listed.
    sources.Ports = {"ttyACM9"};
    Show();
    EXPECT_EQ(Items(p.ComboBox1), QStringList({"ttyUSB0", "ttyUSB1", "ttyS0"}));
    EXPECT_EQ(p.ComboBox1->currentText(), "ttyUSB1");
    QTest::mouseClick(p.Button1, Qt::LeftButton);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(PanelAfterChoice(), "ttyUSB1");

    // The close box only hides it.
    Show();
    p.close();
    EXPECT_FALSE(p.isVisible());
    // Without WA_DeleteOnClose, closing only hides the picker, so the later Show reuses it with
    // its choice intact.
    EXPECT_FALSE(p.testAttribute(Qt::WA_DeleteOnClose));
    Show();
    EXPECT_EQ(p.ComboBox1->currentText(), "ttyUSB1");
}

TEST_F(PickerTest, DialogHasItsCaptionSizeAndPlaces)
{
    sources.Ports = {"ttyUSB0"};
    TForm2& p = Create();
    Show();
    EXPECT_EQ(p.windowTitle(), "Serial Port");
    EXPECT_TRUE(p.isModal());
    // Equal minimum and maximum sizes fix the dialog at 382 by 193.
    EXPECT_EQ(p.size(), QSize(382, 193));
    EXPECT_EQ(p.minimumSize(), QSize(382, 193));
    EXPECT_EQ(p.maximumSize(), QSize(382, 193));
    EXPECT_FALSE(p.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(p.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(p.font().family(), "Tahoma");
    EXPECT_EQ(p.font().pixelSize(), 11);
    EXPECT_TRUE(p.font().bold());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Allows two pixels of rounding between the frame's centre and the centre of the screen.
    EXPECT_LE((p.frameGeometry().center() - screen.center()).manhattanLength(), 2);

    EXPECT_EQ(p.Panel1->geometry(), QRect(12, 8, 360, 177));
    EXPECT_EQ(p.Panel1->BevelOuter(), Bevel::Lowered);
    EXPECT_EQ(p.Label1->pos(), QPoint(96, 40));
    EXPECT_EQ(p.Label1->text(), "Please select serial port");
    EXPECT_EQ(p.Image1->geometry(), QRect(22, 24, 316, 41));
    EXPECT_EQ(p.ComboBox1->pos(), QPoint(96, 37));
    EXPECT_EQ(p.ComboBox1->width(), 169);
    EXPECT_EQ(p.Button1->geometry(), QRect(100, 112, 78, 25));
    EXPECT_EQ(p.Button1->text(), "OK");
    EXPECT_EQ(p.Button2->geometry(), QRect(184, 112, 75, 25));
    EXPECT_EQ(p.Button2->text(), "Cancel");
    for (QWidget* w : std::initializer_list<QWidget*>{p.Label1, p.Image1, p.ComboBox1, p.Button1, p.Button2})
        EXPECT_EQ(w->parentWidget(), p.Panel1);
    // The label lies beneath the picture and the box.
    const QObjectList& stack = p.Panel1->children();
    EXPECT_LT(stack.indexOf(p.Label1), stack.indexOf(p.Image1));
    EXPECT_LT(stack.indexOf(p.Label1), stack.indexOf(p.ComboBox1));
}

}  // namespace
