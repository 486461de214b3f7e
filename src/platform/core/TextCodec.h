#pragma once
// Single-byte texts of the log and export files, as Windows-1252.
#include <QByteArray>
#include <QString>

QString DecodeWindows1252(const char* bytes, qsizetype length);
inline QString DecodeWindows1252(const QByteArray& bytes)
{
    return DecodeWindows1252(bytes.constData(), bytes.size());
}
// Characters without a Windows-1252 byte become '?'.
QByteArray EncodeWindows1252(const QString& text);
