#pragma once

#include <exception>
#include <string>
#include <utility>

// Base of every failure the program reports to the user. Only the application's dispatch and
// its start-up guard catch it; everything below lets it pass.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    // The text shown in the error box, before the final period is added.
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A text that could not be turned into a number, or a number that could not be written.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
