#pragma once
// Who may use the web front, and over what: a web configuration file in the
// format Prometheus exporters read (YAML), so that a lab that runs
// Prometheus keeps the files and tools it knows:
//
//   tls_server_config:
//     cert_file: /etc/harvix/web.crt   # PEM; the server's certificate first
//     key_file: /etc/harvix/web.key    # PEM; not readable by others
//     min_version: TLS12               # TLS12 (default) or TLS13
//   basic_auth_users:
//     tech: $2y$10$...                 # bcrypt: htpasswd -nbB, mkpasswd -m bcrypt
//
// Relative paths are taken from the file's folder. Every field is checked
// when the file is read: one the program does not know, a key others may
// read, a hash that is not bcrypt, a certificate that does not load, and the
// program does not start.
#include <QList>
#include <QSsl>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <map>
#include <optional>

struct WebTls {
    QList<QSslCertificate> chain;  // the server's own first
    QSslKey key;
    QSsl::SslProtocol minimum = QSsl::TlsV1_2OrLater;
};

struct WebConfig {
    std::optional<WebTls> tls;
    // A user's name to its bcrypt hash; none: every path is open.
    std::map<QString, QByteArray> users;
};

// The file's settings, or none with `error` saying what is wrong and where.
std::optional<WebConfig> ReadWebConfig(const QString& path, QString& error);

// What is wrong with `url` as the address people reach the web front at
// (https://HOST:PORT, put into every alarm mail); empty when nothing is.
QString WebUrlProblem(const QString& url);

// Whether `hash` is a bcrypt hash crypt(3) reads ($2a$, $2b$, $2y$, a cost
// and 53 characters of salt and digest).
bool IsBcryptHash(const QByteArray& hash);
