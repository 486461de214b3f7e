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
// numeric input; any other code reads "I/O error <code>".
class EInOutError : public HarvixError {
public:
    explicit EInOutError(int code);
    int ErrorCode() const { return code_; }

private:
    int code_;
};

QString IoErrorMessage(int code);
// The run-time error code for an errno value of a failed system call.
int IoCodeFromErrno(int err);
[[noreturn]] void RaiseLastOSError(int err);

class EConvertError : public HarvixError {
public:
    using HarvixError::HarvixError;
};

// The text of the default error report: a full stop is added when the last
// character sorts above the full stop (letters and digits do).
QString ErrorReportText(const QString& message);
