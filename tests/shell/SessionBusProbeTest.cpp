// The session bus asked before Qt is: a bus that takes the connection and
// never answers is told apart, within the time given, from one that answers
// and from one that is not there. Real sockets in a temporary folder.
#include "SessionBusProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A socket listening at `name` (a path, or an abstract name) whose
// connections wait in its backlog, never taken; or, when it `answers`, whose
// first connection is taken and answered as a bus answers AUTH.
class FakeBus {
public:
    FakeBus(const QByteArray& name, bool abstract, bool answers) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path + (abstract ? 1 : 0), name.constData(), static_cast<size_t>(name.size()));
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&a), length), 0) << std::strerror(errno);
        EXPECT_EQ(::listen(fd_, 4), 0);
        if (answers)
            answerer_ = std::thread([fd = fd_] {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0)
                    return;
                char ask[64];
                if (::read(c, ask, sizeof ask) > 0)
                    [[maybe_unused]] const ssize_t n = ::write(c, "REJECTED EXTERNAL\r\n", 19);
                ::close(c);
            });
    }
    ~FakeBus()
    {
        ::shutdown(fd_, SHUT_RDWR);  // ends a waiting accept
        if (answerer_.joinable())
            answerer_.join();
        ::close(fd_);
    }

private:
    int fd_;
    std::thread answerer_;
};

}  // namespace

TEST(SessionBusProbe, ABusThatTakesTheConnectionAndNeverAnswersIsToldApart)
{
    QTemporaryDir dir(QDir::tempPath() + "/bus probe XXXXXX");  // a blank, escaped in the address
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray abstractName = "harvix-test-bus-" + QByteArray::number(::getpid());
    const FakeBus silent(folder + "/silent", false, false);
    const FakeBus answering(folder + "/answering", false, true);
    const FakeBus silentAbstract(abstractName, true, false);
    const QByteArray at = "unix:path=" + folder.toPercentEncoding("/");
    const struct {
        const char* name;
        QByteArray address;
        bool answers;
    } cases[] = {
        {"silent", at + "/silent", false},
        {"silent, with a guid", at + "/silent,guid=0123456789abcdef0123456789abcdef", false},
        {"silent, behind an address where nothing listens", at + "/none;" + at + "/silent", false},
        {"silent, an abstract name", "unix:abstract=" + abstractName, false},
        {"answering", at + "/answering", true},
        {"nothing listening", at + "/none", true},
        {"an address of another kind", "tcp:host=127.0.0.1,port=1", true},
        {"no address", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(SessionBusAnswers(c.address, 300), c.answers);
        EXPECT_LT(t.elapsed(), 3000);
    }
}
