#include "ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
TCursor current = TCursor::Default;
}

void SetScreenCursor(TCursor cursor)
{
    if (cursor == current)
        return;
    current = cursor;
    if (cursor == TCursor::Default) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    } else {
        QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
    }
}

TCursor ScreenCursor() { return current; }
