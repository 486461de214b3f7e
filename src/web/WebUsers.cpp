/*
 * Checks Basic credentials against bcrypt hashes without holding up the calling thread. Check
 * first looks for a keyed hash of the user and password among recent matches and answers at once
 * on a hit. Otherwise it runs crypt_r on a pool of one thread and posts the verdict back to the
 * context's thread. waiting_ and matched_ change only there, so both are touched from that one
 * thread.
 */
#include "WebUsers.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <crypt.h>
#include <memory>
#include <sodium.h>

namespace {

// Checked against when the user is unknown, so that the answer takes as
// long as for a known user with a wrong password.
constexpr const char* kDecoyHash = "$2y$10$go8itBszSa0aTrPcQfRqQeVyL5nvohPqJYeguVS612Zf7M0xaxkQm";

// Remembered matches; past this the memory starts again, costing one more
// check each.
constexpr std::size_t kMaxRemembered = 256;
// Checks waiting at once; more are answered Busy (503).
constexpr int kMaxWaiting = 8;

}  // namespace

std::optional<BasicCredentials> ReadBasicCredentials(const QByteArray& headerValue)
{
    const QByteArray value = headerValue.trimmed();
    // The scheme is matched without regard to case; any scheme but Basic gives none.
    if (value.size() < 6 || qstrnicmp(value.constData(), "basic ", 6) != 0)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray pair = decoded.decoded;
    const qsizetype colon = pair.indexOf(':');
    // No colon, or a colon at 0 (an empty user), gives none; the password is everything after the
    // first colon, further colons included.
    if (colon <= 0)
        return std::nullopt;
    return BasicCredentials{QString::fromUtf8(pair.left(colon)), pair.mid(colon + 1)};
}

bool PasswordMatchesBcrypt(const QByteArray& password, const QByteArray& hash)
{
    auto data = std::make_unique<crypt_data>();
    // crypt_r needs this field zeroed before its first use of the data.
    data->initialized = 0;
    const char* result = crypt_r(password.constData(), hash.constData(), data.get());
    // A null, or a result starting with *, marks a failed crypt_r, such as one given a malformed
    // hash.
    if (!result || result[0] == '*')
        return false;
    const QByteArray computed(result);
    // The lengths are compared first, then the whole string in constant time.
    const bool same = computed.size() == hash.size() && sodium_memcmp(computed.constData(), hash.constData(), hash.size()) == 0;
    sodium_memzero(data.get(), sizeof(crypt_data));
    return same;
}

WebUsers::WebUsers(std::map<QString, QByteArray> hashes) : hashes_(std::move(hashes))
{
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    // A random key for each instance, so a remembered digest means nothing outside this process or
    // after a restart.
    randombytes_buf(cacheKey_.data(), cacheKey_.size());
    // One thread, so bcrypt checks run one after another.
    checks_.setMaxThreadCount(1);
}

// Waits for queued and running checks, whose tasks capture this.
WebUsers::~WebUsers() { checks_.waitForDone(); }

WebUsers::Digest WebUsers::Remembered(const BasicCredentials& credentials) const
{
    // The NUL keeps user "ab" with password "c" apart from user "a" with password "bc".
    const QByteArray both = credentials.user.toUtf8() + '\0' + credentials.password;
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(both.constData()),
                       static_cast<unsigned long long>(both.size()), cacheKey_.data(), cacheKey_.size());
    return digest;
}

void WebUsers::Check(const BasicCredentials& credentials, QObject* context, std::function<void(Verdict)> done)
{
    const Digest digest = Remembered(credentials);
    if (matched_.count(digest)) {
        done(Verdict::Allowed);
        return;
    }
    // Up to 8 checks wait at once; a 9th is answered Busy at once, with no check.
    if (waiting_ >= kMaxWaiting) {
        done(Verdict::Busy);
        return;
    }
    const auto known = hashes_.find(credentials.user);
    const QByteArray hash = known == hashes_.end() ? QByteArray(kDecoyHash) : known->second;
    const bool userKnown = known != hashes_.end();
    ++waiting_;
    QPointer<QObject> guard(context);
    checks_.start([this, guard, digest, hash, userKnown, password = credentials.password, done = std::move(done)] {
        // The check runs even for an unknown user, so both cases cost one bcrypt check before
        // userKnown decides.
        const bool matches = PasswordMatchesBcrypt(password, hash) && userKnown;
        // Posts to the context's thread, or to the application object when the context is already
        // gone, in which case the guard drops the answer.
        QMetaObject::invokeMethod(
            guard.data() ? guard.data() : QCoreApplication::instance(),
            [this, guard, digest, matches, done] {
                // `context` owns these users: gone, there is nothing to tell.
                if (!guard)
                    return;
                --waiting_;
                if (matches) {
                    if (matched_.size() >= kMaxRemembered)
                        matched_.clear();
                    matched_.insert(digest);
                }
                done(matches ? Verdict::Allowed : Verdict::Refused);
            },
            Qt::QueuedConnection);
    });
}
