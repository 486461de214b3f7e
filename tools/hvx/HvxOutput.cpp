/*
 * Buffers command output and writes it to the descriptor once 64 KiB have gathered or on Flush.
 * The first failed write is kept in failed_, so that call and every later call throw
 * HvxOutputFailed.
 */
#include "HvxOutput.h"

#include <cerrno>
#include <unistd.h>

namespace {

constexpr qsizetype kWriteAt = 1 << 16;

}  // namespace

HvxOutput::HvxOutput(int descriptor) : descriptor_(descriptor)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void HvxOutput::Write(QByteArrayView bytes)
{
    if (failed_ != 0)
        throw HvxOutputFailed{failed_};
    pending_.append(bytes);
    if (pending_.size() >= kWriteAt)
        Flush();
}

void HvxOutput::Flush()
{
    if (failed_ != 0)
        throw HvxOutputFailed{failed_};
    qsizetype done = 0;
    while (done < pending_.size()) {
        // A short write advances `done` and the loop writes the rest.
        const ssize_t n = ::write(descriptor_, pending_.constData() + done, static_cast<size_t>(pending_.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that reports zero bytes counts as EIO, and the buffer is dropped so nothing is
        // written twice.
        if (n <= 0) {
            failed_ = n < 0 ? errno : EIO;
            pending_.clear();
            throw HvxOutputFailed{failed_};
        }
        done += n;
    }
    pending_.clear();
}

qint64 HvxOutput::writeData(const char* data, qint64 size)
{
    Write(QByteArrayView(data, size));
    return size;
}
