#pragma once
#include <cstdint>
#include <string>

// A burst of bytes that is no reading line: 0x00, 0xFF, a lone CR, a
// lower-case "s", texts that are not numbers and random bytes, ended by one
// LF and holding no other LF. Deterministic for a seed.
std::string garbageBurst(std::uint64_t seed);

// One line of `length` characters before its CR LF. It holds no "S", so even
// a reader that keeps only part of it finds no setpoint in it.
std::string overlongLine(std::size_t length);

// Lower-case hex of every byte, for the send record.
std::string hexBytes(const std::string& bytes);
