// The record as bytes: every field at its offset, numbers little-endian, and
// the bytes behind a text's length left as another writer left them.
#include "LogFile.h"
#include "LogFileTestSupport.h"

#include <initializer_list>

namespace {

// Writes the values one after another from offset; the indexes must stay inside the array, which
// the 3648-byte record provides.
void Put(QByteArray& bytes, int offset, std::initializer_list<unsigned char> values)
{
    for (const unsigned char v : values)
        bytes[offset++] = static_cast<char>(v);
}

// Written byte by byte from the layout table, without any code under test.
// Doubles are given as their little-endian bytes.
QByteArray HandBuiltRecord()
{
    // 3648 zero bytes: 120 text slots of 11 bytes (a length byte and ten characters) for
    // temperatures from 0, 120 more for setpoints from 1320, 120 doubles of sample times from
    // 2640, then six doubles up to byte 3647.
    QByteArray r(3648, '\0');
    // Temperatures[0] "25.00", with "9.99" left behind it by a longer text.
    Put(r, 0, {5, '2', '5', '.', '0', '0', '9', '9', '.', '9', '9'});
    // Temperatures[119] "-1000.00" at 11 * 119.
    Put(r, 1309, {8, '-', '1', '0', '0', '0', '.', '0', '0'});
    // Setpoints[0] "37.50" at 1320.
    Put(r, 1320, {5, '3', '7', '.', '5', '0'});
    // Setpoints[119] "5" and a degree sign (Windows-1252 0xB0) at 1320 + 11 * 119.
    Put(r, 2629, {2, '5', 0xB0});
    // SampleTimes[0] = 0.1 at 2640, SampleTimes[119] = 46372.375 at 2640 + 8 * 119.
    Put(r, 2640, {0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f});
    Put(r, 3592, {0x00, 0x00, 0x00, 0x00, 0x8c, 0xa4, 0xe6, 0x40});
    // MaxTemp begins right after the 120 sample times, at 2640 + 8 * 120 = 3600; each field after
    // it lies 8 bytes further on.
    Put(r, 3600, {0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x42, 0x40});  // MaxTemp 37.5
    Put(r, 3608, {0xab, 0xaa, 0xaa, 0xaa, 0x8e, 0xa4, 0xe6, 0x40});  // MaxTempTime 46372 + 11/24
    Put(r, 3616, {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x8f, 0xc0});  // MinTemp -1000
    Put(r, 3624, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40});  // MinTempTime 2
    Put(r, 3632, {0x00, 0x00, 0x00, 0x00, 0x10, 0xf9, 0xe5, 0x40});  // BlockStart 45000.5
    Put(r, 3640, {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x8f, 0x40});  // BlockEnd 1000
    return r;
}

// The same record built through the block's own setters.
TLogBlock CodeBuiltRecord()
{
    TLogBlock b;
    // A ten-character text first, then a five-character one: SetText changes only the length byte
    // and the first five characters, leaving the 99.99 that the hand-built record holds in bytes 6
    // to 10.
    b.Temperatures[0].SetText("xxxxx99.99");
    b.Temperatures[0].SetText("25.00");
    b.Temperatures[119].SetText("-1000.00");
    b.Setpoints[0].SetText("37.50");
    // QChar 0xB0 must be stored as the single byte 0xB0, as in the hand-built record.
    b.Setpoints[119].SetText(QString("5") + QChar(0xB0));
    b.SampleTimes[0] = 0.1;
    b.SampleTimes[119] = 46372.375;
    b.MaxTemp = 37.5;
    b.MaxTempTime = 46372.0 + 11.0 / 24.0;
    b.MinTemp = -1000;
    b.MinTempTime = 2;
    b.BlockStart = 45000.5;
    b.BlockEnd = 1000;
    return b;
}

