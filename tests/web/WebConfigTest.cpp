// The web configuration as a lab writes it: certificates made by openssl,
// hashes made by htpasswd and mkpasswd, each wrong file refused with its
// reason; and the passwords checked as the system checks bcrypt.
#include "WebConfig.h"
#include "WebUsers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Failures are reported with EXPECT, so the test continues and gets back whatever standard output
// was read. That output is trimmed of its final newline.
QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed();
}

// With -nbB, htpasswd prints "user:hash" using bcrypt, and -C 4 sets the lowest cost, which keeps
// the test fast. The hash is everything after the first colon.
QByteArray HtpasswdHash(const QString& user, const QString& password)
{
    const QByteArray line = RunTool("htpasswd", {"-nbB", "-C", "4", user, password});
    return line.mid(line.indexOf(':') + 1);
}

// Truncate is needed so that a case shorter than the one before it does not keep the tail of the
// earlier text.
void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Each test gets a fresh directory with a self-signed P-256 certificate and key for localhost,
// valid for two days, and a bcrypt hash of the user "tech" with the password "night shift".
class WebConfigFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RunTool("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        Path("web.key"), "-out", Path("web.crt"), "-days", "2", "-subj", "/CN=localhost"});
        // The key is limited to read and write by its owner, so every good case passes the mode
        // check that refuses shared.key.
        QFile::setPermissions(Path("web.key"), QFile::ReadOwner | QFile::WriteOwner);
        hash = HtpasswdHash("tech", "night shift");
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QByteArray hash;
};

}  // namespace

TEST_F(WebConfigFiles, AGoodFileGivesTlsAndUsersAndEveryFaultIsNamed)
{
    const QByteArray tls = "tls_server_config:\n  cert_file: web.crt\n  key_file: web.key\n";
    const QByteArray users = "basic_auth_users:\n  tech: " + hash + "\n";
    // The copy is readable by others, which gives mode 0604: owner read and write (6), nothing for
    // the group, and read for others (4).
    QFile::copy(Path("web.key"), Path("shared.key"));
    QFile::setPermissions(Path("shared.key"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    Write(Path("notpem.crt"), "not a certificate\n");

    // Each case is either expected to be read or expected to be refused with an error that names
    // both its problem and the file's path.
    const struct {
        const char* name;
        QByteArray text;
        const char* problem;  // empty: read
    } cases[] = {
        {"TLS and a user", tls + "  min_version: TLS13\n" + users, ""},
        {"users alone", users, ""},
        {"an empty file", "", ""},
        {"a field of another exporter", tls + "  client_ca_file: ca.crt\n", "unknown field \"client_ca_file\""},
        {"an unknown section", "http_server_config:\n  http2: true\n", "unknown field \"http_server_config\""},
        {"TLS 1.0", tls + "  min_version: TLS10\n", "min_version TLS10 is not offered"},
        {"a key others may read", "tls_server_config:\n  cert_file: web.crt\n  key_file: shared.key\n", "has mode 0604"},
        {"no key", "tls_server_config:\n  cert_file: web.crt\n  key_file: missing.key\n", "cannot read key_file"},
        {"no key named", "tls_server_config:\n  cert_file: web.crt\n", "needs cert_file and key_file"},
        {"a certificate that is not one", "tls_server_config:\n  cert_file: notpem.crt\n  key_file: web.key\n",
         "holds no certificate"},
        {"a hash in another scheme", "basic_auth_users:\n  tech: '{SHA}5en6G6MezRroT3XKqkdPOmY/BfQ='\n",
         "the hash of \"tech\" is not bcrypt"},
        {"a password instead of a hash", "basic_auth_users:\n  tech: night shift\n", "is not bcrypt"},
        {"a list, not a mapping", "- tls_server_config\n", "must be a mapping"},
        {"not YAML", "tls_server_config: [\n", "not YAML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Path("web.yml"), c.text);
        QString error;
        const auto config = ReadWebConfig(Path("web.yml"), error);
        // An empty problem text marks a case that must be read without an error.
        if (*c.problem == '\0') {
            ASSERT_TRUE(config) << error.toStdString();
        } else {
            EXPECT_FALSE(config);
            EXPECT_TRUE(error.contains(c.problem)) << error.toStdString();
            EXPECT_TRUE(error.contains(Path("web.yml"))) << error.toStdString();
        }
    }

    // The good file is read again to check what was taken from it: a chain of one certificate, a
    // loaded key, TLS 1.2 or later when no min_version is given, and the user's hash kept exactly
    // as written.
    Write(Path("web.yml"), tls + users);
    QString error;
    const auto config = ReadWebConfig(Path("web.yml"), error);
    ASSERT_TRUE(config && config->tls);
    EXPECT_EQ(config->tls->chain.size(), 1);
    EXPECT_FALSE(config->tls->key.isNull());
    EXPECT_EQ(config->tls->minimum, QSsl::TlsV1_2OrLater);
    EXPECT_EQ(config->users.at("tech"), hash);
}

// The bcrypt hashes from htpasswd and from mkpasswd must both be recognised. For each one, only
// the exact password matches: a change in the case of one letter fails, and so does an empty
// password.
TEST(WebPasswords, HashesOfTheSystemsToolsAreCheckedAndCredentialsRead)
{
    const QByteArray htpasswd = HtpasswdHash("tech", "night shift");
    const QByteArray mkpasswd = RunTool("mkpasswd", {"-m", "bcrypt", "-R", "4", "night shift"});
    for (const QByteArray& hash : {htpasswd, mkpasswd}) {
        SCOPED_TRACE(hash.toStdString());
        EXPECT_TRUE(IsBcryptHash(hash));
        EXPECT_TRUE(PasswordMatchesBcrypt("night shift", hash));
        EXPECT_FALSE(PasswordMatchesBcrypt("night shifT", hash));
        EXPECT_FALSE(PasswordMatchesBcrypt("", hash));
    }

    // The scheme name is matched without regard to case. The password is everything after the
    // first colon, so "a:b" is kept whole. A missing colon, an empty user, base64 that cannot be
    // read, another scheme or an empty header each give no credentials.
    const struct {
        QByteArray header;
        std::optional<std::pair<QString, QByteArray>> read;
    } cases[] = {
        {"Basic " + QByteArray("tech:night shift").toBase64(), std::pair<QString, QByteArray>{"tech", "night shift"}},
        {"basic " + QByteArray("tech:a:b").toBase64(), std::pair<QString, QByteArray>{"tech", "a:b"}},
        {"Basic " + QByteArray("tech").toBase64(), std::nullopt},
        {"Basic " + QByteArray(":pw").toBase64(), std::nullopt},
        {"Basic !!!", std::nullopt},
        {"Bearer abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        const auto read = ReadBasicCredentials(c.header);
        ASSERT_EQ(read.has_value(), c.read.has_value());
        if (read) {
            EXPECT_EQ(read->user, c.read->first);
            EXPECT_EQ(read->password, c.read->second);
        }
    }
}
