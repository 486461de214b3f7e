// The link in an alarm mail, end to end: the recorder mails a drift through
// msmtp to the SMTP sink, each recipient with a link of their own; opening
// the link changes nothing, its form acknowledges with a reason and the
// recipient's name, and then that link, the other recipient's, and links
// for another alarm, edited or expired all fail alike.
#include "AckTokens.h"
#include "Curl.h"
#include "MailLab.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

QString LinkIn(const QByteArray& message)
{
    static const QRegularExpression link("(http://127\\.0\\.0\\.1:[0-9]+/ack/[A-Za-z0-9_-]+)");
    return link.match(QString::fromUtf8(message)).captured(1);
}

std::optional<AckTokens> SecretOf(const QString& path)
{
    QString error;
    return AckTokens::Open(path, error);
}

}  // namespace

TEST(MailLink, TheRecipientAcknowledgesFromTheMailAndEveryOtherLinkFails)
{
    if (!HaveParts() || QStandardPaths::findExecutable("curl").isEmpty())
        GTEST_SKIP() << "needs faketime, msmtp, python3-aiosmtpd and curl (scripts/install-deps)";
    MailLab lab;
    lab.StartSink();
    Child sim(INCUBATOR_SIM_PATH, {"--link", lab.dir.filePath("incubator.tty"), "--interval", "0.5", "--setpoint",
                                   "37.00", "--start-temp", "37.00", "--drift-at", "2:120:3"});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(lab.dir.filePath("incubator.tty")); }));
    const QString address = QString("127.0.0.1:%1").arg(FreeLoopbackPort());
    auto recorder = lab.Recorder({"--name", "incubator-3", "--alarm-delay", "0", "--mail-to",
                                  "tech@lab.example,head@lab.example", "--metrics", address, "--web-url",
                                  "http://" + address, "--seal-key", lab.dir.filePath("seal.key")});
    ASSERT_TRUE(WaitUntil([&] { return AnyMail(lab.mails, "head@lab.example", "deviation alarm raised"); }, kWaitMs))
        << recorder->Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return AnyMail(lab.mails, "tech@lab.example", "deviation alarm raised"); }, kWaitMs));
    QString techLink, headLink;
    for (const Mail& mail : Mails(lab.mails)) {
        if (!mail.subject.contains("deviation alarm raised"))
            continue;
        EXPECT_TRUE(mail.to == "tech@lab.example" || mail.to == "head@lab.example") << "one recipient a mail";
        (mail.to == "tech@lab.example" ? techLink : headLink) = LinkIn(mail.message);
    }
    ASSERT_FALSE(techLink.isEmpty());
    ASSERT_FALSE(headLink.isEmpty());
    EXPECT_NE(techLink, headLink);

    // Opened, as a mail scanner or a link preview would: nothing happens.
    const CurlAnswer page = Curl({techLink});
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("incubator-3"));
    EXPECT_TRUE(page.body.contains("tech@lab.example"));
    EXPECT_TRUE(JournalTexts(lab.Journal(), "alarm-acknowledged").isEmpty());

    // Links that do not hold: edited, another alarm's, expired.
    const auto secret = SecretOf(lab.dir.filePath("web-link.key"));
    ASSERT_TRUE(secret);
    const QString token = techLink.section('/', -1);
    const auto target = secret->Read(token);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->recipient, "tech@lab.example");
    QString edited = token;
    edited[10] = edited[10] == 'Q' ? 'R' : 'Q';
    const QString base = techLink.left(techLink.lastIndexOf('/') + 1);
    AckTarget other = *target;
    other.kind = AlarmKind::Communication;
    AckTarget expired = *target;
    // The recorder's clock runs ten times as fast as this one: now has passed there.
    expired.expiresMs = QDateTime::currentMSecsSinceEpoch();
    const CurlAnswer unknown = Curl({"--data-urlencode", "reason=x", base + "nothing"});
    EXPECT_EQ(unknown.status, 404);
    for (const QString& wrong : {base + edited, base + secret->Issue(other), base + secret->Issue(expired)}) {
        SCOPED_TRACE(wrong.toStdString());
        const CurlAnswer answer = Curl({"--data-urlencode", "reason=x", wrong});
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body, unknown.body);
    }
    EXPECT_TRUE(JournalTexts(lab.Journal(), "alarm-acknowledged").isEmpty());

    // The form, with a reason.
    const CurlAnswer done = Curl({"--data-urlencode", "reason=door left open", techLink});
    EXPECT_EQ(done.status, 200) << done.body.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !JournalTexts(lab.Journal(), "alarm-acknowledged").isEmpty(); }));
    EXPECT_EQ(JournalTexts(lab.Journal(), "alarm-acknowledged").first(),
              "deviation: acknowledged by tech@lab.example (mail link, from 127.0.0.1): door left open");

    // Spent, and the alarm acknowledged: neither link does anything now.
    for (const QString& link : {techLink, headLink}) {
        const CurlAnswer answer = Curl({"--data-urlencode", "reason=again", link});
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body, unknown.body);
    }
    EXPECT_EQ(JournalTexts(lab.Journal(), "alarm-acknowledged").size(), 1);
}
