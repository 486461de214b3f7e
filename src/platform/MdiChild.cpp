#include "MdiChild.h"

#include <QCloseEvent>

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