TEST(LogRecordLayout, ReadsEveryFieldFromItsOffset)
{
    const QByteArray bytes = HandBuiltRecord();
    // The block is read straight from the byte pointer, so the buffer must hold a whole record.
    const TLogBlock b = DeserializeLogBlock(bytes.constData());
    EXPECT_EQ(b.Temperatures[0].Text(), "25.00");
    EXPECT_EQ(b.Temperatures[119].Text(), "-1000.00");
    // Slots the hand-built record leaves at zero read as length 0 and 0.0.
    EXPECT_EQ(b.Temperatures[1].Length(), 0);
    EXPECT_EQ(b.Setpoints[0].Text(), "37.50");
    EXPECT_EQ(b.Setpoints[119].Text(), QString("5") + QChar(0xB0));
    EXPECT_EQ(b.SampleTimes[0], 0.1);
    EXPECT_EQ(b.SampleTimes[1], 0.0);
    EXPECT_EQ(b.SampleTimes[119], 46372.375);
    EXPECT_EQ(b.MaxTemp, 37.5);
    EXPECT_EQ(b.MaxTempTime, 46372.0 + 11.0 / 24.0);
    EXPECT_EQ(b.MinTemp, -1000.0);
    EXPECT_EQ(b.MinTempTime, 2.0);
    EXPECT_EQ(b.BlockStart, 45000.5);
    EXPECT_EQ(b.BlockEnd, 1000.0);
}

TEST(LogRecordLayout, WritesTheSameBytesAsTheHandBuiltRecord)
{
    const QByteArray written = SerializeLogBlock(CodeBuiltRecord());
    ASSERT_EQ(written.size(), kLogRecordSize);
    const QByteArray expected = HandBuiltRecord();
    // Comparing byte by byte lets a failure name the first offset that differs.
    for (int i = 0; i < expected.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << "first difference at byte " << i;
}

TEST(LogRecordLayout, StaleBytesSurviveARoundTrip)
{
    const QByteArray bytes = HandBuiltRecord();
    // The stale bytes behind 25.00 in slot 0 come back unchanged, which the equality of the whole
    // record proves.
    EXPECT_EQ(SerializeLogBlock(DeserializeLogBlock(bytes.constData())), bytes);
}

TEST_F(TempFolder, RewritingAShorterTextChangesOnlyItsLengthAndCharacters)
{
    const QString path = PathOf("layout.hvx");
    const QByteArray original = HandBuiltRecord();
    WriteFileBytes(path, original);

    TLogBlock block = ReadLogBlock(path, 0);
    // 1.5 is shorter than 25.00, so only the length byte and three characters may change.
    block.Temperatures[0].SetText("1.5");
    WriteLogBlock(path, 0, block);

    QByteArray expected = original;
    // The expected file differs from the original in bytes 0 to 3 alone.
    Put(expected, 0, {3, '1', '.', '5'});  // "0" and "9.99" of older texts stay behind
    EXPECT_EQ(FileBytes(path), expected);
}

struct SlotCase {
    const char* name;
    std::initializer_list<unsigned char> raw;
    QString text;
    int length;
};

TEST(TextSlot, ReadsOnlyItsLengthAndNeverPastTheSlot)
{
    // A length byte above ten is read as ten, so nothing past the slot's eleventh byte is read;
    // characters decode as Windows-1252, where 0x80 is the euro sign.
    const SlotCase cases[] = {
        {"empty with old bytes", {0, '9', '9'}, "", 0},
        {"ten characters", {10, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'}, "1234567890", 10},
        {"length 11 from a foreign file", {11, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'},
         "1234567890", 10},
        {"length 255", {255, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'}, "abcdefghij", 10},
        {"Windows-1252 euro and degree", {2, 0x80, 0xB0}, QString(QChar(0x20AC)) + QChar(0xB0), 2},
    };
    for (const SlotCase& c : cases) {
        TextSlot slot;
        // Raw holds the slot's bytes, length byte first.
        std::copy(c.raw.begin(), c.raw.end(), slot.Raw.begin());
        EXPECT_EQ(slot.Text(), c.text) << c.name;
        EXPECT_EQ(slot.Length(), c.length) << c.name;
    }
}

TEST(TextSlot, StoresAtMostTenCharacters)
{
    TextSlot slot;
    slot.SetText("1234567890");
    EXPECT_EQ(slot.Text(), "1234567890");
    // An eleven-character text is cut to ten and the length byte says 10.
    slot.SetText("abcdefghijk");
    EXPECT_EQ(slot.Raw[0], 10);
    EXPECT_EQ(slot.Text(), "abcdefghij");
}

TEST(TextSlot, ClearingKeepsTheCharacterBytes)
{
    TextSlot slot;
    slot.SetText("37.25");
    // SetLength(0) empties the text but keeps the character bytes; SetLength(99) is held to 10.
    slot.SetLength(0);
    EXPECT_EQ(slot.Text(), "");
    EXPECT_EQ(slot.Raw[1], '3');
    EXPECT_EQ(slot.Raw[5], '5');
    slot.SetLength(99);
    EXPECT_EQ(slot.Raw[0], 10);
}

}  // namespace
