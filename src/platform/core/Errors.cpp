/*
 * Builds the messages of the run-time I/O errors and maps errno values onto their codes. System
 * errors outside the mapped set are kept as kIoSystemErrorBase plus errno.
 */
#include "Errors.h"

#include <cerrno>
#include <cstring>

EInOutError::EInOutError(int code, QString path)
    : HarvixError(IoErrorMessage(code)), code_(code), path_(std::move(path))
{
}

EInOutError::EInOutError(int code, QString message, QString path)
    : HarvixError(std::move(message)), code_(code), path_(std::move(path))
{
}

QString IoErrorMessage(int code)
{
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    case kIoNotRegularFile: return "Not a regular file";
    default:
        // Only codes above the base take the system text. So 1000 itself, and kIoExportIsTheLog,
        // which has no case here, both read "I/O error <code>".
        if (code > kIoSystemErrorBase)
            return QString::fromLocal8Bit(std::strerror(code - kIoSystemErrorBase));
        return QString("I/O error %1").arg(code);
    }
}

int IoCodeFromErrno(int err)
{
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return 5;
    case ENOSPC:
    case EDQUOT: return 101;
    // The others in the system's own words: an I/O error of the disk is not
    // a denied access.
    default: return kIoSystemErrorBase + err;
    }
}

// Converts errno to a run-time code and always throws.
void RaiseLastOSError(int err, const QString& path) { throw EInOutError(IoCodeFromErrno(err), path); }

QString MessageNamingFile(const EInOutError& e)
{
    return e.Path().isEmpty() ? e.Message() : e.Path() + ": " + e.Message();
}

QString ErrorReportText(const QString& message)
{
    // Text that ends in a character sorting at or below the full stop, such as '.', '!' or ')', is
    // kept as it is; "Disk full" becomes "Disk full.".
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + '.';
    return message;
}
