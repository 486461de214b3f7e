#pragma once
// What a log's seal proves, in the one line a report or a page shows: the
// summary, with the first finding when there is one, so that the reader
// sees why a log is not proven.
#include <QByteArray>
#include <QString>

#include <optional>

// Raises the file error of a log that cannot be read, as SealVerifier does.
QString SealStatusLine(const QString& logPath, const std::optional<QByteArray>& publicKey);
