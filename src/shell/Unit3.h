#pragma once
// The splash window shown before the frame, until the user clicks "Run Software".
#include <QDialog>
#include <QLabel>

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* owner);

    QLabel* Image1;
    QLabel* Label1;

    void Label1MouseMove();
    void Image1MouseMove();
    void Label1MouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
