#pragma once
// The process's zone set for one scope, as TZ gives it, and put back after.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class ScopedTz {
public:
    explicit ScopedTz(const char* zone) : saved_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTz()
    {
        qputenv("TZ", saved_);
        tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    QByteArray saved_;
};
