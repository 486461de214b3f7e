/*
 * Reuses the remembered line unless the log path, the key, or the seal file's size or time
 * changed, or the last check is too old or lies ahead of now.
 */
#include "SealLineMemo.h"

#include "SealLine.h"

#include <QFileInfo>

SealLineMemo::Checked SealLineMemo::Line(const QString& logPath, const std::optional<QByteArray>& key, qint64 nowMs,
                                         const std::function<QString()>& check)
{
    const std::lock_guard one(checking_);
    const QFileInfo seal(SealPathOf(logPath));
    const Key now{logPath, key, seal.exists() ? seal.size() : -1, seal.exists() ? seal.lastModified() : QDateTime()};
    {
        const std::lock_guard lock(state_);
        // With the default limit, a check made at 1000 serves until 3600999; a clock set back
        // before 1000 forces a new check.
        if (key_ && *key_ == now && nowMs - checked_.checkedMs < maxAgeMs_ && nowMs >= checked_.checkedMs)
            return checked_;
    }
    Checked fresh{check(), nowMs};
    const std::lock_guard lock(state_);
    key_ = now;
    checked_ = fresh;
    return fresh;
}
