#pragma once

#include <stdexcept>
#include <string>

// A USB failure of the base-station source. The station protocol catches it
// in every operation; the layers beneath report failures by results.
class UsbClickerException : public std::runtime_error
{
public:
    explicit UsbClickerException(const std::string &text) : std::runtime_error(text) {}
};
