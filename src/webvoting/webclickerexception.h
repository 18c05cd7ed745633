#pragma once

#include <exception>
#include <string>

// The one exception a web-voting protocol raises when a request fails; the
// facade catches it around every call but the presence test.
class WebClickerException : public std::exception
{
public:
    explicit WebClickerException(std::string text) : text(std::move(text)) {}
    const char *what() const noexcept override { return text.c_str(); }

private:
    std::string text;
};
