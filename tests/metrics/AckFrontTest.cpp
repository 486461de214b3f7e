// Acknowledging from the web front's pages, as a table over a desk that
// stands for the program: what a mail's link shows and does, what every
// wrong link gets, the signed-in user's form, and what is escaped.
#include "AckFront.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A fixed clock in milliseconds that the front reads through the desk's nowMs; kRaised, one minute
// earlier, is the raising instant that every link and token names.
constexpr qint64 kNow = 1'800'000'000'000;
constexpr qint64 kRaised = kNow - 60'000;

// One call the front made to the desk's acknowledge; kind stays empty when the signed-in user's
// form acknowledged, as the last front test expects.
struct Acknowledged {
    std::optional<AlarmKind> kind;
    QString who, reason;
};

// Stands in for the program: the lambdas from Make capture this, so a Desk must outlive the front
// built on it, and a test that changes active, now or deviation between asks changes what the
// front sees next.
struct Desk {
    AlarmOnPage deviation;
    bool active = true;
    std::vector<Acknowledged> acknowledged;
    qint64 now = kNow;

    AckDesk Make(const QString& incubator)
    {
        AckDesk desk;
        desk.incubator = incubator;
        // Only a deviation exists, and only while active is set; any other kind gets nullopt, so a
        // link naming another alarm finds nothing to show.
        desk.active = [this](AlarmKind kind) -> std::optional<AlarmOnPage> {
            if (kind != AlarmKind::Deviation || !active)
                return std::nullopt;
            return deviation;
        };
        // Records the call and marks the deviation acknowledged, so pages asked for afterwards see
        // it done.
        desk.acknowledge = [this](std::optional<AlarmKind> kind, const QString& who, const QString& reason) {
            acknowledged.push_back({kind, who, reason});
            deviation.acknowledged = true;
        };
        desk.nowMs = [this] { return now; };
        return desk;
    }
};

// Thirty-two bytes of one value; fills 7 and 8 give the front's own and a foreign secret.
std::array<unsigned char, 32> Secret(unsigned char fill)
{
    std::array<unsigned char, 32> s{};
    s.fill(fill);
    return s;
}

WebAnswer Ask(AckFront& front, const QByteArray& method, const QString& path, const QByteArray& form = {},
              const QString& user = {})
{
    WebRequest request;
    request.method = method;
    request.path = path;
    request.peer = QHostAddress("::ffff:192.0.2.7");
    // A default form is a null QByteArray, so GETs carry no body or content type, while an empty
    // but non-null form would still be sent.
    if (!form.isNull()) {
        request.contentType = "application/x-www-form-urlencoded";
        request.body = form;
    }
    std::optional<WebAnswer> answer;
    // Each route that serves the request answers it; if several did, the last answer kept would
    // win.
    for (const WebRoute& route : front.Routes())
        if (route.serves(request))
            route.answer(request, user, [&](WebAnswer a) { answer = std::move(a); });
    QElapsedTimer t;
    t.start();
    // Pumps events in short slices for up to 20 s, long enough for the slowed answers of the
    // wrong-link test.
    while (!answer && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // A request nobody answered fails the test but returns an empty answer so the test can go on.
    EXPECT_TRUE(answer) << "no answer";
    return answer ? std::move(*answer) : WebAnswer{};
}

QString PathOf(const QString& link) { return link.mid(link.indexOf("/ack/")); }

}  // namespace

