#pragma once
// An environment variable changed for one scope and restored afterwards.
#include <cstdlib>
#include <optional>
#include <string>

namespace huedial_test {

class scoped_env {
public:
    // A value of nullopt unsets the variable.
    scoped_env(std::string name, std::optional<std::string> value) : name_(std::move(name))
    {
        if (const char* old = std::getenv(name_.c_str()))
            saved_ = old;
        apply(value);
    }
    ~scoped_env() { apply(saved_); }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    void apply(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> saved_;
};

} // namespace huedial_test
