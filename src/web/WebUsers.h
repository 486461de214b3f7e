#pragma once
// The users of a web configuration and their passwords, checked as the
// system checks bcrypt (crypt_r of libxcrypt) and compared in constant
// time. A bcrypt check costs tens of milliseconds on purpose, so it runs on
// a thread of its own, one at a time, never on the thread that samples and
// logs; a password that matched is remembered (as a keyed hash, never the
// password) so that a scraper's every request does not pay for it again.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>

struct BasicCredentials {
    QString user;
    QByteArray password;
};

// The user and password of an "Authorization: Basic ..." header's value;
// none when it is another scheme or malformed.
std::optional<BasicCredentials> ReadBasicCredentials(const QByteArray& headerValue);

// Whether `password` matches the bcrypt `hash` (the slow part).
bool PasswordMatchesBcrypt(const QByteArray& password, const QByteArray& hash);

class WebUsers {
public:
    enum class Verdict { Allowed, Refused, Busy };

    explicit WebUsers(std::map<QString, QByteArray> hashes);
    ~WebUsers();
    WebUsers(const WebUsers&) = delete;
    WebUsers& operator=(const WebUsers&) = delete;

    bool Any() const { return !hashes_.empty(); }

    // Calls `done` on `context`'s thread (which must own these users), at once when the password is
    // known to match, else after the check; Busy while too many checks
    // wait already.
    void Check(const BasicCredentials& credentials, QObject* context, std::function<void(Verdict)> done);

private:
    using Digest = std::array<unsigned char, 32>;
    Digest Remembered(const BasicCredentials& credentials) const;

    std::map<QString, QByteArray> hashes_;
    std::array<unsigned char, 32> cacheKey_{};
    std::set<Digest> matched_;
    QThreadPool checks_;
    int waiting_ = 0;
};
