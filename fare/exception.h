#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

// Base of every failure the program reports to the user. Only the application's dispatch and
// its start-up guard catch it; everything below lets it pass.
class Exception : public std::exception {
public:
    // Bytes of the message that quote outside text, such as the count that failed to convert.
    struct Quote {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    explicit Exception(std::string message) : message_(std::move(message)) {}
    Exception(std::string message, Quote quote) : message_(std::move(message)), quote_(quote) {}

    // The text shown in the error box, before the final period is added.
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // Where the message quotes outside text; length 0 when it quotes none.
    const Quote& Quoted() const noexcept { return quote_; }

private:
    std::string message_;
    Quote quote_{};
};

// A text that could not be turned into a number, or a number that could not be written.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
