#pragma once

#include <exception>
#include <string>

// The one exception a cloud protocol may raise; the cloud facade catches it
// around every call and turns it into a failure value.
class NimbClickerException : public std::exception
{
public:
    explicit NimbClickerException(std::string text) : text(std::move(text)) {}
    const char *what() const noexcept override { return text.c_str(); }

private:
    std::string text;
};
