#pragma once
// Long reads refuse anything that is not a plain file: a FIFO or a device
// named by mistake would otherwise block the reader or never end.
#include "Errors.h"

#include <QString>

class NotARegularFileError : public HarvixError {
public:
    using HarvixError::HarvixError;
};

// Opens `path` without blocking (O_NONBLOCK) and checks with fstat that it is
// a regular file. Raises EInOutError when it cannot be opened and
// NotARegularFileError, whose message names the file and what it is, when it
// is something else.
void RequireRegularFile(const QString& path);
