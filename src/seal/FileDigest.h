#pragma once
// The SHA-256 of a whole file, as 64 lower-case hex digits, read in chunks;
// nothing when the file cannot be read.
#include <QByteArray>
#include <QString>

#include <optional>

std::optional<QByteArray> FileSha256Hex(const QString& path);
