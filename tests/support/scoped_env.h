#pragma once
// An environment variable changed for one scope and restored afterwards.
#include <cstdlib>
#include <optional>
#include <string>
#ifdef _WIN32
#include <filesystem>
#endif

namespace huedial_test {

#ifdef _WIN32
// Values are UTF-8, as every text of the system. The runtime's wide calls
// change its copy and the process environment alike; an empty value removes
// the variable, so an empty variable cannot be made here.
class scoped_env {
public:
    // A value of nullopt unsets the variable.
    scoped_env(std::string name, std::optional<std::string> value) : name_(wide(name))
    {
        if (const wchar_t* old = ::_wgetenv(name_.c_str()))
            saved_ = old;
        ::_wputenv_s(name_.c_str(), value ? wide(*value).c_str() : L"");
    }
    ~scoped_env() { ::_wputenv_s(name_.c_str(), saved_ ? saved_->c_str() : L""); }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    static std::wstring wide(const std::string& utf8)
    {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
    }

    std::wstring name_;
    std::optional<std::wstring> saved_;
};
#else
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
#endif

} // namespace huedial_test
