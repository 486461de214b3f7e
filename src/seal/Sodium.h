#pragma once
// libsodium made ready once per process, before its first use.
void EnsureSodium();
