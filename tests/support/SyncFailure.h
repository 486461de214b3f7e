#pragma once
// Makes fdatasync(2) fail with a chosen errno while an instance lives, in
// the test program that links SyncFailure.cpp: that file defines fdatasync,
// which the program's own code then calls instead of the C library's.
class ScopedSyncFailure {
public:
    explicit ScopedSyncFailure(int err);
    ~ScopedSyncFailure();
    ScopedSyncFailure(const ScopedSyncFailure&) = delete;
    ScopedSyncFailure& operator=(const ScopedSyncFailure&) = delete;
};

// Makes writes that would grow a file beyond `bytes` fail with EFBIG while
// an instance lives (RLIMIT_FSIZE, with SIGXFSZ ignored): a disk that fills
// up and is freed again, without privileges.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(long long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    long long saved_ = 0;
    void (*savedHandler_)(int) = nullptr;
};
