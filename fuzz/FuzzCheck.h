#pragma once
// A broken property of the code under test: printed, then abort(), which the
// fuzzer reports as a crash together with the input that caused it.
#include <QString>

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzFailure(const char* what, const QString& detail)
{
    std::fprintf(stderr, "\n*** property broken: %s\n    %s\n", what, qPrintable(detail));
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzFailure(#condition, (detail));                                                     \
    } while (false)
