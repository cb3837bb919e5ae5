#pragma once

#include <stdexcept>
#include <string>

// A caller passed a value the operation cannot accept (blank name, empty password...).
class ArgumentError : public std::runtime_error {
public:
    explicit ArgumentError(const std::string& message) : std::runtime_error(message) {}
};
