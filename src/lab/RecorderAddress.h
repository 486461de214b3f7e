#pragma once
// The address of a recorder's (or a Prometheus server's) HTTP endpoint as a
// user writes it: HOST:PORT, where HOST is an IPv4 address, an IPv6 address
// in brackets, or a host name: "127.0.0.1:9466", "[::1]:9466",
// "lab-pc-3:9466". The port is required: every recorder has its own.
#include <QString>
#include <QUrl>

#include <optional>

// The address as it is kept (trimmed, the host's case lowered), or empty
// with `error` naming the text and what is wrong.
std::optional<QString> ParseRecorderAddress(const QString& text, QString& error);

// "http://ADDRESS/" + path.
QUrl RecorderUrl(const QString& address, const QString& path = {});
