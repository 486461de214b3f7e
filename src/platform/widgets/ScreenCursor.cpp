/*
 * Keeps the application-wide cursor in a file-local value and shows it as at most one Qt override
 * cursor, with none for the default.
 */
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
    // Qt stacks override cursors, so every one is popped first.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (cursor != TCursor::Default)
        QGuiApplication::setOverrideCursor(
            QCursor(cursor == TCursor::HandPoint ? Qt::PointingHandCursor : Qt::WaitCursor));
}

TCursor ScreenCursor() { return current; }
