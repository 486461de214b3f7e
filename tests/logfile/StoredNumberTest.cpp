// The one rule for a stored number: what the writer stores under every region
// reads back, through the slot reader and the table-text reader alike, and
// texts no writer stores are not numbers.
#include "RegionalSettings.h"
#include "StoredNumber.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using RawSlotBytes = decltype(TextSlot::Raw);

RawSlotBytes Slot(const std::string& text, int lengthByte = -1)
{
    RawSlotBytes slot{};
    slot.fill('9');  // stale characters behind the text
    slot[0] = static_cast<unsigned char>(lengthByte >= 0 ? lengthByte : static_cast<int>(text.size()));
    for (size_t i = 0; i < text.size() && i < 10; ++i)
        slot[i + 1] = static_cast<unsigned char>(text[i]);
    return slot;
}

TEST(StoredNumber, ReadsAsTheReceiverDoesWithEitherDecimalMarkAndTellsFailedFromDamaged)
{
    using K = StoredNumberKind;
    const struct {
        std::string text;
        int lengthByte;
        K kind;
        double value;
    } cases[] = {
        {"37.25", -1, K::Number, 37.25},
        {"37,25", -1, K::Number, 37.25},
        {"-0.50", -1, K::Number, -0.5},
        {"0.00", -1, K::Number, 0},
        {"37", -1, K::Number, 37},
        {"1234567.89", -1, K::Number, 1234567.89},
        {"-1000.00", -1, K::Failed, -1000},
        {"-1000,00", -1, K::Failed, -1000},
        {"-1000", -1, K::Failed, -1000},
        {"", -1, K::Empty, 0},
        {"37.25", 2, K::Number, 37},     // the length byte decides
        {"37.25", 12, K::Number, 37.2599999},  // read as 10 characters, stale ones too
        // The receiver's conversion: whatever it takes as a reading is one.
        {"37.", -1, K::Number, 37},
        {".5", -1, K::Number, 0.5},
        {"+37.00", -1, K::Number, 37},
        {" 37.50 ", -1, K::Number, 37.5},
        {"3.75e1", -1, K::Number, 37.5},
        {"-1E3", -1, K::Failed, -1000},
        {"1e999", -1, K::NotANumber, 0},
        {"   ", -1, K::NotANumber, 0},
        {"3.75e", -1, K::NotANumber, 0},
        {"37.0.0", -1, K::NotANumber, 0},
        {"3 7.00", -1, K::NotANumber, 0},
        {"37.00C", -1, K::NotANumber, 0},
        {"1.234,50", -1, K::NotANumber, 0},
        {"-", -1, K::NotANumber, 0},
    };
    for (const auto& c : cases) {
        const auto slot = Slot(c.text, c.lengthByte);
        const StoredNumber n = ReadStoredNumber(slot.data());
        EXPECT_EQ(n.kind, c.kind) << c.text;
        if (c.kind == K::Number) {
            EXPECT_EQ(n.value, c.value) << c.text;
        }
    }
}

class StoredNumberRoundTrip : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { SetRegional(RegionalSettings::FromLocale(QLocale(QString(GetParam())))); }
    void TearDown() override { SetRegional(RegionalSettings{}); }
};

// Every value the sampler can hold, written as a session writes it, reads
// back as that value to the hundredth; a value too long for a slot is stored
// as the failed-sample marker, never cut into another number.
TEST_P(StoredNumberRoundTrip, WhatTheWriterStoresReadsBack)
{
    const double values[] = {37.125, 36.994, -0.5, -0.004, 0, 1234567.89, -123456.78, 99.995, kFailedSample,
                             12345678.9, -1234567.8, 1e308};
    for (const double value : values) {
        const QString text = StoredNumberText(value);
        SCOPED_TRACE(text.toStdString());
        TextSlot slot;
        slot.SetText(text);
        ASSERT_EQ(slot.Text(), text) << "fits a slot";
        const StoredNumber fromSlot = ReadStoredNumber(slot.Raw.data());
        const StoredNumber fromTable = ReadStoredNumber(QStringView(text));
        EXPECT_EQ(fromSlot.kind, fromTable.kind);
        EXPECT_EQ(fromSlot.value, fromTable.value);
        const bool fits = value >= 0 ? value < 1e7 - 0.005 : value > -1e6 + 0.005;
        if (!fits || value == kFailedSample) {
            EXPECT_EQ(fromSlot.kind, StoredNumberKind::Failed);
        } else {
            EXPECT_EQ(fromSlot.kind, StoredNumberKind::Number);
            EXPECT_NEAR(fromSlot.value, value, 0.005 + 1e-9);
        }
    }
}

// A table text is not bound to a slot's ten characters; the fuzzer found a
// long one overflowing the sum of its digits. Such a text reads as the
// receiver reads it, to the correctly rounded value, whatever its length.
TEST(StoredNumber, ATextLongerThanASlotReadsAsTheReceiverReadsIt)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"7777777777777777777777", 7777777777777777777777.0},
        {"-12345678901", -12345678901.0},
        {"12345.678901", 12345.678901},
        {"0.1000000000000000055511151231257827", 0.1},
        {"1234567.89", 1234567.89},
    };
    for (const auto& c : cases) {
        const StoredNumber n = ReadStoredNumber(QStringView(QString(c.text)));
        EXPECT_EQ(n.kind, StoredNumberKind::Number) << c.text;
        EXPECT_EQ(n.value, c.value) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, StoredNumberRoundTrip,
                         testing::Values("C", "en_US", "en_GB", "de_DE", "fi_FI", "fr_FR"));

}  // namespace
