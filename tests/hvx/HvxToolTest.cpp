// The hvx tool run as a user runs it, on log files written here byte by byte
// from the record layout, as another program would write them.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// status -1 marks a run that timed out or ended by a signal.
struct Result {
    int status = -1;
    QString out;
    QString err;
};

// The locale goes into LC_ALL, which sets the date format of list's periods, for example dots
// under de_DE.
Result RunHvx(const QStringList& arguments, const QString& locale = "C")
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    process.setProcessEnvironment(env);
    process.start(HVX_PATH, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// hvx with its standard output on `outFile` (/dev/full), or, without one,
// into a pipe whose reader has gone, as after `| head`.
Result RunHvxInto(const QStringList& arguments, const QString& outFile)
{
    QProcess process;
    int ends[2] = {-1, -1};
    // With no file, a pipe is made and its read end closed at once, so any write by hvx goes into
    // a pipe with no reader.
    if (outFile.isEmpty()) {
        // O_CLOEXEC keeps the pipe's ends out of the child. Only the dup2 copy on standard output
        // survives exec, because dup2 clears that flag on its copy.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        ::close(ends[0]);
        // This runs in the child between fork and exec. SIGPIPE is reset to its default, so hvx
        // would die of the broken pipe unless it deals with the signal itself.
        process.setChildProcessModifier([w = ends[1]] {
            ::dup2(w, STDOUT_FILENO);
            ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        });
    } else {
        process.setStandardOutputFile(outFile);
    }
    process.start(HVX_PATH, arguments);
    const bool finished = process.waitForFinished(60000);
    // The parent's copy of the write end stays open until the child has finished, since the child
    // modifier duplicates it after fork.
    if (ends[1] >= 0)
        ::close(ends[1]);
    if (!finished || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, QString::fromUtf8(process.readAllStandardError())};
    // Standard output went to the file or the pipe, so only the status and standard error come
    // back.
    return {process.exitCode(), {}, QString::fromUtf8(process.readAllStandardError())};
}

// One 3648-byte record: 120 temperature slots of 11 bytes at 0, 120 setpoint
// slots at 1320, 120 little-endian doubles at 2640, then MaxTemp, MaxTempTime,
// MinTemp, MinTempTime, BlockStart and BlockEnd.
class RecordBytes {
public:
    // A record starts as all zero bytes. Unset slots therefore read as empty texts, and unset
    // doubles as 0.0.
    RecordBytes() : bytes_(3648, '\0') {}
    RecordBytes& Slot(int offset, int lengthByte, const QByteArray& chars)
    {
        // A slot is a length byte followed by up to 10 characters. chars are copied whole,
        // whatever the length byte says, so Temperature(0, 5, "25.00999") leaves "999" behind the
        // text "25.00".
        bytes_[offset] = static_cast<char>(lengthByte);
        std::memcpy(bytes_.data() + offset + 1, chars.constData(), static_cast<size_t>(chars.size()));
        return *this;
    }
    RecordBytes& Temperature(int i, int lengthByte, const QByteArray& chars)
    {
        // Temperature slot i starts at 11*i. Slot 119 starts at 1309 and ends at 1320, where the
        // setpoints begin.
        return Slot(11 * i, lengthByte, chars);
    }
    RecordBytes& Setpoint(int i, int lengthByte, const QByteArray& chars)
    {
        return Slot(1320 + 11 * i, lengthByte, chars);
    }
    RecordBytes& Double(int offset, double value)
    {
        // Doubles are written little-endian whatever the host's byte order.
        qToLittleEndian(value, bytes_.data() + offset);
        return *this;
    }
    // Sample time i is at 2640 + 8*i, so slot 119 is at 3592. The six trailing doubles sit at
    // 3600, 3608, 3616, 3624, 3632 and 3640, ending at 3648.
    RecordBytes& SampleTime(int i, double value) { return Double(2640 + 8 * i, value); }
    // Period writes BlockStart at 3632 and BlockEnd at 3640, the last two doubles of the record.
    RecordBytes& Period(double start, double end) { return Double(3632, start).Double(3640, end); }
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

class HvxTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
    QTemporaryDir dir_;
};

// 16/12/2026 is day 46372 after 30/12/1899.
constexpr double kDay = 46372.0;

TEST_F(HvxTool, ListPrintsEveryWholeRecordsPeriodInTheRegionalSettings)
{
    // 0.375 of a day is 09:00, 0.5 is 12:00, and 1/86400 is one second. An end of 0 is day 0
    // itself, printed as 30/12/99 00:00:00. The 100 trailing bytes are less than a record and are
    // not listed.
    const QByteArray bytes = RecordBytes().Period(kDay + 0.375, kDay + 0.5).Bytes() +
                             RecordBytes().Period(kDay + 0.5 + 1.0 / 86400.0, 0).Bytes() +
                             QByteArray(100, '\x7f');
    const QString path = Write("two.hvx", bytes);

    const Result plain = RunHvx({"list", path});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, "16/12/26 09:00:00   to   16/12/26 12:00:00\n"
                         "16/12/26 12:00:01   to   30/12/99 00:00:00\n");
    EXPECT_EQ(plain.err, "");

    // Under the German locale only the date separator changes, from slashes to dots.
    const Result german = RunHvx({"list", path}, "de_DE.UTF-8");
    EXPECT_EQ(german.status, 0);
    EXPECT_EQ(german.out.section('\n', 0, 0), "16.12.26 09:00:00   to   16.12.26 12:00:00");
}