TEST(AckFront, AMailLinkShowsItsAlarmAndOnlyItsFormAcknowledgesOnce)
{
    Desk desk;
    desk.deviation.kind = AlarmKind::Deviation;
    desk.deviation.since = Instant{kRaised, 3600};
    desk.deviation.temperature = 34.1;
    desk.deviation.setpoint = 37.0;
    desk.deviation.told = {"mail to tech@lab.example"};
    AckFront front(AckTokens(Secret(7)), desk.Make("incubator <3>"));
    const QString link = front.LinkFor("https://lab-pc.example:9466/", AlarmKind::Deviation, kRaised, "tech@lab.example");
    ASSERT_TRUE(link.startsWith("https://lab-pc.example:9466/ack/")) << link.toStdString();

    // Opening the link, as a mail scanner would, changes nothing.
    WebAnswer page = Ask(front, "GET", PathOf(link));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("incubator &lt;3&gt;"));
    EXPECT_FALSE(page.body.contains("incubator <3>"));
    EXPECT_TRUE(page.body.contains("34.10 °C"));
    EXPECT_TRUE(page.body.contains("tech@lab.example"));
    EXPECT_TRUE(page.body.contains("<form method=\"post\""));
    EXPECT_TRUE(desk.acknowledged.empty());

    const WebAnswer done = Ask(front, "POST", PathOf(link), "reason=door+left+open%3Cb%3E%0Aagain");
    EXPECT_EQ(done.status, 200);
    ASSERT_EQ(desk.acknowledged.size(), 1u);
    EXPECT_EQ(desk.acknowledged[0].kind, AlarmKind::Deviation);
    EXPECT_EQ(desk.acknowledged[0].who, "tech@lab.example (mail link, from 192.0.2.7)");
    EXPECT_EQ(desk.acknowledged[0].reason, "door left open<b> again");
    EXPECT_TRUE(done.body.contains("door left open&lt;b&gt; again"));

    // Spent: the same link, and another recipient's for the same raising.
    const QString other = front.LinkFor("https://lab-pc.example:9466", AlarmKind::Deviation, kRaised, "head@lab.example");
    // With the alarm shown as unacknowledged again, the 404 below can come only from the link
    // being spent.
    desk.deviation.acknowledged = false;  // even were it raised anew at the same instant
    const WebAnswer again = Ask(front, "POST", PathOf(link), "reason=x");
    EXPECT_EQ(again.status, 404);
    desk.deviation.acknowledged = true;
    EXPECT_EQ(Ask(front, "GET", PathOf(other)).status, 404);
    EXPECT_EQ(desk.acknowledged.size(), 1u);
}

TEST(AckFront, EveryWrongLinkGetsTheSameAnswerAndRepeatedOnesAreSlowed)
{
    Desk desk;
    desk.deviation.kind = AlarmKind::Deviation;
    desk.deviation.since = Instant{kRaised, 0};
    // The 50 is where the waits doubling for repeated wrong links start: 50, 100, 200, 400 ms.
    AckFront front(AckTokens(Secret(7)), desk.Make("incubator-3"), 50);
    const AckTokens ownSecret(Secret(7));
    const AckTokens otherSecret(Secret(8));
    const QString good = PathOf(front.LinkFor("http://x", AlarmKind::Deviation, kRaised, "tech@lab.example"));
    QString edited = good;
    // Swaps one character near the end between A and B, so the token keeps its length and differs
    // by one character.
    edited[edited.size() - 5] = edited[edited.size() - 5] == 'A' ? 'B' : 'A';

    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"unknown", "/ack/nothing-here"},
        {"edited", edited},
        {"another secret's", "/ack/" + otherSecret.Issue({AlarmKind::Deviation, kRaised, "tech@lab.example", kNow + 1000})},
        {"another alarm's", "/ack/" + ownSecret.Issue({AlarmKind::Communication, kRaised, "tech@lab.example", kNow + 1000})},
        {"an earlier raising's", "/ack/" + ownSecret.Issue({AlarmKind::Deviation, kRaised - 1, "tech@lab.example", kNow + 1000})},
        {"expired", "/ack/" + ownSecret.Issue({AlarmKind::Deviation, kRaised, "tech@lab.example", kNow - 1})},
        {"empty", "/ack/"},
    };
    // Stays null until the first answer; every later body must equal it, so no wrong link tells
    // which check it failed.
    QByteArray firstBody;
    QElapsedTimer t;
    t.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WebAnswer answer = Ask(front, "POST", c.path, "reason=x");
        EXPECT_EQ(answer.status, 404);
        if (firstBody.isNull())
            firstBody = answer.body;
        EXPECT_EQ(answer.body, firstBody);
    }
    // The last ones waited, 50, 100, 200 and 400 ms: seven wrong links from
    // one address.
    EXPECT_GE(t.elapsed(), 700);
    EXPECT_TRUE(desk.acknowledged.empty());

    // The alarm over: its good link fails too, and a GET never acknowledges.
    desk.active = false;
    // With the desk reporting no active alarm, even the good link answers 404.
    EXPECT_EQ(Ask(front, "GET", good).status, 404);
    desk.active = true;
    EXPECT_EQ(Ask(front, "GET", good).status, 200);
    EXPECT_EQ(Ask(front, "PUT", good).status, 405);
    EXPECT_TRUE(desk.acknowledged.empty());
}

