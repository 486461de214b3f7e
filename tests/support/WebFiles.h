/*
 * Builds a throwaway TLS and basic-auth web configuration in a temporary folder by running openssl
 * and htpasswd. It then writes the YAML that names their files and returns the config and
 * certificate paths with a hash of the certificate's public key. ToolOutput runs each tool and
 * reports a timeout or a nonzero exit as a test failure without stopping the test.
 */
#pragma once
// A web configuration as a lab makes one: a certificate for the loopback
// from openssl, a user's hash from htpasswd, and the YAML beside them.
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct WebFiles {
    QString config, certificate;
    // Base64 of the SHA-256 of the certificate's DER-encoded public key; it stays empty when the
    // certificate file cannot be read back.
    QString spkiHash;  // chromium's --ignore-certificate-errors-spki-list
};

inline QByteArray ToolOutput(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

inline WebFiles MakeWebFiles(const QTemporaryDir& dir, const QString& user, const QString& password)
{
    WebFiles files;
    files.certificate = dir.filePath("web.crt");
    const QString key = dir.filePath("web.key");
    ToolOutput("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                           "-keyout", key, "-out", files.certificate, "-days", "2", "-subj", "/CN=localhost", "-addext",
                           "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
    // htpasswd -nbB prints "user:hash" with a bcrypt hash at cost 5; only the part after the first
    // colon goes into the YAML, under the user's own name.
    const QByteArray line = ToolOutput("htpasswd", {"-nbB", "-C", "5", user, password}).trimmed();
    files.config = dir.filePath("web.yml");
    QFile config(files.config);
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("tls_server_config:\n  cert_file: web.crt\n  key_file: web.key\nbasic_auth_users:\n  " + user.toUtf8() +
                 ": " + line.mid(line.indexOf(':') + 1) + "\n");
    const QList<QSslCertificate> certificate = QSslCertificate::fromPath(files.certificate);
    if (!certificate.isEmpty())
        files.spkiHash = QCryptographicHash::hash(certificate.first().publicKey().toDer(), QCryptographicHash::Sha256)
                             .toBase64();
    return files;
}
