#pragma once
// A lab's mail as the tests set it up: msmtp as the system's sendmail, in a
// private home, handing mail to a local SMTP sink that writes each message
// to a file; and the recorder started to tell people through it.
#include "RecorderProcess.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

inline const QString kMsmtp = "/usr/bin/msmtp";
inline const QString kPython = "/usr/bin/python3";

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions mode = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (mode)
        f.setPermissions(mode);
}

inline quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The mails the sink received: the envelope's recipients and the message.
struct Mail {
    QString to;
    QString subject;
    QByteArray message;
};

inline QString DecodedSubject(QByteArray message)
{
    // SMTP carries lines with CR LF.
    message.replace("\r\n", "\n");
    QByteArray subject;
    bool in = false;
    const qsizetype headerEnd = message.indexOf("\n\n");
    for (const QByteArray& line : message.left(headerEnd < 0 ? message.size() : headerEnd).split('\n')) {
        const QByteArray& l = line;
        if (l.startsWith("Subject: ")) {
            in = true;
            subject = l.mid(9);
        } else if (in && l.startsWith(' ')) {
            subject += l;  // a folded line: the blank between encoded words goes
        } else {
            in = false;
        }
    }
    QByteArray decoded;
    for (const QByteArray& word : subject.split(' ')) {
        if (word.startsWith("=?UTF-8?B?") && word.endsWith("?="))
            decoded += QByteArray::fromBase64(word.mid(10, word.size() - 12));
        else
            decoded += word + ' ';
    }
    return QString::fromUtf8(decoded).trimmed();
}

inline QList<Mail> Mails(const QString& folder)
{
    QList<Mail> mails;
    for (const QString& name : QDir(folder).entryList({"mail-*.eml"}, QDir::Files, QDir::Name)) {
        const QByteArray bytes = FileBytes(folder + '/' + name);
        const qsizetype lf = bytes.indexOf('\n');
        mails.push_back({QString::fromUtf8(bytes.left(lf).mid(4)), DecodedSubject(bytes.mid(lf + 1)), bytes.mid(lf + 1)});
    }
    return mails;
}

inline bool AnyMail(const QString& folder, const QString& to, const QString& subjectPart)
{
    for (const Mail& m : Mails(folder))
        if (m.to.contains(to) && m.subject.contains(subjectPart))
            return true;
    return false;
}

// A lab's mail set-up in a private home: msmtp as sendmail, to the sink.
struct MailLab {
    QTemporaryDir dir;
    quint16 port = FreeLoopbackPort();
    QString mails = dir.filePath("mails");
    std::unique_ptr<Child> sink;

    MailLab()
    {
        QDir().mkpath(mails);
        WriteFile(dir.filePath(".msmtprc"),
                  QString("account default\nhost 127.0.0.1\nport %1\nfrom harvix@lab.example\nauth off\ntls off\n")
                      .arg(port)
                      .toUtf8(),
                  QFile::ReadOwner | QFile::WriteOwner);
    }
    void StartSink()
    {
        sink = std::make_unique<Child>(kPython, QStringList{TESTS_DIR "/notify/smtp_sink.py", "--folder", mails,
                                                            "--port", QString::number(port)});
        QTcpSocket probe;
        ASSERT_TRUE(WaitUntil([&] {
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(100);
        })) << sink->Errors().toStdString();
    }
    // The recorder on a port that is not there yet, telling people.
    std::unique_ptr<Child> Recorder(const QStringList& extra)
    {
        const QStringList fastClock{"env",
                                    "HOME=" + dir.path(),
                                    // A small quarantine: freed memory that the
                                    // sanitizer holds back would read as the
                                    // recorder's own in a test of its memory.
                                    "ASAN_OPTIONS=verify_asan_link_order=0:quarantine_size_mb=4",
                                    "LD_PRELOAD=" + kFaketimeLibrary,
                                    "FAKETIME=+0 x10",
                                    "QT_NO_GLIB="};
        return std::make_unique<Child>(
            HARVIX_RECORDER_PATH,
            QStringList{"--port", dir.filePath("incubator.tty"), "--log", dir.filePath("incubator-3.hvx"), "--events",
                        Journal(), "--comm-timeout", "1", "--sendmail", kMsmtp} +
                extra,
            fastClock);
    }
    QString Journal() const { return dir.filePath("events.log"); }
};

inline bool HaveParts()
{
    return QFileInfo::exists(kFaketimeLibrary) && QFileInfo::exists(kMsmtp) &&
           RunToEnd(kPython, {"-c", "import aiosmtpd"}).status == 0;
}

inline constexpr int kWaitMs = 60000;

