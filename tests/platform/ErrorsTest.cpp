/*
 * Checks the I/O error layer: the text behind each run-time code, how errno values map onto those
 * codes, and how system errors outside the codes keep the system's own wording. It also checks how
 * a message names its file, and the rule by which a report gains a closing full stop.
 */
#include "Errors.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(Errors, IoErrorMessagesFollowTheirCodes)
{
    // A code with no text of its own falls back to "I/O error" followed by the number, as 32 does
    // here.
    const std::pair<int, const char*> cases[] = {
        {2, "File not found"},       {3, "Invalid filename"},  {4, "Too many open files"},
        {5, "File access denied"},   {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {32, "I/O error 32"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(EInOutError(code).Message(), text);
        EXPECT_EQ(EInOutError(code).ErrorCode(), code);
    }
}

TEST(Errors, ErrnoMapsToTheRunTimeCodes)
{
    // Several errno values fold onto one code; for example ENOTDIR, ENAMETOOLONG and EINVAL all
    // give 3. An errno without an old code becomes 1000 plus its value.
    const std::pair<int, int> cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EINVAL, 3}, {EMFILE, 4}, {ENFILE, 4},
        {EACCES, 5}, {EPERM, 5},   {EROFS, 5},        {ENOSPC, 101}, {EDQUOT, 101},
        {EIO, 1000 + EIO}, {EISDIR, 1000 + EISDIR}, {EFBIG, 1000 + EFBIG},
    };
    for (const auto& [err, code] : cases)
        EXPECT_EQ(IoCodeFromErrno(err), code) << err;
}

// An error the old codes do not name is told in the system's words, never
// as one of the old codes' texts.
TEST(Errors, OtherSystemErrorsSayWhatHappened)
{
    const std::pair<int, const char*> cases[] = {
        {EIO, "Input/output error"}, {EISDIR, "Is a directory"}, {EFBIG, "File too large"},
    };
    for (const auto& [err, text] : cases) {
        try {
            RaiseLastOSError(err, "/data/run1.hvx");
        } catch (const EInOutError& e) {
            // For these codes the message is the C library's text for the errno, not "I/O error"
            // with a number.
            EXPECT_EQ(e.Message(), text);
            EXPECT_EQ(MessageNamingFile(e), QString("/data/run1.hvx: ") + text);
        }
    }
    // An error built from a bare code has no file attached, so MessageNamingFile returns the
    // message without a path prefix.
    EXPECT_EQ(MessageNamingFile(EInOutError(2)), "File not found");
}

TEST(Errors, TheReportAddsAFullStopAfterCharactersThatSortAboveIt)
{
    // A full stop is added only when the last character's code is above '.' (0x2E). '?' is 0x3F,
    // so it gets one; '!' (0x21) and '-' (0x2D) do not, and the empty string stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Disk full", "Disk full."},
        {"I/O error 32", "I/O error 32."},
        {"Done.", "Done."},
        {"Really?", "Really?."},      // '?' sorts above '.'
        {"Oops!", "Oops!"},           // '!' sorts below '.'
        {"value -", "value -"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ErrorReportText(in), out) << in;
}