TEST_F(HvxTool, ListFailuresGiveTheMessageAndStatusOne)
{
    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    const QString fifo = dir_.filePath("fifo.hvx");
    ASSERT_EQ(::mkfifo(qPrintable(fifo), 0600), 0);
    const auto notRegular = [](const QString& p, const char* kind) { return p + " is " + kind + ", not a log file\n"; };
    // 3647 bytes is one byte short of a record, so it fails like the empty file. Files that are
    // not regular are refused by their kind before reading, since a FIFO would block and /dev/zero
    // never ends.
    const Case cases[] = {
        {"empty file", Write("empty.hvx", {}), dir_.filePath("empty.hvx") + ": Read beyond end of file\n"},
        {"shorter than a record", Write("short.hvx", QByteArray(3647, 'x')),
         dir_.filePath("short.hvx") + ": Read beyond end of file\n"},
        {"missing file", dir_.filePath("missing.hvx"), dir_.filePath("missing.hvx") + ": File not found\n"},
        {"a folder", dir_.path(), notRegular(dir_.path(), "a folder")},
        {"a FIFO, which must not block", fifo, notRegular(fifo, "a FIFO")},
        {"a device without end", "/dev/zero", notRegular("/dev/zero", "a character device")},
    };
    for (const Case& c : cases) {
        const Result r = RunHvx({"list", c.path});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, c.message) << c.name;
    }
}

