// The yardstick: a Qt Widgets program with one window and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal");
    window.resize(600, 440);
    window.show();
    return app.exec();
}
