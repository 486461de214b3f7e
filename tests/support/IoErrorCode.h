#pragma once
// The run-time I/O error code a call raises, or 0 when it returns normally.
#include "Errors.h"

#include <functional>

inline int IoCodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EInOutError& e) {
        return e.ErrorCode();
    }
    return 0;
}
