#pragma once

#include <cstdint>
#include <string>

// The 64 characters in the order of their values.
extern const char base64Alphabet[65];

// Standard Base64 (A-Z, a-z, 0-9, "+", "/"; "=" fills the last group).
std::string base64Encode(const std::string &bytes);
// The same for a buffer of the given length, zero bytes included.
std::string base64EncodeBytes(const unsigned char *bytes, uint32_t length);
// Decoding stops at the first character outside the alphabet ("=" included);
// a trailing partial group gives the whole bytes it holds.
std::string base64Decode(const std::string &text);
