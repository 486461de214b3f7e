/*
 * Issues and checks tokens that carry an AckTarget (an alarm kind, two times and a recipient), and
 * per-user form tokens, all signed with one 32-byte secret kept in a file beside the seal key.
 * Open reads that file, or makes it when missing; Issue packs a target into bytes, appends
 * crypto_auth's tag and encodes the lot as unpadded URL-safe base64. Read undoes this and gives
 * back a target only when the tag holds.
 */
#include "AckTokens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kVersion = 1;
constexpr qsizetype kMacBytes = crypto_auth_BYTES;
// A mail address longer than this is not one (RFC 5321's path limit).
constexpr qsizetype kMaxRecipientBytes = 256;

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

void AppendInt64(QByteArray& bytes, qint64 value)
{
    char be[8];
    qToBigEndian(value, be);
    bytes.append(be, 8);
}

qint64 Int64At(const QByteArray& bytes, qsizetype at) { return qFromBigEndian<qint64>(bytes.constData() + at); }

QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

QString AckTokens::PathBeside(const QString& sealKeyPath)
{
    return QFileInfo(sealKeyPath).dir().filePath("web-link.key");
}

std::optional<AckTokens> AckTokens::Open(const QString& path, QString& error)
{
    if (sodium_init() < 0) {
        error = "libsodium cannot start";
        return std::nullopt;
    }
    const QByteArray name = QFile::encodeName(path);
    std::array<unsigned char, 32> secret{};
    // O_NOFOLLOW refuses a symbolic link at the secret's path.
    int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        // Its folder as the seal key's is made: for its owner alone.
        const QString folder = QFileInfo(path).absolutePath();
        // The folder is made only when missing, then set owner-only; an existing folder's
        // permissions are left as they are.
        if (!QDir(folder).exists() && (!QDir().mkpath(folder) ||
                                       !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))) {
            error = QString("cannot make the folder of the link secret %1").arg(path);
            return std::nullopt;
        }
        // Made whole or not at all: another start racing this one finds it
        // there and reads it.
        randombytes_buf(secret.data(), secret.size());
        // The secret is written to path.new and synced, then hard-linked to the real name: link
        // fails with EEXIST rather than replace a file, so of two racing starts only one secret
        // lands and the other reads it below.
        const QByteArray temporary = name + ".new";
        const int out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0) {
            error = QString("cannot make the link secret %1: %2").arg(path, SystemError());
            return std::nullopt;
        }
        const bool written = ::write(out, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) &&
                             ::fsync(out) == 0;
        ::close(out);
        if (!written || ::link(temporary.constData(), name.constData()) != 0) {
            // A short write or failed fsync is given EIO so it is never taken for EEXIST.
            const int failure = written ? errno : EIO;
            const QString why = SystemError();
            ::unlink(temporary.constData());
            if (failure != EEXIST) {
                error = QString("cannot make the link secret %1: %2").arg(path, why);
                return std::nullopt;
            }
        } else {
            ::unlink(temporary.constData());
            return AckTokens(secret);
        }
        // Reached only when another start linked its secret first.
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        error = QString("cannot read the link secret %1: %2").arg(path, SystemError());
        return std::nullopt;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const ssize_t n = ::read(fd, secret.data(), secret.size());
    ::close(fd);
    // Any group or other permission bit refuses the secret.
    if (!statted || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = QString("the link secret %1 may be read by others (chmod 600)").arg(path);
        return std::nullopt;
    }
    // Both the read and the file size must be exactly 32 bytes, so a longer file is refused rather
    // than cut.
    if (n != static_cast<ssize_t>(secret.size()) || st.st_size != static_cast<off_t>(secret.size())) {
        error = QString("the link secret %1 is not 32 bytes").arg(path);
        return std::nullopt;
    }
    return AckTokens(secret);
}

QByteArray AckTokens::Mac(const QByteArray& bytes) const
{
    QByteArray mac(kMacBytes, '\0');
    crypto_auth(reinterpret_cast<unsigned char*>(mac.data()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                static_cast<unsigned long long>(bytes.size()), secret_.data());
    return mac;
}

QString AckTokens::Issue(const AckTarget& target) const
{
    QByteArray bytes;
    // Layout: version 1, kind byte, raisedMs and expiresMs as big-endian 8 bytes each, then the
    // recipient's UTF-8 up to 256 bytes; the 32-byte tag follows.
    bytes.append(kVersion);
    bytes.append(static_cast<char>(target.kind));
    AppendInt64(bytes, target.raisedMs);
    AppendInt64(bytes, target.expiresMs);
    bytes.append(target.recipient.toUtf8().left(kMaxRecipientBytes));
    return QString::fromLatin1((bytes + Mac(bytes)).toBase64(kBase64));
}

std::optional<AckTarget> AckTokens::Read(QStringView token) const
{
    // A cheap bound before decoding: the longest token, 18 + 256 + 32 = 306 bytes, is 408
    // characters, under 640.
    if (token.size() > 2 * (kMaxRecipientBytes + 64))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(token.toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& all = decoded.decoded;
    constexpr qsizetype kFixed = 1 + 1 + 8 + 8;
    if (all.size() < kFixed + kMacBytes)
        return std::nullopt;
    const QByteArray bytes = all.left(all.size() - kMacBytes);
    const QByteArray mac = all.right(kMacBytes);
    // The tag is checked over all bytes before any field is read, so a changed byte anywhere fails
    // here.
    if (crypto_auth_verify(reinterpret_cast<const unsigned char*>(mac.constData()),
                           reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<unsigned long long>(bytes.size()), secret_.data()) != 0)
        return std::nullopt;
    // The kind byte indexes kAlarmKinds; an unknown version or kind is refused even with a good
    // tag.
    if (bytes[0] != kVersion || static_cast<unsigned char>(bytes[1]) >= kAlarmKindCount)
        return std::nullopt;
    AckTarget target;
    target.kind = kAlarmKinds[static_cast<unsigned char>(bytes[1])];
    target.raisedMs = Int64At(bytes, 2);
    target.expiresMs = Int64At(bytes, 10);
    target.recipient = QString::fromUtf8(bytes.mid(kFixed));
    return target;
}

QString AckTokens::FormToken(const QString& user) const
{
    // The same user always gets the same token. The prefix begins with "s", never the version byte
    // 1 that an ack token's signed bytes begin with, so one kind of token cannot pass as the
    // other.
    return QString::fromLatin1(Mac(QByteArray("status-page-form:") + user.toUtf8()).toBase64(kBase64));
}

bool AckTokens::FormTokenHolds(const QString& user, QStringView token) const
{
    const QByteArray expected = FormToken(user).toLatin1();
    const QByteArray given = token.toLatin1();
    // Lengths first, then sodium_memcmp, which takes the same time wherever the bytes differ.
    return given.size() == expected.size() && sodium_memcmp(given.constData(), expected.constData(), given.size()) == 0;
}
