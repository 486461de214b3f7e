// Addresses as users write them after --metrics.
#include "ListenAddress.h"

#include <gtest/gtest.h>

TEST(ListenAddress, ReadsEachFormAndListensOnTheLoopbackUnlessTold)
{
    // `written` is the form ListenAddressText gives back. The host is compared as a QHostAddress,
    // not as text.
    const struct {
        const char* text;
        const char* host;
        quint16 port;
        const char* written;
    } cases[] = {
        {"127.0.0.1:9464", "127.0.0.1", 9464, "127.0.0.1:9464"},
        {":9464", "127.0.0.1", 9464, "127.0.0.1:9464"},
        {"9464", "127.0.0.1", 9464, "127.0.0.1:9464"},
        {" 9464 ", "127.0.0.1", 9464, "127.0.0.1:9464"},
        {"localhost:9470", "127.0.0.1", 9470, "127.0.0.1:9470"},
        {"0.0.0.0:9464", "0.0.0.0", 9464, "0.0.0.0:9464"},
        {"192.168.10.5:80", "192.168.10.5", 80, "192.168.10.5:80"},
        {"[::1]:9464", "::1", 9464, "[::1]:9464"},
        {"[::]:9464", "::", 9464, "[::]:9464"},
        {"127.0.0.1:0", "127.0.0.1", 0, "127.0.0.1:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const std::optional<ListenAddress> a = ParseListenAddress(c.text, error);
        ASSERT_TRUE(a) << error.toStdString();
        EXPECT_EQ(a->Host, QHostAddress(QString(c.host)));
        EXPECT_EQ(a->Port, c.port);
        EXPECT_EQ(ListenAddressText(a->Host, a->Port), c.written);
    }
}

TEST(ListenAddress, RefusesWhatIsNoAddressAndSaysWhy)
{
    // Each reason must appear in the error. 65536 is one past the quint16 range. A host name other
    // than localhost is refused rather than looked up. A bare IPv6 address with a port is refused
    // because its last colon cannot be told from the port separator.
    const std::pair<const char*, const char*> cases[] = {
        {"", "not a port number"},
        {":", "not a port number"},
        {"127.0.0.1:", "not a port number"},
        {"9464x", "not a port number"},
        {"-1", "not a port number"},
        {"127.0.0.1:65536", "'65536' is not a port number"},
        {"metrics.example:9464", "'metrics.example' is not an IP address"},
        {"300.1.1.1:9464", "is not an IP address"},
        {"::1:9464", "IPv6 address in brackets"},
        {"[::1]9464", "[IPv6]:PORT"},
        {"[::1", "[IPv6]:PORT"},
    };
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(text);
        QString error;
        EXPECT_FALSE(ParseListenAddress(text, error));
        EXPECT_TRUE(error.contains(why)) << error.toStdString();
        // The error also quotes the whole text as given, including an empty one.
        EXPECT_TRUE(error.contains(QString("'%1'").arg(text))) << error.toStdString();
    }
}
