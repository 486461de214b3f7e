#include "StoredNumber.h"

#include "Formats.h"
#include "NumberText.h"

#include <algorithm>

namespace {

// The receiver's conversion, run straight over a slot's bytes or a table's
// text. "." and "," are both decimal marks: a log travels between regions,
// and its texts never carry a thousands separator, so neither is ambiguous.
template <typename Char>
StoredNumber ReadStored(const Char* p, const Char* end)
{
    if (p == end)
        return {};
    const auto isMark = [](Char c) { return c == static_cast<Char>('.') || c == static_cast<Char>(','); };
    double value = 0;
    if (!ReadNumberText(p, end, isMark, true, value))
        return {StoredNumberKind::NotANumber, 0};
    if (value == kFailedSample)
        return {StoredNumberKind::Failed, value};
    return {StoredNumberKind::Number, value};
}

}  // namespace

QString StoredNumberText(double value)
{
    const QString text = FormatFloat00(value);
    return text.size() <= kTextSlotChars ? text : FormatFloat00(kFailedSample);
}

StoredNumber ReadStoredNumber(const unsigned char* slot)
{
    const int length = std::min<int>(slot[0], kTextSlotChars);
    return ReadStored(slot + 1, slot + 1 + length);
}

StoredNumber ReadStoredNumber(QStringView text)
{
    return ReadStored(text.utf16(), text.utf16() + text.size());
}
