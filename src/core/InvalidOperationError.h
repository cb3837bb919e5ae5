#pragma once

#include <stdexcept>
#include <string>

// The operation is not allowed in the object's current state (vault locked, vault exists...).
class InvalidOperationError : public std::runtime_error {
public:
    explicit InvalidOperationError(const std::string& message) : std::runtime_error(message) {}
};