// A log too big for any memory lists as it reads: the first period comes
// out at once (here from a sparse file of a terabyte, 300 million records).
TEST_F(HvxTool, ListPrintsAsItReads)
{
    const QString path = Write("huge.hvx", RecordBytes().Period(kDay + 0.375, kDay + 0.5).Bytes());
    // resize makes the file 2^40 bytes long. Only the first record holds data, and the rest reads
    // back as zero bytes.
    ASSERT_TRUE(QFile(path).resize(qint64{1} << 40));
    QProcess process;
    process.start(HVX_PATH, {"list", path});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray out;
    // The loop reads until a first newline arrives or 30 s pass without output. The process is
    // then killed rather than left to list the whole file.
    while (!out.contains('\n') && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(out.startsWith("16/12/26 09:00:00   to   16/12/26 12:00:00\n")) << out.left(200).toStdString();
}

TEST_F(HvxTool, DumpGivesTheRecordAsJsonWithExactlyTheDocumentedKeys)
{
    // A fraction with 15 significant digits checks that the JSON number reads back as exactly the
    // same double.
    const double precise = kDay + 0.123456789012345;
    RecordBytes record;
    record.Temperature(0, 5, "25.00999")      // stale characters behind the text
        .Temperature(1, 0, "37.00")            // an empty slot with old bytes
        .Temperature(2, 12, "1234567890")      // a length byte past the slot
        .Temperature(119, 8, "-1000.00")
        .Setpoint(0, 3, QByteArray("5\xb0" "C"))  // degree sign
        .Setpoint(1, 2, QByteArray("\x80\"")) // euro sign, quote
        .Setpoint(2, 2, QByteArray("\x01\\"))  // control character, backslash
        .SampleTime(0, precise)
        .SampleTime(1, -0.5)
        .SampleTime(119, std::numeric_limits<double>::quiet_NaN())
        .Double(3600, 37.5)
        .Double(3608, std::numeric_limits<double>::infinity())
        .Double(3616, -1000)
        .Double(3624, 1e300)
        .Period(kDay + 0.375, kDay + 0.5);
    // A blank record 0 comes first, so dumping index 1 has to go past a whole record.
    const QString path = Write("dump.hvx", RecordBytes().Bytes() + record.Bytes());

    const Result r = RunHvx({"dump", path, "1"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonObject o = doc.object();

    const QStringList keys = o.keys();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
              QSet<QString>({"index", "period", "block_start", "block_end", "max_temp",
                             "max_temp_time", "min_temp", "min_temp_time", "temperatures",
                             "setpoints", "sample_times"}));
    EXPECT_EQ(o["index"].toInt(), 1);
    EXPECT_EQ(o["period"].toString(), "16/12/26 09:00:00   to   16/12/26 12:00:00");
    EXPECT_EQ(o["block_start"].toDouble(), kDay + 0.375);
    EXPECT_EQ(o["block_end"].toDouble(), kDay + 0.5);
    EXPECT_EQ(o["max_temp"].toDouble(), 37.5);
    // Infinity has no JSON number form and comes out as null, as the NaN sample time does.
    EXPECT_TRUE(o["max_temp_time"].isNull());
    EXPECT_EQ(o["min_temp"].toDouble(), -1000.0);
    EXPECT_EQ(o["min_temp_time"].toDouble(), 1e300);

    const QJsonArray temps = o["temperatures"].toArray();
    const QJsonArray setpoints = o["setpoints"].toArray();
    const QJsonArray times = o["sample_times"].toArray();
    ASSERT_EQ(temps.size(), 120);
    ASSERT_EQ(setpoints.size(), 120);
    ASSERT_EQ(times.size(), 120);
    // The length byte cuts "25.00999" down to "25.00". A length of 0 gives an empty string despite
    // the old bytes behind it.
    EXPECT_EQ(temps[0].toString(), "25.00");
    EXPECT_EQ(temps[1].toString(), "");
    // Length byte 12 is more than the 10 characters a slot holds, and the result is the 10
    // characters written.
    EXPECT_EQ(temps[2].toString(), "1234567890");
    EXPECT_EQ(temps[119].toString(), "-1000.00");
    // Setpoint bytes are decoded as Windows-1252, so 0xB0 becomes the degree sign and 0x80 the
    // euro sign.
    EXPECT_EQ(setpoints[0].toString(), QString("5") + QChar(0xB0) + "C");
    EXPECT_EQ(setpoints[1].toString(), QString(QChar(0x20AC)) + "\"");
    // A control character and a backslash must survive JSON escaping and read back unchanged.
    EXPECT_EQ(setpoints[2].toString(), QString(QChar(1)) + "\\");
    // Setpoint 3 was never written: its zero length byte gives an empty text.
    EXPECT_EQ(setpoints[3].toString(), "");
    // The shortest form still reads back to the very same double.
    EXPECT_EQ(times[0].toDouble(), precise);
    EXPECT_EQ(times[1].toDouble(), -0.5);
    // A zero sample time is the number 0, not null.
    EXPECT_EQ(times[2].toDouble(), 0.0);
    EXPECT_TRUE(times[119].isNull());
}

TEST_F(HvxTool, DumpOfARecordThatCannotBeReadFails)
{
    const QString path = Write("one.hvx", RecordBytes().Bytes() + QByteArray(200, 'x'));
    struct Case {
        QStringList arguments;
        QString message;
    };
    // The file is one record plus 200 bytes, so index 1 reads beyond the end. A partial tail does
    // not count as a record.
    const Case cases[] = {
        {{"dump", path, "1"}, path + ": Read beyond end of file\n"},
        {{"dump", path, "-1"}, path + ": I/O error 131\n"},
        {{"dump", dir_.filePath("missing.hvx"), "0"}, dir_.filePath("missing.hvx") + ": File not found\n"},
        {{"dump", "/dev/zero", "0"}, "/dev/zero is a character device, not a log file\n"},
    };
    for (const Case& c : cases) {
        const Result r = RunHvx(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
    }
}

TEST_F(HvxTool, WrongUsageShowsTheUsageWithStatusTwo)
{
    const QString path = Write("one.hvx", RecordBytes().Bytes());
    // These are usage errors: an unknown command, a missing or extra argument, a K that is not a
    // whole number or is too large, and --help placed before a command.
    const QStringList cases[] = {
        {}, {"lst", path}, {"list"}, {"list", path, path}, {"dump", path},
        {"dump", path, "x"}, {"dump", path, "1.5"}, {"dump", path, "99999999999"},
        {"--help", "list"},
    };
    for (const QStringList& arguments : cases) {
        const Result r = RunHvx(arguments);
        EXPECT_EQ(r.status, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.contains("usage:\n  hvx list FILE\n  hvx dump FILE K\n"))
            << r.err.toStdString();
    }
}

TEST_F(HvxTool, HelpDocumentsTheCommandsTheKeysAndNull)
{
    const Result r = RunHvx({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"hvx list FILE", "hvx dump FILE K", "sample_times", "min_temp_time",
                             "null", "Exit status"})
        EXPECT_TRUE(r.out.contains(word)) << word;
}

// "hvx csv --help" used to answer "unknown option": every command answers
// --help (and -h, wherever it stands) with its own usage and paragraph.
TEST_F(HvxTool, EachCommandAnswersHelpWithItsOwnUsage)
{
    // Both forms are tried: --help right after the command, and -h after a file name.
    for (const char* command : {"list", "dump", "export", "csv", "verify", "report", "events", "seal-key"})
        for (const QStringList& arguments : {QStringList{command, "--help"}, QStringList{command, "x.hvx", "-h"}}) {
            SCOPED_TRACE(arguments.join(' ').toStdString());
            const Result r = RunHvx(arguments);
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(r.out.startsWith(QString("usage: hvx %1 ").arg(command))) << r.out.toStdString();
            // More than two newlines means a usage line plus at least a paragraph.
            EXPECT_GT(r.out.count('\n'), 2);
            EXPECT_EQ(r.err, "");
        }
}

// Output that does not arrive is a failure, whichever command wrote it:
// into a full disk, status 1 and the reason on standard error; into a pipe
// whose reader has gone, status 1 without a word (the reader went on
// purpose), and never death by SIGPIPE.
TEST_F(HvxTool, OutputThatCannotBeWrittenFailsEveryCommand)
{
    // Two records of 120 minutes, the second with five minutes missing in
    // its middle: a finding for verify.
    RecordBytes first, second;
    // The first record runs 09:00 to 10:59. In the second, slots from 60 on are shifted five
    // minutes, so slot 59 is at 12:59 and slot 60 at 13:05.
    for (int i = 0; i < 120; ++i) {
        first.Temperature(i, 5, "37.00").Setpoint(i, 5, "37.00").SampleTime(i, kDay + 0.375 + i / 1440.0);
        second.Temperature(i, 5, "36.50").Setpoint(i, 5, "37.00").SampleTime(i, kDay + 0.5 + (i + (i >= 60) * 5) / 1440.0);
    }
    first.Period(kDay + 0.375, kDay + 0.375 + 119 / 1440.0);
    // The second record's period ends 124 minutes after 12:00, at 14:04, the shifted time of slot
    // 119.
    second.Period(kDay + 0.5, kDay + 0.5 + 124 / 1440.0);
    const QString log = Write("log.hvx", first.Bytes() + second.Bytes());
    // 2000 copies of one event line give events a sizeable output to fail writing.
    const QString journal =
        Write("events.log", QByteArray("2026-12-16T09:00:00+01:00\tport-opened\t/dev/ttyUSB0 opened\n").repeated(2000));
    const struct {
        QStringList arguments;
        int status;  // when the output arrives
    } cases[] = {
        {{"list", log}, 0},   {{"dump", log, "1"}, 0},  {{"export", log, "0"}, 0}, {{"csv", log}, 0},
        {{"verify", log}, 1}, {{"events", journal}, 0}, {{"--help"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result written = RunHvx(c.arguments);
        EXPECT_EQ(written.status, c.status) << written.err.toStdString();
        // Each command must produce output when it can write, or the failing runs below would
        // prove nothing.
        EXPECT_FALSE(written.out.isEmpty());

        const Result full = RunHvxInto(c.arguments, "/dev/full");
        // Every write to /dev/full fails with "No space left on device", and hvx must report it on
        // standard error with status 1.
        EXPECT_EQ(full.status, 1);
        EXPECT_TRUE(full.err.contains("hvx: standard output: No space left on device\n")) << full.err.toStdString();

        const Result closed = RunHvxInto(c.arguments, {});
        // RunHvxInto returns -1 for a run killed by SIGPIPE, so status 1 shows hvx handled the
        // broken pipe itself.
        EXPECT_EQ(closed.status, 1) << "-1: ended by a signal";
        EXPECT_FALSE(closed.err.contains("standard output")) << closed.err.toStdString();
    }
}

}  // namespace
