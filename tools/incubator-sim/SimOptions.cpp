/*
 * Parses the simulator's command line into SimOptions and holds its help text. Every option takes
 * a value, given as the next argument or after "=". Each option has a handler in one table that
 * checks the value's range and stores it, returning an error message or an empty string. Parsing
 * stops at the first message, which becomes the result's error. A help request anywhere
 * short-circuits everything, and --link must appear. Repeated fault options add to their lists,
 * while a repeated scalar option keeps its last value.
 */
#include "SimOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace {

// Locale-independent: "." is the only decimal mark whatever LC_NUMERIC says.
std::optional<double> toNumber(const std::string& text)
{
    // from_chars must consume the whole text: "2.5s", " 2", "+2" and "" are refused, and "inf" or
    // "nan", which it does parse, are turned away by the isfinite test.
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> toCount(const std::string& text)
{
    // Unsigned from_chars takes no sign, so "-1" is refused, as is a value beyond the uint64
    // range.
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

// "T" or "T:N" with both parts numbers.
bool splitTimeArg(const std::string& text, std::string& first, std::optional<std::string>& second)
{
    // Splits at the first colon only: "5" gives "5" and no second part, "5:10" gives "5" and "10",
    // and "5:10:2" fails because the rest still holds a colon. Neither part is checked as a number
    // here; the callers do that.
    auto colon = text.find(':');
    if (colon == std::string::npos) {
        first = text;
        second.reset();
        return true;
    }
    first = text.substr(0, colon);
    second = text.substr(colon + 1);
    return second->find(':') == std::string::npos;
}

// These are the limits the error messages quote: temperatures from -100 to 200, times and
// durations up to 1e7 seconds, and overlong lines up to a million characters.
constexpr double kMinTemp = -100.0;
constexpr double kMaxTemp = 200.0;
constexpr double kMaxSeconds = 1e7;
constexpr std::size_t kMaxOverlong = 1000000;

}  // namespace

std::string simHelpText()
{
    return R"(Usage: incubator-sim --link PATH [options]

Plays an incubator controller on a pseudo-terminal. Creates a pty, links PATH
to its slave device (/dev/pts/N) and sends one reading line every interval:
a first character "T", the temperature with two decimals, "S", the setpoint
with two decimals, CR, LF; for example "T37.12S37.00\r\n". The first line is
sent at once. At start (and after each hang-up) one line "SLAVE<TAB>LINK" is
printed on stdout.

Options:
  --link PATH          where to put the symlink to the slave device (required).
                       An existing symlink is replaced; a regular file, a
                       directory or anything else that is not a symlink is
                       refused. The link is removed on exit if it still
                       points to this simulator's device.
  --interval SECONDS   time between reading lines, fractions allowed
                       (default 2, at least 0.001).
  --setpoint C         setpoint sent in every line (default 37.00).
  --start-temp C       start at this temperature (e.g. room temperature) and
                       warm towards the setpoint (time constant 120 s);
                       without it the curve starts at the setpoint.
  --seed N             seed of the drift phases, the noise and the garbage
                       bytes (default 1). Same seed, same lines.
  --count N            stop after N reading lines (lines due during a silence
                       or a hang-up are not counted). At the end the simulator
                       waits up to one second for the reader to take what is
                       still queued, then exits with status 0.
  --record FILE        append one line per event sent: the local wall-clock
                       time "YYYY-MM-DDTHH:MM:SS.mmm", a TAB, then either the
                       exact line text without CR LF, or a fault:
                         #silence N      silence of N seconds begins
                         #garbage HEX    garbage burst, its bytes in hex
                         #overlong LEN   overlong line of LEN characters
                         #hangup N       device closed and link removed
                         #reconnect DEV  new device linked after a hang-up
                         #flushed BYTES  unread bytes thrown away (--backlog)
                         #dropped TEXT   a line or fault that did not fit
  --backlog BYTES      when more than BYTES sent bytes wait unread in the pty,
                       throw them away before the next reading (default 1024;
                       0 never throws anything away).
  --help               show this text.

Faults (T is seconds after start, fractions allowed; each may be repeated):
  --silence-at T:N     send no reading lines from T for N seconds.
  --garbage-at T       at T send a burst of garbage bytes (0x00, 0xFF, a lone
                       CR, a lower-case "s", texts that are not numbers and
                       random bytes) ended by one LF, so it forms one bad line.
  --overlong-at T[:LEN]  at T send one line of LEN characters (default 1000)
                       before the CR LF.
  --drift-at T:N:D     from T for N seconds add D degrees to every reading (the
                       chamber drifts, for alarms); D may be negative.
  --hangup-at T:N      at T close the pty (the reader's reads fail), remove
                       the link, wait N seconds, then create a new pty and
                       link it at the same PATH.

Full pty: writes never block. A line that does not fit whole is finished as
room appears; lines and faults due meanwhile are dropped and recorded as
"#dropped". So the reader never sees a torn line, and with --backlog it gets
fresh readings instead of a stale queue after a long time without reading.

Time: reading k is due k * interval after start on the monotonic clock; the
wall clock stamps --record. Both follow faketime, also at a faster rate. A
simulator running late sends the readings it owes at once, in order, so the
lines depend only on the options; more than 100 readings behind (the process
was stopped), it skips to the present.

Exit status: 0 done or stopped by SIGINT, SIGTERM or SIGHUP; 1 run-time
failure (no pty, link refused, record not writable); 2 bad command line.
)";
}

// The result carries either showHelp, an error, or the filled options, so callers check the first
// two before using the options.
ParsedCommandLine parseSimOptions(const std::vector<std::string>& args)
{
    ParsedCommandLine result;
    SimOptions& o = result.options;
    bool haveLink = false;

    // Returns a copy of result with the message set, so each check can end parsing with "return
    // fail(...)".
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    using Handler = std::function<std::string(const std::string&)>;
    // Builds a handler that writes into the given optional; both uses pass objects that live until
    // this function returns.
    auto temperature = [](std::optional<double>& target, const char* name) -> Handler {
        return [&target, name](const std::string& v) -> std::string {
            auto t = toNumber(v);
            if (!t || *t < kMinTemp || *t > kMaxTemp)
                return std::string(name) + " wants a temperature from -100 to 200, not '" + v + "'";
            target = *t;
            return {};
        };
    };
    // Gathered here and copied into o.setpoint only at the end, so without --setpoint the field
    // keeps its default.
    std::optional<double> setpoint;
    // Shared by all the time arguments, which run from 0 to kMaxSeconds inclusive: "0" and "12.5"
    // pass, "-1" fails.
    auto timeOnly = [](const std::string& v, double& at) -> bool {
        auto t = toNumber(v);
        if (!t || *t < 0 || *t > kMaxSeconds)
            return false;
        at = *t;
        return true;
    };
    // For --silence-at and --hangup-at: "30:5" appends a fault at 30 s lasting 5 s, while "30" (no
    // duration), "30:0" and "30:5:1" are refused.
    auto timeAndDuration = [&](std::vector<TimedFault>& list, const char* name) -> Handler {
        return [&list, name, timeOnly](const std::string& v) -> std::string {
            std::string first;
            std::optional<std::string> second;
            TimedFault f;
            std::optional<double> n;
            if (splitTimeArg(v, first, second) && second && timeOnly(first, f.at) &&
                (n = toNumber(*second)) && *n > 0 && *n <= kMaxSeconds) {
                f.duration = *n;
                list.push_back(f);
                return {};
            }
            return std::string(name) + " wants T:N (seconds after start : seconds), not '" + v + "'";
        };
    };

    const std::map<std::string, Handler> withValue = {
        {"--link", [&](const std::string& v) -> std::string {
             // "--link=" hands this an empty value, which is refused; haveLink is set nowhere
             // else.
             if (v.empty())
                 return "--link wants a path";
             o.link = v;
             haveLink = true;
             return {};
         }},
        {"--interval", [&](const std::string& v) -> std::string {
             auto t = toNumber(v);
             // Fractions are allowed: "0.5" is half a second, while "0.0005" is below the floor
             // and refused.
             if (!t || *t < 0.001 || *t > kMaxSeconds)
                 return "--interval wants seconds of at least 0.001, not '" + v + "'";
             o.interval = *t;
             return {};
         }},
        {"--setpoint", temperature(setpoint, "--setpoint")},
        {"--start-temp", temperature(o.startTemp, "--start-temp")},
        {"--seed", [&](const std::string& v) -> std::string {
             auto n = toCount(v);
             if (!n)
                 return "--seed wants a whole number, not '" + v + "'";
             o.seed = *n;
             return {};
         }},
        {"--count", [&](const std::string& v) -> std::string {
             auto n = toCount(v);
             // Zero is refused on top of what toCount refuses, so "--count 0" and "--count 1.5"
             // both fail.
             if (!n || *n == 0)
                 return "--count wants a whole number above 0, not '" + v + "'";
             o.count = *n;
             return {};
         }},
        {"--record", [&](const std::string& v) -> std::string {
             if (v.empty())
                 return "--record wants a file name";
             o.recordPath = v;
             return {};
         }},
        {"--backlog", [&](const std::string& v) -> std::string {
             auto n = toCount(v);
             // Unlike --count, 0 is allowed here.
             if (!n || *n > 1000000)
                 return "--backlog wants a byte count from 0 to 1000000, not '" + v + "'";
             o.backlog = static_cast<std::size_t>(*n);
             return {};
         }},
        {"--silence-at", timeAndDuration(o.silences, "--silence-at")},
        {"--hangup-at", timeAndDuration(o.hangups, "--hangup-at")},
        {"--drift-at", [&](const std::string& v) -> std::string {
             // For "60:30:-2.5" the colons split out start 60, duration 30 and -2.5 degrees. With
             // one colon, secondColon stays npos and the value is refused; extra colons land in
             // the degrees text, which then fails toNumber. Degrees must lie within ±100.
             const auto firstColon = v.find(':');
             const auto secondColon = firstColon == std::string::npos ? firstColon : v.find(':', firstColon + 1);
             DriftFault d;
             std::optional<double> n, degrees;
             if (secondColon != std::string::npos && timeOnly(v.substr(0, firstColon), d.at) &&
                 (n = toNumber(v.substr(firstColon + 1, secondColon - firstColon - 1))) && *n > 0 &&
                 *n <= kMaxSeconds && (degrees = toNumber(v.substr(secondColon + 1))) &&
                 std::abs(*degrees) <= 100) {
                 d.duration = *n;
                 d.degrees = *degrees;
                 o.drifts.push_back(d);
                 return {};
             }
             return "--drift-at wants T:N:D (seconds after start : seconds : degrees), not '" + v + "'";
         }},
        {"--garbage-at", [&](const std::string& v) -> std::string {
             // Takes a time alone: "10:2" fails because toNumber must read the whole text.
             double at = 0;
             if (!timeOnly(v, at))
                 return "--garbage-at wants seconds after start, not '" + v + "'";
             o.garbage.push_back(at);
             return {};
         }},
        {"--overlong-at", [&](const std::string& v) -> std::string {
             std::string first;
             std::optional<std::string> second;
             OverlongFault f;
             // Without ":LEN" the fault keeps OverlongFault's default length; with it, LEN must be
             // a whole count from 1 to kMaxOverlong, so "5:0" and "5:1.5" are refused.
             bool ok = splitTimeArg(v, first, second) && timeOnly(first, f.at);
             if (ok && second) {
                 auto n = toCount(*second);
                 ok = n && *n >= 1 && *n <= kMaxOverlong;
                 if (ok)
                     f.length = static_cast<std::size_t>(*n);
             }
             if (!ok)
                 return "--overlong-at wants T or T:LEN (LEN from 1 to 1000000), not '" + v + "'";
             o.overlongs.push_back(f);
             return {};
         }},
    };

    // Asking for help wins over any mistake elsewhere on the line.
    for (const auto& arg : args) {
        // Only whole arguments count: a value spelled "--help" after an option still asks for
        // help, but "--link=--help" does not.
        if (arg == "--help" || arg == "-h") {
            result.showHelp = true;
            return result;
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // The "=" form applies only to words starting with "--" and splits at the first "=":
        // "--record=a=b" names the file "a=b".
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        auto handler = withValue.find(name);
        // Anything not in the table, a bare word such as a path included, is an unknown option;
        // the message quotes the argument as typed.
        if (handler == withValue.end())
            return fail("unknown option '" + args[i] + "' (see --help)");
        if (!value) {
            if (i + 1 >= args.size())
                return fail(name + " wants a value");
            // The next argument is taken as the value whatever it looks like, so "--record --count
            // 5" records to a file named "--count" and then fails on "5" as unknown.
            value = args[++i];
        }
        // The first handler to return a message ends parsing; later arguments are not looked at.
        if (auto message = handler->second(*value); !message.empty())
            return fail(message);
    }
    // Checked only after every argument has parsed cleanly, so a bad option is reported ahead of a
    // missing link.
    if (!haveLink)
        return fail("--link PATH is required (see --help)");
    if (setpoint)
        o.setpoint = *setpoint;
    return result;
}
