#pragma once
// Debian's chromium, headless, as a user's browser: the DOM it made of a
// page, and screenshots. `extra`: further flags (a certificate to trust).
#include "RecorderProcess.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString Chromium() { return QStandardPaths::findExecutable("chromium"); }

// A profile of its own for each run: one still closing holds its profile,
// and a browser started on it hands its page to that one and does nothing.
inline QStringList BrowserArgs(const QTemporaryDir& dir, const QStringList& extra = {})
{
    static int runs = 0;
    return extra + QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
            "--user-data-dir=" + dir.filePath(QString("chromium-profile-%1").arg(++runs))};
}

// The DOM the browser made of the page, serialized.
inline QString DumpDom(const QTemporaryDir& dir, const QString& url, const QStringList& extra = {})
{
    const Finished run = RunToEnd(Chromium(), BrowserArgs(dir, extra) + QStringList{"--dump-dom", url});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return QString::fromUtf8(run.out);
}

inline QImage Screenshot(const QTemporaryDir& dir, const QString& url, const QString& file, int width, int height,
                         const QStringList& extra = {})
{
    const Finished run = RunToEnd(Chromium(), BrowserArgs(dir, extra) + QStringList{"--screenshot=" + file,
                                                                            QString("--window-size=%1,%2").arg(width).arg(height),
                                                                            url});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return QImage(file);
}

