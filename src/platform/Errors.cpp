/*
 * Turns errno values of failed system calls into the run-time I/O codes, turns those codes into
 * messages, and throws them as EInOutError; it also ends report messages with a full stop.
 */
#include "Errors.h"

#include <cerrno>

EInOutError::EInOutError(int code) : HarvixError(IoErrorMessage(code)), code_(code) {}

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
    default: return QString("I/O error %1").arg(code);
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
    case EISDIR:
    case ETXTBSY: return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    // An errno with no mapping becomes the code unchanged.
    default: return err;
    }
}

void RaiseLastOSError(int err) { throw EInOutError(IoCodeFromErrno(err)); }

QString ErrorReportText(const QString& message)
{
    // The comparison uses UTF-16 values and '.' is 0x2E: "Disk full" becomes "Disk full.", while
    // text ending in ')' (0x29) or '!' (0x21) gets no full stop added.
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + '.';
    return message;
}