TEST(AckFront, ASignedInUserAcknowledgesWithTheFormOfThePage)
{
    Desk desk;
    desk.deviation.kind = AlarmKind::Deviation;
    desk.deviation.since = Instant{kRaised, 0};
    AckFront front(AckTokens(Secret(7)), desk.Make("incubator-3"));

    // An empty user means nobody signed in.
    EXPECT_EQ(Ask(front, "GET", "/acknowledge").status, 403);  // nobody signed in
    const WebAnswer page = Ask(front, "GET", "/acknowledge", {}, "alice");
    ASSERT_EQ(page.status, 200);
    // Takes the page's hidden form token, which a post must send back.
    const QRegularExpression hidden("name=\"form\" value=\"([^\"]+)\"");
    const QString formToken = hidden.match(QString::fromUtf8(page.body)).captured(1);
    ASSERT_FALSE(formToken.isEmpty());

    // A post another site made, without the page's token, or with another user's.
    EXPECT_EQ(Ask(front, "POST", "/acknowledge", "reason=x", "alice").status, 403);
    // Alice's token posted as bob is refused: the token holds only for the user whose page carried
    // it.
    EXPECT_EQ(Ask(front, "POST", "/acknowledge", "reason=x&form=" + formToken.toUtf8(), "bob").status, 403);
    EXPECT_TRUE(desk.acknowledged.empty());

    EXPECT_EQ(Ask(front, "POST", "/acknowledge", "reason=checked&form=" + formToken.toUtf8(), "alice").status, 200);
    ASSERT_EQ(desk.acknowledged.size(), 1u);
    EXPECT_FALSE(desk.acknowledged[0].kind);
    EXPECT_EQ(desk.acknowledged[0].who, "alice (web, from 192.0.2.7)");
    EXPECT_EQ(desk.acknowledged[0].reason, "checked");
}

TEST(AckTokens, ATokenReadsBackOnlyWithItsSecretAndWhole)
{
    const AckTokens tokens(Secret(1));
    const AckTarget target{AlarmKind::Clock, kRaised, "tech@lab.example", kNow};
    const QString token = tokens.Issue(target);
    // The target reads back whole, its kind, raising, recipient and expiry all equal.
    EXPECT_EQ(tokens.Read(token), target);
    EXPECT_FALSE(AckTokens(Secret(2)).Read(token));
    // Changes every seventh character to x, or to y where it already is x; each edited token must
    // be refused.
    for (qsizetype i = 0; i < token.size(); i += 7) {
        QString edited = token;
        edited[i] = edited[i] == 'x' ? 'y' : 'x';
        EXPECT_FALSE(tokens.Read(edited)) << i;
    }
    // A token one character short, or a long string of one letter, reads as nothing.
    EXPECT_FALSE(tokens.Read(token.left(token.size() - 1)));
    EXPECT_FALSE(tokens.Read(QString(5000, 'A')));
}
