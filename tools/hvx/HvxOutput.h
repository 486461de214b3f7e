#pragma once
// Standard output as every hvx command writes it: one path, with every write
// checked here, so that output that did not arrive (a full disk, a closed
// pipe) never passes for success. The first failure ends the command:
// HvxOutputFailed goes up to RunHvx, which reports it and ends with status 1.
#include <QByteArrayView>
#include <QIODevice>

// Not a HarvixError: a command's own handlers, which name the log file that
// could not be read, let it through.
struct HvxOutputFailed {
    int error;  // errno
};

class HvxOutput final : public QIODevice {
public:
    // Writes to `descriptor`, which stays open.
    explicit HvxOutput(int descriptor);

    // Buffered up to a size, then written out.
    void Write(QByteArrayView bytes);
    // Writes out what is buffered.
    void Flush();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // For writers that take a QIODevice: failures leave as HvxOutputFailed.
    qint64 writeData(const char* data, qint64 size) override;

private:
    int descriptor_;
    QByteArray pending_;
    int failed_ = 0;
};
