// The seal key's file: made once, kept private, found where a service and a
// user expect it.
#include "SealKey.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Only the permission bits are kept, because the mask 0777 drops the file-type bits. If stat
// cannot read the path, the zeroed struct gives 0, and none of the expectations below match 0.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// The first call makes both missing folders and the key. The file gets mode 0600 and its folder
// 0700. The second call on the same path loads the same pair and does not make a new one.
TEST(SealKey, IsMadeOnceWithItsFolderAndKeptPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state/harvix/seal.key");
    QString error;
    const auto made = LoadOrCreateSealKey(path, error);
    ASSERT_TRUE(made) << error.toStdString();
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(dir.filePath("state/harvix")), 0700u);
    const auto again = LoadOrCreateSealKey(path, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey, made->publicKey);
    EXPECT_EQ(again->secretKey, made->secretKey);
    const auto text = PublicKeyText(made->publicKey);
    // Base64 turns every 3 bytes into 4 characters, rounding up and padding with '='. So 44
    // characters hold 31 to 33 bytes. The text must also parse back to the very same key.
    EXPECT_EQ(text.size(), 44);
    EXPECT_EQ(ParsePublicKey(text), made->publicKey);
}

// Every rejected file keeps its bytes, so LoadOrCreateSealKey never overwrites a file that fails
// to load. Its message names both the reason and the path.
TEST(SealKey, FilesThatAreNoPrivateKeyAreRefusedAndLeftAlone)
{
    QTemporaryDir dir;
    QString error;
    const QString good = dir.filePath("good.key");
    ASSERT_TRUE(LoadOrCreateSealKey(good, error));
    // The content is a valid key. Only the mode 0644, which lets others read it, sets it apart
    // from good.key.
    QFile(good).copy(dir.filePath("open.key"));
    chmod(QFile::encodeName(dir.filePath("open.key")).constData(), 0644);

    struct Case {
        const char* name;
        QByteArray bytes;  // written with mode 0600; empty: not written
        const char* said;
    } cases[] = {
        {"open.key", {}, "readable by others"},
        {"text.key", "hello\n", "not a seal key"},
        {"short.key", "harvix-seal-key 1\nAAAA\n", "not a seal key"},
        {"empty.key", "\n", "not a seal key"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        // open.key has no bytes in its case, so it is not rewritten here and keeps the copy and
        // mode set above.
        if (!c.bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            f.close();
            chmod(QFile::encodeName(path).constData(), 0600);
        }
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        error.clear();
        EXPECT_FALSE(LoadOrCreateSealKey(path, error)) << c.name;
        EXPECT_TRUE(error.contains(c.said)) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << c.name;
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before) << c.name;
    }
    // LoadSealKey, unlike LoadOrCreateSealKey, fails on a missing file and leaves nothing behind.
    EXPECT_FALSE(LoadSealKey(dir.filePath("missing.key"), error));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.key")));
    EXPECT_FALSE(ParsePublicKey("not base64!"));
    // Thirty-one bytes of well-formed base64 also make 44 characters, yet they are refused. So the
    // check does not rest on the text's length alone.
    EXPECT_FALSE(ParsePublicKey(QByteArray(31, 'x').toBase64()));
}

// STATE_DIRECTORY wins, and only its first colon-separated entry is used. Otherwise XDG_STATE_HOME
// is used, but only if it is absolute. Otherwise the path is HOME/.local/state. The last two get
// "harvix" added below them.
TEST(SealKey, LivesInTheServiceStateFolderElseTheUsersState)
{
    const QByteArray home = qgetenv("HOME");
    struct Case {
        const char* state;
        const char* xdg;
        QString expected;
    } cases[] = {
        {"/var/lib/harvix", "/home/u/.state", "/var/lib/harvix/seal.key"},
        {"/var/lib/harvix:/var/lib/other", "", "/var/lib/harvix/seal.key"},
        {"", "/home/u/.state", "/home/u/.state/harvix/seal.key"},
        {"", "relative/state", QString::fromLocal8Bit(home) + "/.local/state/harvix/seal.key"},
        {"", "", QString::fromLocal8Bit(home) + "/.local/state/harvix/seal.key"},
    };
    // Both variables are saved and put back after the loop, so later tests in this process see the
    // environment as it was.
    const QByteArray oldState = qgetenv("STATE_DIRECTORY"), oldXdg = qgetenv("XDG_STATE_HOME");
    for (const Case& c : cases) {
        qputenv("STATE_DIRECTORY", c.state);
        qputenv("XDG_STATE_HOME", c.xdg);
        EXPECT_EQ(DefaultSealKeyPath(), c.expected) << c.state << " " << c.xdg;
    }
    qputenv("STATE_DIRECTORY", oldState);
    qputenv("XDG_STATE_HOME", oldXdg);
}

}  // namespace
