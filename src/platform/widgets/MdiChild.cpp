#include "MdiChild.h"

#include <QCloseEvent>
#include <QMdiArea>

FixedMdiChild::FixedMdiChild(QMdiArea* area, QWidget* content)
{
    setWidget(content);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (area)
        area->addSubWindow(this);
}

void FixedMdiChild::closeEvent(QCloseEvent* e)
{
    // Closing would leave the window's global pointer dangling; the frame's
    // own end takes the child with it.
    e->ignore();
}

void FixedMdiChild::FillFrame(QMdiArea* area)
{
    const QSize client = area ? area->viewport()->size() : QSize(1044, 762);
    setGeometry(10, 0, client.width() - 20, client.height() - 20);
    show();
}
