/*
 * Stores one pending record rewrite as a fixed-size file beside the log: the magic, a
 * little-endian index, the before and after images, and a SHA-256 of all that. WriteSidecar
 * overwrites the file in place and syncs it. ReadSidecar reads one byte past the size, so a longer
 * file fails to decode. RewriteLeftUnfinished decides whether a record on disk looks like a cut
 * write of that rewrite.
 */
#include "RecordSidecar.h"

#include "Errors.h"
#include "PosixFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <cstring>
#include <fcntl.h>
#include <limits>

namespace {

const QByteArray kMagic = "HVXSIDE1";
// With a 3648-byte record, the after image starts at 3664 and the checksum at 7312.
constexpr qint64 kIndexAt = 8, kBeforeAt = 16, kAfterAt = kBeforeAt + kLogRecordSize,
                 kChecksumAt = kAfterAt + kLogRecordSize;

QByteArray Checksum(const char* bytes, qint64 count)
{
    return QCryptographicHash::hash(QByteArrayView(bytes, count), QCryptographicHash::Sha256);
}

}  // namespace

QString SidecarPath(const QString& logPath) { return logPath + ".sidecar"; }

QByteArray EncodeSidecar(const RecordRewrite& rewrite)
{
    QByteArray out(kSidecarSize, '\0');
    std::memcpy(out.data(), kMagic.constData(), 8);
    auto index = static_cast<quint64>(rewrite.index);
    // Low byte first, whatever the host's byte order: index 258 gives 02 01 followed by six zero
    // bytes.
    for (int i = 0; i < 8; ++i, index >>= 8)
        out[kIndexAt + i] = static_cast<char>(index & 0xFF);
    std::memcpy(out.data() + kBeforeAt, rewrite.before.constData(), kLogRecordSize);
    std::memcpy(out.data() + kAfterAt, rewrite.after.constData(), kLogRecordSize);
    // Covers bytes 0 to 7311: the magic, the index and both images.
    const QByteArray sum = Checksum(out.constData(), kChecksumAt);
    std::memcpy(out.data() + kChecksumAt, sum.constData(), 32);
    return out;
}

std::optional<RecordRewrite> DecodeSidecar(const QByteArray& bytes)
{
    // The size test comes first, so mid(kChecksumAt) is exactly the 32 stored bytes. A sidecar
    // torn by a power cut fails here.
    if (bytes.size() != kSidecarSize || !bytes.startsWith(kMagic) ||
        Checksum(bytes.constData(), kChecksumAt) != bytes.mid(kChecksumAt))
        return std::nullopt;
    quint64 index = 0;
    for (int i = 7; i >= 0; --i)
        index = (index << 8) | static_cast<unsigned char>(bytes[kIndexAt + i]);
    // Callers keep the index in an int, so larger values are refused.
    if (index > static_cast<quint64>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return RecordRewrite{static_cast<qint64>(index), bytes.mid(kBeforeAt, kLogRecordSize),
                         bytes.mid(kAfterAt, kLogRecordSize)};
}

bool RewriteLeftUnfinished(const RecordRewrite& rewrite, const char* record)
{
    const char* before = rewrite.before.constData();
    const char* after = rewrite.after.constData();
    bool allAfter = true;
    for (qint64 i = 0; i < kLogRecordSize; ++i) {
        // A byte is tested against after first, so a byte equal in both images passes either way.
        // A byte matching neither image ends the test at once.
        if (record[i] == after[i])
            continue;
        if (record[i] != before[i])
            return false;
        allAfter = false;
    }
    // A record equal to after is not unfinished, nor is any record when before equals after, as in
    // the sidecar made by Create or Continue.
    return !allAfter;
}

void WriteSidecar(const QString& logPath, const RecordRewrite& rewrite)
{
    const QString path = SidecarPath(logPath);
    const PosixFile file = PosixFile::OpenRegular(path, O_RDWR | O_CREAT, "a log's sidecar");
    // Size 0 means the file was just made, or was empty before.
    const bool made = file.Size() == 0;
    const QByteArray bytes = EncodeSidecar(rewrite);
    file.WriteAt(bytes.constData(), bytes.size(), 0);
    // A longer old file is cut down, since ReadSidecar refuses anything past kSidecarSize bytes.
    if (file.Size() > bytes.size())
        file.TruncateRegular(bytes.size());
    // Synced before returning: the caller writes the record only after this.
    file.SyncData();
    if (made)
        SyncFolderOf(path);
}

std::optional<RecordRewrite> ReadSidecar(const QString& logPath)
{
    try {
        const PosixFile file = PosixFile::OpenRegular(SidecarPath(logPath), O_RDONLY, "a log's sidecar");
        // One byte more than a sidecar: a longer file is no sidecar.
        QByteArray bytes(kSidecarSize + 1, '\0');
        // ReadAt stops at end of file; a 7345-byte file keeps all 7345 bytes and fails the size
        // test.
        bytes.resize(file.ReadAt(bytes.data(), bytes.size(), 0));
        return DecodeSidecar(bytes);
    } catch (const EInOutError&) {
        return std::nullopt;
    }
}

QString SidecarRepairText(const QString& logPath, const RecordRewrite& rewrite)
{
    // The time of the last slot, kBlockSlots - 1, in the after image, at 8 bytes per time.
    const TDateTime minute = ReadLittleEndianDouble(rewrite.after.constData() + LogRecordLayout::SampleTimes +
                                                    8 * (kBlockSlots - 1));
    const QString when = IsPlausibleLogTime(minute) ? "the minute " + ToQDateTime(minute).toString("yyyy-MM-dd HH:mm")
                                                    : QString("a minute");
    return QString("%1, record %2: the write of %3 was cut short; completed from %4")
        .arg(logPath)
        .arg(rewrite.index)
        .arg(when, SidecarPath(logPath));
}
