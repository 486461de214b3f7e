// hvx qualify run on this build tree, as a lab runs it on its installation.
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    // As one line, without the font's ligatures.
    return QString::fromUtf8(p.readAllStandardOutput())
        .replace(QChar(0xFB01), "fi")
        .replace(QChar(0xFB00), "ff")
        .replace(QChar(0xFB02), "fl")
        .simplified();
}

// A qualification started beside others; its protocol read when it ends.
struct QualifyRun {
    explicit QualifyRun(const QString& out) : pdf(out) {}
    void Start(const QStringList& arguments)
    {
        // The scratch folders that failed runs keep go into the test's own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", QFileInfo(pdf).path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(HVX_PATH, QStringList{"qualify", "--out", pdf} + arguments);
    }
    // The verdict of each step by its id.
    std::map<QString, QString> Verdicts() const
    {
        std::map<QString, QString> verdicts;
        const QJsonObject protocol = QJsonDocument::fromJson(Bytes(Json())).object();
        for (const QJsonValue& step : protocol["steps"].toArray())
            verdicts[step["id"].toString()] = step["result"].toString();
        return verdicts;
    }
    QString Json() const { return pdf.left(pdf.size() - 4) + ".json"; }
    int Finish()
    {
        if (!process.waitForFinished(300000))
            return -1;
        output = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString pdf;
    QProcess process;
    QString output;
};

// Steps that need not pass: the clock's notice (test machines seldom keep
// time) and the package's check, which a build tree is not.
bool Passed(const QString& verdict) { return verdict == "pass" || verdict == "notice" || verdict == "not applicable"; }

TEST(Qualify, EveryStepPassesOnThisBuild)
{
    QTemporaryDir dir;
    QualifyRun run(dir.filePath("protocol.pdf"));
    run.Start({"--build", BUILD_DIR});
    ASSERT_EQ(run.Finish(), 0) << run.output.toStdString();

    const QJsonObject protocol = QJsonDocument::fromJson(Bytes(run.Json())).object();
    EXPECT_EQ(protocol["result"].toString(), "pass");
    const QJsonArray steps = protocol["steps"].toArray();
    ASSERT_EQ(steps.size(), 15);
    const QString text = PdfText(run.pdf);
    for (const QJsonValue& step : steps) {
        const QString id = step["id"].toString();
        EXPECT_TRUE(Passed(step["result"].toString())) << id.toStdString() << ": " << step["observed"].toString().toStdString();
        EXPECT_TRUE(text.contains(id + " " + step["title"].toString() + " \u2014 ")) << id.toStdString();
    }
    EXPECT_EQ(steps[1]["result"].toString(), "not applicable");
    EXPECT_TRUE(steps[1]["observed"].toString().startsWith("not a package: skipped"));
    EXPECT_TRUE(text.contains("Performed by"));
    EXPECT_TRUE(text.contains("Reviewed by"));
    const QByteArray digest = QCryptographicHash::hash(Bytes(run.pdf), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(Bytes(run.pdf + ".sha256"), digest + "  protocol.pdf\n");
    // A run that passed leaves no scratch folder behind.
    EXPECT_FALSE(QDir(protocol["scratch"].toString()).exists());
}

// One broken part a run, all at once: the step it breaks fails and says
// why on the page; the others pass.
TEST(Qualify, ABrokenPartFailsItsStepAlone)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    // A sendmail that refuses.
    Write(d.filePath("sendmail"), "#!/bin/sh\necho 'relay refused by the test' >&2\nexit 75\n", true);
    // A log folder that cannot be made: its parent is a file.
    Write(d.filePath("not-a-folder"), "");
    // A copy of the tree with one program changed after the build.
    const QDir copy(d.filePath("tree"));
    for (const char* file : {"qualify-manifest.sha256", "tools/hvx/hvx", "tools/recorder/harvix-recorder",
                                "tools/ctl/harvix-ctl", "tools/incubator-sim/incubator-sim"}) {
        QDir().mkpath(QFileInfo(copy.filePath(file)).path());
        ASSERT_TRUE(QFile::copy(QDir(BUILD_DIR).filePath(file), copy.filePath(file))) << file;
    }
    QFile ctl(copy.filePath("tools/ctl/harvix-ctl"));
    ASSERT_TRUE(ctl.open(QIODevice::Append));
    ctl.write("x");
    ctl.close();

    const QString iq = "IQ1,IQ2,IQ3,IQ4,IQ5,IQ6,IQ7";
    struct Case {
        QString name;
        QStringList arguments;
        QString failed;  // the step that must fail
        QString why;     // what the page must say of it
    };
    const Case cases[] = {
        {"sendmail fails", {"--build", BUILD_DIR, "--mail-to", "qa@lab.example", "--sendmail", d.filePath("sendmail")},
         "OQ3", "relay refused by the test"},
        {"log folder cannot be written", {"--build", BUILD_DIR, "--log-folder", d.filePath("not-a-folder/log"), "--steps", iq + ",OQ1"},
         "OQ1", "cannot write the log"},
        {"file changed after the build", {"--build", copy.path(), "--steps", iq}, "IQ3", "tools/ctl/harvix-ctl (SHA-256 differs)"},
    };
    std::vector<std::unique_ptr<QualifyRun>> runs;
    for (const Case& c : cases) {
        runs.push_back(std::make_unique<QualifyRun>(d.filePath(QString(c.failed) + ".pdf")));
        runs.back()->Start(c.arguments);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        QualifyRun& run = *runs[i];
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(run.Finish(), 1) << run.output.toStdString();
        const std::map<QString, QString> verdicts = run.Verdicts();
        ASSERT_EQ(verdicts.size(), 15u);
        for (const auto& [id, verdict] : verdicts) {
            if (id == c.failed)
                EXPECT_EQ(verdict, "fail");
            else if (c.arguments.contains("--steps") && !c.arguments.last().split(',').contains(id))
                EXPECT_EQ(verdict, "not run") << id.toStdString();
            else
                EXPECT_TRUE(Passed(verdict)) << id.toStdString() << " " << verdict.toStdString() << "\n" << run.output.toStdString();
        }
        const QString text = PdfText(run.pdf);
        EXPECT_TRUE(text.contains(c.failed + " FAILED: ")) << text.toStdString();
        EXPECT_TRUE(text.section(c.failed + " FAILED: ", 1).contains(c.why)) << text.toStdString();
    }
}

}  // namespace
