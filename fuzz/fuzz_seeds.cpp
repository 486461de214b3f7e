// Writes the seeds of the fuzz targets whose inputs the program itself
// writes: each one is what a writer of ours makes (a control request and
// its answers, a status document, a seal line, a sidecar), or, for the
// Prometheus answers, what a server gives back of our own exposition; a web
// client's credentials, a mail link's token and a history query. They
// are made anew at every run, so they follow the writers as these change.
//
//   fuzz_seeds FOLDER     writes FOLDER/<target>/<seed>
#include "AckTokens.h"
#include "ControlProtocol.h"
#include "DateTime.h"
#include "Exposition.h"
#include "RecordSidecar.h"
#include "SealLine.h"
#include "StatusJsonWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sodium.h>

#include <array>
#include <cstdio>

namespace {

QString folder;

void Seed(const char* target, const QString& name, const QByteArray& bytes)
{
    const QString dir = folder + '/' + target;
    QDir().mkpath(dir);
    QFile f(dir + '/' + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// The bytes from which the fuzzer's data provider reads `seconds` as a time
// between 0 and 2^40 s: six of them, the last one highest.
QByteArray ProvidedSeconds(qint64 seconds)
{
    QByteArray out(6, '\0');
    for (int i = 0; i < 6; ++i)
        out[i] = char((quint64(seconds) >> (8 * i)) & 0xFF);
    return out;
}

// 2026-12-16 09:00:30 in Berlin, and minutes after it.
Instant At(int minute) { return {1797408030000 + minute * qint64{60000}, 3600}; }

void ControlSeeds()
{
    Seed("fuzz_control_request", "status-request", WriteControlRequest({ControlRequest::Command::Status, {}}));
    Seed("fuzz_control_request", "ack-request", WriteControlRequest({ControlRequest::Command::Acknowledge, "door open"}));
    Seed("fuzz_control_request", "ack-request-no-reason", WriteControlRequest({ControlRequest::Command::Acknowledge, {}}));
    Seed("fuzz_control_request", "ack-request-accents",
         WriteControlRequest({ControlRequest::Command::Acknowledge, QString::fromUtf8("Tür offen, Probe \"B\"")}));
    RecorderStatus s;
    s.name = "incubator-3";
    s.port = "/dev/ttyUSB0";
    s.state = "acknowledged";
    s.portOpen = true;
    s.logging = true;
    s.log = "/var/lib/harvix/incubator-3.hvx";
    s.lastReading = RecorderStatus::Reading{"2026-12-16T09:00:28+01:00", 37.12, 37.0};
    s.alarms = {{"deviation", true, true}, {"communication", false, false}, {"clock", false, false}};
    s.clockSynchronized = false;
    Seed("fuzz_control_request", "status-answer", WriteStatusAnswer(s));
    s.lastReading->setpoint.reset();
    s.portOpen = false;
    Seed("fuzz_control_request", "status-answer-no-setpoint", WriteStatusAnswer(s));
    Seed("fuzz_control_request", "ack-answer", WriteAcknowledgeAnswer({"ana", {"deviation", "communication"}}));
    Seed("fuzz_control_request", "error-answer", WriteErrorAnswer("permission denied: not in group harvix"));
}

EngineStatus Status()
{
    EngineStatus s;
    s.version = "2.0.0";
    s.name = "incubator-3";
    s.now = At(0);
    s.portName = "ttyUSB0";
    s.portOpen = true;
    s.loggingOn = true;
    s.logName = "/var/lib/harvix/incubator-3.hvx";
    s.reading = StatusReading{At(0), 37.12, 37.0};
    s.lineSilent = false;
    for (AlarmKind kind : kAlarmKinds)
        s.alarms.push_back({kind, false, false, {}, {}, {}, {}});
    for (int m = -119; m <= 0; ++m)
        s.minutes.push_back({At(m), 37.0 + (m % 7) / 100.0, 37.0});
    s.state = OverallState(s);
    return s;
}

void StatusSeeds()
{
    EngineStatus s = Status();
    Seed("fuzz_status_json", "normal", StatusJson(s));
    s.alarms[0] = {AlarmKind::Deviation, true, false, At(-10), {}, {}, {}};
    Seed("fuzz_status_json", "alarm", StatusJson(s));
    s.alarms[0] = {AlarmKind::Deviation, true, true, At(-10), At(-2), "ana", "door open"};
    Seed("fuzz_status_json", "acknowledged", StatusJson(s));
    s = Status();
    s.reading.reset();
    s.lineSilent = true;
    s.minutes.resize(3);
    s.minutes[1].temperature.reset();
    s.minutes[1].setpoint.reset();
    Seed("fuzz_status_json", "no-reading-failed-minute", StatusJson(s));
    s.portOpen = false;
    s.loggingOn = false;
    s.logName.clear();
    s.minutes.clear();
    Seed("fuzz_status_json", "port-failed", StatusJson(s));
}

// Prometheus's instant-vector answer to the tiles' query, of the samples of
// our exposition text: a server gives back our labels with the job's and
// the instance's added.
QByteArray VectorOf(const QByteArray& exposition, qint64 at)
{
    static const QRegularExpression sample(R"(^(\w+)\{(.*)\} (\S+)$)");
    static const QRegularExpression label(R"re((\w+)="((?:[^"\\]|\\.)*)")re");
    QByteArrayList results;
    for (const QByteArray& line : exposition.split('\n')) {
        const auto m = sample.match(QString::fromUtf8(line));
        if (!m.hasMatch())
            continue;
        QByteArray metric = "{\"__name__\":\"" + m.captured(1).toUtf8() + "\",\"instance\":\"127.0.0.1:9466\",\"job\":\"harvix\"";
        for (auto it = label.globalMatch(m.captured(2)); it.hasNext();) {
            const auto l = it.next();
            metric += ",\"" + l.captured(1).toUtf8() + "\":\"" + l.captured(2).toUtf8() + '"';
        }
        results << "{\"metric\":" + metric + "},\"value\":[" + QByteArray::number(at) + ",\"" + m.captured(3).toUtf8() + "\"]}";
    }
    return R"({"status":"success","data":{"resultType":"vector","result":[)" + results.join(',') + "]}}";
}

// The answer to the minutes' query: two hours of one incubator, a gap where
// readings stopped.
QByteArray Matrix(qint64 end)
{
    QByteArrayList values;
    for (qint64 t = end - 119 * 60; t <= end; t += 60)
        if (t < end - 50 * 60 || t > end - 40 * 60)
            values << "[" + QByteArray::number(t) + ",\"" + QByteArray::number(37.0 + (t % 7) / 100.0) + "\"]";
    return R"({"status":"success","data":{"resultType":"matrix","result":[{"metric":{"__name__":"harvix_temperature_celsius","incubator":"incubator-3","instance":"127.0.0.1:9466","job":"harvix"},"values":[)" +
           values.join(',') + "]}]}}";
}

void PrometheusSeeds()
{
    const qint64 at = 1797408030;
    // The engine as its snapshot gives it: a deviation raised, then
    // acknowledged with the port closed.
    EngineSnapshot m = Status();
    m.now = {at * 1000, 3600};
    m.reading = ReadingSnapshot{{(at - 2) * 1000, 3600}, 37.12, 37.0};
    m.alarms[0].active = true;
    m.state = OverallState(m);
    // The window's end rides at the end of the input.
    Seed("fuzz_prometheus", "tiles-alarm", VectorOf(ExpositionText("incubator-3", m), at) + ProvidedSeconds(at));
    m.alarms[0].acknowledged = true;
    m.portOpen = false;
    m.state = OverallState(m);
    Seed("fuzz_prometheus", "tiles-acknowledged-port-closed",
         VectorOf(ExpositionText("incubator-3", m) + ExpositionText("incubator \"4\"", std::nullopt), at) +
             ProvidedSeconds(at));
    Seed("fuzz_prometheus", "minutes", Matrix(at) + ProvidedSeconds(at));
    Seed("fuzz_prometheus", "failed-query",
         QByteArray(R"({"status":"error","errorType":"bad_data","error":"parse error"})") + ProvidedSeconds(at));
}

void SealSeeds()
{
    if (sodium_init() < 0)
        std::exit(1);
    SealKeyPair key{QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'), QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
    const unsigned char seed[crypto_sign_SEEDBYTES] = {42};
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(key.publicKey.data()),
                             reinterpret_cast<unsigned char*>(key.secretKey.data()), seed);
    SealCheckpoint c;
    c.version = 1;  // the first construction, which logs sealed earlier carry
    c.minutes = 60;
    c.last = At(59);
    c.record = 0;
    c.logged = 60;
    c.firstRecord = 0;
    c.zone = "Europe/Berlin";
    for (size_t i = 0; i < c.hash.size(); ++i)
        c.hash[i] = static_cast<unsigned char>(i * 37);
    Seed("fuzz_seal_line", "first-hour", SignedSealLine(c, key).toUtf8());
    c.minutes = 43800 * 120;
    c.last = {At(0).utcMs + 10 * 365 * qint64{86400000}, 7200};
    c.record = 43799;
    c.logged = 120;
    c.firstRecord = 12;
    c.zone = "America/Argentina/Buenos_Aires";
    Seed("fuzz_seal_line", "ten-years-second-chain-crlf", SignedSealLine(c, key).toUtf8() + '\r');
    // The second construction: records closed whole, the log and the incubator named.
    c.version = 2;
    c.closesFirst = 43798;
    c.closesLast = 43799;
    c.logId = "5f0c1a2b3c4d5e6f708192a3b4c5d6e7";
    c.incubator = "incubator 3 %1";
    Seed("fuzz_seal_line", "second-construction-closing", SignedSealLine(c, key).toUtf8());
}

void SidecarSeeds()
{
    TLogBlock before;
    for (int i = 0; i < kBlockSlots; ++i) {
        before.SampleTimes[i] = i < 60 ? 0 : 46372.375 + i / 1440.0;
        if (i >= 60) {
            before.Temperatures[i].SetText("37.12");
            before.Setpoints[i].SetText("37.00");
        }
    }
    TLogBlock after = before;
    after.SampleTimes[59] = 46372.375 + 59 / 1440.0;
    after.Temperatures[59].SetText("-1000.00");
    after.Setpoints[59].SetText("37.00");
    Seed("fuzz_sidecar", "minute-60", EncodeSidecar({0, SerializeLogBlock(before), SerializeLogBlock(after)}));
    Seed("fuzz_sidecar", "same-record-far-index",
         EncodeSidecar({43799, SerializeLogBlock(after), SerializeLogBlock(after)}));
}

// A web client's texts, each behind the byte that chooses it: credentials
// as a browser sends them, a token as a mail carries it (the target's own
// secret), a history query as the page's form and links write it.
void WebSeeds()
{
    Seed("fuzz_web_inputs", "credentials", '\0' + ("Basic " + QByteArray("tech:night shift").toBase64()));
    std::array<unsigned char, 32> secret{};
    secret.fill(0x5a);
    Seed("fuzz_web_inputs", "token",
         '\1' + AckTokens(secret)
                    .Issue({AlarmKind::Deviation, 1'800'000'000'000, "tech@lab.example", 1'800'086'400'000})
                    .toLatin1());
    Seed("fuzz_web_inputs", "period", QByteArray("\2from=2026-10-25T02%3A30%2B01%3A00&to=2026-10-26+00:00"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    ControlSeeds();
    StatusSeeds();
    PrometheusSeeds();
    SealSeeds();
    SidecarSeeds();
    WebSeeds();
    return 0;
}
