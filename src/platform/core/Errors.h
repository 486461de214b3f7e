#pragma once
// The run-time errors that file operations and conversions raise.
#include <QString>
#include <exception>
#include <string>

// Carries its text both as QString (for the error report) and UTF-8 (what()).
class HarvixError : public std::exception {
public:
    explicit HarvixError(QString message)
        : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// The run-time I/O error: 2 file not found, 3 invalid filename, 4 too many open
// files, 5 access denied, 100 read beyond end, 101 disk full, 106 invalid
// numeric input. A system error outside those has the code
// kIoSystemErrorBase + errno and the system's own text ("Input/output
// error"); any other code reads "I/O error <code>". The file the error is
// about, where known, goes with it for messages that name it.
class EInOutError : public HarvixError {
public:
    explicit EInOutError(int code, QString path = {});
    EInOutError(int code, QString message, QString path);
    int ErrorCode() const { return code_; }
    const QString& Path() const { return path_; }

private:
    int code_;
    QString path_;
};

inline constexpr int kIoSystemErrorBase = 1000;
// Not a regular file: a FIFO, a device or a folder where a log should be.
inline constexpr int kIoNotRegularFile = 150;
// An export whose file would be the log it is made from.
inline constexpr int kIoExportIsTheLog = 152;

QString IoErrorMessage(int code);
// The run-time error code for an errno value of a failed system call.
int IoCodeFromErrno(int err);
[[noreturn]] void RaiseLastOSError(int err, const QString& path = {});
// "<path>: <message>", or the message alone when the error names no file.
QString MessageNamingFile(const EInOutError& e);

class EConvertError : public HarvixError {
public:
    using HarvixError::HarvixError;
};

// The text of the default error report: a full stop is added when the last
// character sorts above the full stop (letters and digits do).
QString ErrorReportText(const QString& message);
