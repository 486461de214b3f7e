/*
 * Loads and creates the seal's Ed25519 key pair, stored on disk as a header line plus the base64
 * of a seed from which libsodium derives both keys. LoadSealKey only reads. LoadOrCreateSealKey
 * reads an existing file, or else makes the folder, writes a fresh random seed under a temporary
 * name and links it into place, and reads the key instead when another process linked first.
 * Failures return an empty optional with the reason in `error`. DefaultStateFolder tries
 * STATE_DIRECTORY, then XDG_STATE_HOME, then ~/.local/state.
 */
#include "SealKey.h"

#include "Sodium.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kHeader[] = "harvix-seal-key 1";
constexpr qint64 kMaxKeyFile = 4096;

QString SystemError(const QString& path, int error)
{
    return QString("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

// The same seed always gives the same pair, which is why only the seed is stored.
SealKeyPair PairOfSeed(const QByteArray& seed)
{
    SealKeyPair pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                             reinterpret_cast<unsigned char*>(pair.secretKey.data()),
                             reinterpret_cast<const unsigned char*>(seed.constData()));
    return pair;
}

// Refuses anything but a regular file with no group or other permission bits, then reads at most
// kMaxKeyFile bytes, retrying reads that a signal interrupted. After trimming, the file must hold
// exactly two lines: the header, then strict base64 of exactly crypto_sign_SEEDBYTES bytes.
// Whitespace around either line is tolerated.
std::optional<SealKeyPair> ReadKeyFile(int fd, const QString& path, QString& error)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = SystemError(path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return std::nullopt;
    }
    if ((st.st_mode & 077) != 0) {
        // A key others can read proves nothing about who signed.
        error = QString("%1: readable by others (mode %2); make it 0600").arg(path).arg(st.st_mode & 0777, 4, 8, QChar('0'));
        return std::nullopt;
    }
    QByteArray bytes(kMaxKeyFile, '\0');
    qint64 got = 0;
    while (got < kMaxKeyFile) {
        const ssize_t n = read(fd, bytes.data() + got, kMaxKeyFile - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = SystemError(path, errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    if (lines.size() != 2 || lines[0].trimmed() != kHeader) {
        error = path + ": not a seal key";
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(lines[1].trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_SEEDBYTES) {
        error = path + ": not a seal key";
        return std::nullopt;
    }
    return PairOfSeed(decoded.decoded);
}

// Creates missing parents first, recursing up to an existing directory or the root. Each new
// folder asks for mode 0700, and a folder another process made meanwhile (EEXIST) counts as
// success.
bool MakeFolder(const QString& folder, QString& error)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !MakeFolder(parent, error))
        return false;
    if (mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        error = SystemError(folder, errno);
        return false;
    }
    return true;
}
}  // namespace

QString DefaultStateFolder()
{
    const QString state = qEnvironmentVariable("STATE_DIRECTORY");
    // STATE_DIRECTORY may list several folders separated by colons; only the first is used. A
    // relative XDG_STATE_HOME is ignored.
    if (!state.isEmpty())
        return state.split(':').first();
    QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    if (xdg.isEmpty() || QDir::isRelativePath(xdg))
        xdg = QDir::home().filePath(".local/state");
    return QDir(xdg).filePath("harvix");
}

QString DefaultSealKeyPath() { return QDir(DefaultStateFolder()).filePath("seal.key"); }

std::optional<SealKeyPair> LoadSealKey(const QString& path, QString& error)
{
    EnsureSodium();
    // O_NOFOLLOW refuses a symbolic link at the key path, and O_NONBLOCK keeps the open from
    // blocking on a FIFO, which ReadKeyFile then refuses as not a regular file.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = SystemError(path, errno);
        return std::nullopt;
    }
    auto pair = ReadKeyFile(fd, path, error);
    close(fd);
    return pair;
}

std::optional<SealKeyPair> LoadOrCreateSealKey(const QString& path, QString& error, bool* made)
{
    EnsureSodium();
    if (made)
        *made = false;
    const QByteArray name = QFile::encodeName(path);
    int fd = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
        auto pair = ReadKeyFile(fd, path, error);
        close(fd);
        return pair;
    }
    // Any failure to open other than a missing file is reported, so an unreadable key is never
    // replaced by a new one.
    if (errno != ENOENT) {
        error = SystemError(path, errno);
        return std::nullopt;
    }
    if (!MakeFolder(QFileInfo(path).absolutePath(), error))
        return std::nullopt;
    // The key is written whole under a name of its own, then linked into
    // place: two programs starting at once never take different keys, and
    // neither ever reads half a key.
    const QByteArray temporary = name + ".new-" + QByteArray::number(qint64(getpid()));
    unlink(temporary.constData());  // left by a crash of a process that had this number
    fd = open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = SystemError(path, errno);
        return std::nullopt;
    }
    QByteArray seed(crypto_sign_SEEDBYTES, '\0');
    randombytes_buf(seed.data(), seed.size());
    const QByteArray text = QByteArray(kHeader) + '\n' + seed.toBase64() + '\n';
    // A short write or a failed fsync counts as not written. errno is saved before close can
    // change it.
    const bool written = write(fd, text.constData(), text.size()) == text.size() && fsync(fd) == 0;
    int writeError = errno;
    close(fd);
    // Unlike a rename, link fails with EEXIST when the name already exists, so the first process
    // to link wins and an existing key is never replaced.
    const bool linked = written && link(temporary.constData(), name.constData()) == 0;
    if (written && !linked)
        writeError = errno;
    // The temporary name is removed in every case, leaving at most the linked name.
    unlink(temporary.constData());
    // Another process linked its key first, so that key is read and returned, and this seed is
    // discarded.
    if (written && !linked && writeError == EEXIST)
        return LoadSealKey(path, error);
    if (!linked) {
        error = SystemError(path, writeError);
        return std::nullopt;
    }
    if (made)
        *made = true;
    return PairOfSeed(seed);
}

QString PublicKeyText(const QByteArray& publicKey) { return QString::fromLatin1(publicKey.toBase64()); }

// Whitespace around the text is ignored. Anything but strict base64 of exactly
// crypto_sign_PUBLICKEYBYTES bytes gives nothing.
std::optional<QByteArray> ParsePublicKey(const QString& text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    return decoded.decoded;
}

// Messages name a key by the first 8 characters of its base64 text, which cover 48 bits of it.
QString PublicKeyId(const QByteArray& publicKey) { return PublicKeyText(publicKey).left(8); }
