#include "Sodium.h"

#include <sodium.h>

#include <cstdlib>

void EnsureSodium()
{
    // sodium_init is safe to call again; it fails only where the system
    // gives no random numbers, and no key could be made then.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        std::abort();
}
