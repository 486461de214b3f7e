/*
 * Reads and checks the web front's YAML configuration, stopping at the first problem with a
 * message that names the file. ReadWebConfig walks the top-level sections and hands
 * tls_server_config to ReadTls, which resolves paths against the file's folder, loads the
 * certificate chain, checks the key file's mode and only then loads the key. A basic_auth_users
 * entry is kept only when its name has no colon and IsBcryptHash accepts its hash. A name or value
 * that is not a scalar throws a YAML exception, which is caught once, in ReadWebConfig.
 */
#include "WebConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>
#include <yaml-cpp/yaml.h>

namespace {

// Throws a YAML exception for a sequence or a mapping; the catch in ReadWebConfig turns that into
// its error.
QString Scalar(const YAML::Node& node) { return QString::fromStdString(node.as<std::string>()); }

QString Resolve(const QString& path, const QDir& folder) { return QDir::isAbsolutePath(path) ? path : folder.filePath(path); }

// A key that others can read is a key that others have.
std::optional<QString> KeyModeProblem(const QString& path)
{
    // Group read is allowed, so 0640 passes, while 0644 (others may read) and 0660 (group may
    // write) fail.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString("cannot read key_file %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    if ((st.st_mode & (S_IRWXO | S_IWGRP)) != 0)
        return QString("key_file %1 has mode %2: others may read or group may write it (chmod 600, or 640 "
                       "for a group the service is in)")
            .arg(path)
            .arg(st.st_mode & 07777, 4, 8, QChar('0'));
    return std::nullopt;
}

std::optional<QSslKey> LoadKey(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("cannot read key_file %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray pem = file.readAll();
    // The first algorithm under which the PEM yields a private key is the one used.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    error = QString("key_file %1 holds no private key in PEM (RSA or EC, unencrypted)").arg(path);
    return std::nullopt;
}

std::optional<WebTls> ReadTls(const YAML::Node& node, const QDir& folder, QString& error)
{
    if (!node.IsMap()) {
        error = "tls_server_config must be a mapping";
        return std::nullopt;
    }
    QString certFile, keyFile;
    WebTls tls;
    // Fields may come in any order; the first unknown field or unsupported version ends the read.
    for (const auto& field : node) {
        const QString name = Scalar(field.first);
        if (name == "cert_file") {
            certFile = Resolve(Scalar(field.second), folder);
        } else if (name == "key_file") {
            keyFile = Resolve(Scalar(field.second), folder);
        } else if (name == "min_version") {
            const QString version = Scalar(field.second);
            if (version == "TLS12")
                tls.minimum = QSsl::TlsV1_2OrLater;
            else if (version == "TLS13")
                tls.minimum = QSsl::TlsV1_3OrLater;
            else {
                // TLS 1.0 and 1.1 are deprecated (RFC 8996): not offered.
                error = QString("tls_server_config: min_version %1 is not offered: TLS12 or TLS13").arg(version);
                return std::nullopt;
            }
        } else {
            error = QString("tls_server_config: unknown field \"%1\" (cert_file, key_file and min_version are read)")
                        .arg(name);
            return std::nullopt;
        }
    }
    // min_version may be left out, which keeps TLS 1.2 or later, but both files are required.
    if (certFile.isEmpty() || keyFile.isEmpty()) {
        error = "tls_server_config needs cert_file and key_file";
        return std::nullopt;
    }
    QFile cert(certFile);
    if (!cert.open(QIODevice::ReadOnly)) {
        error = QString("cannot read cert_file %1: %2").arg(certFile, cert.errorString());
        return std::nullopt;
    }
    // The chain keeps the file's order, so the server's own certificate has to come first in
    // cert_file.
    tls.chain = QSslCertificate::fromData(cert.readAll(), QSsl::Pem);
    if (tls.chain.isEmpty()) {
        error = QString("cert_file %1 holds no certificate in PEM").arg(certFile);
        return std::nullopt;
    }
    // The mode is checked before the key is read, so a key open to others is refused even when it
    // would load.
    if (const auto problem = KeyModeProblem(keyFile)) {
        error = *problem;
        return std::nullopt;
    }
    const auto key = LoadKey(keyFile, error);
    if (!key)
        return std::nullopt;
    tls.key = *key;
    return tls;
}

}  // namespace

QString WebUrlProblem(const QString& url)
{
    // Put into every mail as it is: an address of the web front, not a
    // place for a query, a script or a password.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != "https" && parsed.scheme() != "http") || parsed.host().isEmpty() ||
        parsed.hasQuery() || parsed.hasFragment() || !parsed.userInfo().isEmpty())
        return QString("web url \"%1\" is not an http or https address of this computer (https://HOST:PORT)").arg(url);
    return {};
}

