/*
 * Writes one log block as a JSON object, built by hand. Numbers go through std::to_chars, strings
 * are escaped, and the text slots and sample times become arrays. Each member is on a line of its
 * own, in a fixed order.
 */
#include "BlockJson.h"

#include "LogFile.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

QString JsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    std::array<char, 32> buffer{};
    // to_chars without a format picks the shorter of plain and scientific notation; for example
    // 45000.5 gives "45000.5" and 1e300 gives "1e+300". Its result pointer marks the end of the
    // text.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString JsonString(const QString& text)
{
    QString out = "\"";
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c.unicode() < 0x20)
                out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
            else
                out += c;
        }
    }
    return out + '"';
}

QString TextArray(const std::array<TextSlot, kBlockSlots>& texts)
{
    QStringList items;
    for (const TextSlot& slot : texts)
        items += JsonString(slot.Text());
    return '[' + items.join(", ") + ']';
}

QString NumberArray(const std::array<TDateTime, kBlockSlots>& values)
{
    QStringList items;
    for (const double v : values)
        items += JsonNumber(v);
    return '[' + items.join(", ") + ']';
}

}  // namespace

QString BlockJson(int index, const TLogBlock& block)
{
    const std::pair<const char*, QString> members[] = {
        {"index", QString::number(index)},
        {"period", JsonString(BlockPeriodText(block))},
        {"block_start", JsonNumber(block.BlockStart)},
        {"block_end", JsonNumber(block.BlockEnd)},
        {"max_temp", JsonNumber(block.MaxTemp)},
        {"max_temp_time", JsonNumber(block.MaxTempTime)},
        {"min_temp", JsonNumber(block.MinTemp)},
        {"min_temp_time", JsonNumber(block.MinTempTime)},
        {"temperatures", TextArray(block.Temperatures)},
        {"setpoints", TextArray(block.Setpoints)},
        {"sample_times", NumberArray(block.SampleTimes)},
    };
    QStringList lines;
    for (const auto& [key, value] : members)
        lines += QString("  \"%1\": %2").arg(QLatin1String(key), value);
    return "{\n" + lines.join(",\n") + "\n}";
}
