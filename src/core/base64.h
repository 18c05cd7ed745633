#pragma once

#include <string>

// Standard Base64 (A-Z, a-z, 0-9, "+", "/"; "=" fills the last group).
std::string base64Encode(const std::string &bytes);
// Decoding stops at the first character outside the alphabet ("=" included);
// a trailing partial group gives the whole bytes it holds.
std::string base64Decode(const std::string &text);