bool IsBcryptHash(const QByteArray& hash)
{
    static const QByteArray kAlphabet = "./ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The fixed prefix is a dollar sign, 2, one of a, b or y, a dollar sign, two digits and a
    // dollar sign: seven characters, followed by 53 more for 60.
    if (hash.size() != 60 || hash[0] != '$' || hash[1] != '2' || QByteArray("aby").indexOf(hash[2]) < 0 || hash[3] != '$'
        || !std::isdigit(static_cast<unsigned char>(hash[4])) || !std::isdigit(static_cast<unsigned char>(hash[5]))
        || hash[6] != '$')
        return false;
    const int cost = (hash[4] - '0') * 10 + (hash[5] - '0');
    // A cost of 03 fails and 10 passes; the two digits are read as a decimal number.
    if (cost < 4 || cost > 31)
        return false;
    // The salt and digest may use only the 64 characters of bcrypt's alphabet.
    for (qsizetype i = 7; i < hash.size(); ++i)
        if (!kAlphabet.contains(hash[i]))
            return false;
    return true;
}

std::optional<WebConfig> ReadWebConfig(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("web config %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QDir folder = QFileInfo(path).absoluteDir();
    const auto fail = [&](const QString& why) -> std::optional<WebConfig> {
        error = QString("web config %1: %2").arg(path, why);
        return std::nullopt;
    };
    try {
        const YAML::Node root = YAML::Load(file.readAll().toStdString());
        WebConfig config;
        // An empty file reads as null and gives a config with no TLS and no users.
        if (root.IsNull())
            return config;
        if (!root.IsMap())
            return fail("the file must be a mapping of tls_server_config and basic_auth_users");
        for (const auto& section : root) {
            const QString name = Scalar(section.first);
            if (name == "tls_server_config") {
                QString why;
                config.tls = ReadTls(section.second, folder, why);
                if (!config.tls)
                    return fail(why);
            } else if (name == "basic_auth_users") {
                // A section left empty is allowed and adds no users.
                if (section.second.IsNull())
                    continue;
                if (!section.second.IsMap())
                    return fail("basic_auth_users must map each user to a bcrypt hash");
                for (const auto& user : section.second) {
                    const QString who = Scalar(user.first);
                    // A hash that is not a scalar throws here and ends in the catch below.
                    const QByteArray hash = user.second.as<std::string>().c_str();
                    // A Basic header splits the name from the password at the first colon, so a
                    // name containing one could never be sent.
                    if (who.isEmpty() || who.contains(':'))
                        return fail(QString("basic_auth_users: \"%1\" is not a user name (empty, or with a colon)").arg(who));
                    if (!IsBcryptHash(hash))
                        return fail(QString("basic_auth_users: the hash of \"%1\" is not bcrypt (make one with "
                                            "htpasswd -nbB USER PASSWORD or mkpasswd -m bcrypt)")
                                        .arg(who));
                    config.users[who] = hash;
                }
            } else {
                return fail(QString("unknown field \"%1\" (tls_server_config and basic_auth_users are read)").arg(name));
            }
        }
        return config;
    } catch (const YAML::Exception& e) {
        return fail(QString("not YAML as read: %1").arg(QString::fromStdString(e.what())));
    }
}
