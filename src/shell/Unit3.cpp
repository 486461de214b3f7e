/*
 * Shows a frameless, modal 600 by 440 splash, centred on the primary screen. The picture and the
 * "Run Software" label both pass their mouse events to eventFilter. The label turns yellow under
 * the pointer and white again once the pointer moves over the picture. Releasing a button on the
 * label closes the splash.
 */
#include "Unit3.h"

#include "Controls.h"
#include "Pictures.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TForm3::TForm3(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle("Form3");
    setFont(PixelFont("MS Sans Serif", 11, false));
    setModal(true);
    Image1 = new QLabel(this);
    Image1->setPixmap(SplashPicture());
    Image1->setGeometry(0, 0, 600, 440);
    // Tracking delivers move events with no button pressed, and the hover colours depend on them.
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);
    Label1 = new QLabel("Run Software", this);
    Label1->setGeometry(456, 24, 113, 57);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(PixelFont("Tahoma", 13, true));
    // The label lies over the picture, so its transparent background lets the splash show through.
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setStyleSheet("color: white; background: transparent;");
    Label1->setMouseTracking(true);
    Label1->installEventFilter(this);
    setFixedSize(600, 440);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TForm3::Label1MouseMove() { Label1->setStyleSheet("color: yellow; background: transparent;"); }

void TForm3::Image1MouseMove() { Label1->setStyleSheet("color: white; background: transparent;"); }

void TForm3::Label1MouseUp() { close(); }

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label1 && event->type() == QEvent::MouseMove)
        Label1MouseMove();
    else if (watched == Image1 && event->type() == QEvent::MouseMove)
        Image1MouseMove();
    else if (watched == Label1 && event->type() == QEvent::MouseButtonRelease)
        Label1MouseUp();
    // The handlers only react to the events; what the filter returns is left to the base class.
    return QDialog::eventFilter(watched, event);
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // Only a click on "Run Software" dismisses the splash: Escape does not
    // cancel it as it would another dialog.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key keeps Escape from reaching QDialog, which would reject and close the
        // splash.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
