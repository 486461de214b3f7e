#include "Unit2.h"

#include "Application.h"
#include "Dialogs.h"
#include "Pictures.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

TForm2::TForm2(const PortListSources& sources, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      sources_(sources)
{
    setWindowTitle("Serial Port");
    setPalette(DesignPalette());
    setFont(PixelFont("Tahoma", 11, true));
    setFixedSize(382, 193);
    setModal(true);
    Panel1 = new TPanel(this);
    Panel1->SetBevel(Bevel::Lowered);
    Panel1->setGeometry(12, 8, 360, 177);
    Label1 = new QLabel("Please select serial port", Panel1);
    Label1->move(96, 40);
    Label1->adjustSize();
    Image1 = new QLabel(Panel1);
    Image1->setPixmap(PortPickerPicture());
    Image1->setGeometry(22, 24, 316, 41);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(96, 37, 169, ComboBox1->sizeHint().height());
    ComboBox1->setEditText("ComboBox1");
    // Nothing the user does in the field edits it: typed characters, Delete,
    // paste and drops alike. The arrows still choose from the list.
    ComboBox1->lineEdit()->setReadOnly(true);
    ComboBox1->lineEdit()->installEventFilter(this);
    ComboBox1->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    Button1 = new QPushButton("OK", Panel1);
    Button1->setGeometry(100, 112, 78, 25);
    Button2 = new QPushButton("Cancel", Panel1);
    Button2->setGeometry(184, 112, 75, 25);
    ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectHandler(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    FormCreate();
}

void TForm2::FormCreate()
{
    // A file that cannot be read is reported and the dialog is still made.
    RunHandler([this] { ListSerialPorts(); });
}

void TForm2::ListSerialPorts()
{
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    ComboBox1->addItems(sources_.SystemPorts());
    if (ComboBox1->count() == 0) {
        const QString path = sources_.ExecutableFolder() + "/comports.txt";
        if (QFileInfo(path).isFile())
            ComboBox1->addItems(sources_.ReadLines(path));
    }
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    // Every character typed into the box is discarded; keys without a
    // character (the arrows) still choose from the list.
    if (watched == ComboBox1->lineEdit() && event->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(event)->text().isEmpty())
        return true;
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> TForm2::Choose()
{
    chosen_.reset();
    Dialogs().ShowModal(this);
    return chosen_;
}

void TForm2::showEvent(QShowEvent* e)
{
    // Each showing is a choice of its own: closing it without "OK" chooses nothing.
    chosen_.reset();
    QDialog::showEvent(e);
}

void TForm2::Button1Click()
{
    chosen_ = ComboBox1->currentText();
    close();
}

void TForm2::Button2Click() { close(); }
