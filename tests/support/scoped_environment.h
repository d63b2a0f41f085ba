/*
 * Changing a variable first saves its original state, and the destructor writes the saved states
 * back.
 */
#pragma once
// Environment variables set or unset for one test case, and put back as they were afterwards.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // A copy would restore the same variables a second time, possibly over later changes.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

    void set(const std::string& name, const std::string& value) {
        save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }

    void unset(const std::string& name) {
        save(name);
        unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;

    void save(const std::string& name) {
        // Only the first state counts: after setting a name to "a" and then "b", the value from
        // before "a" comes back.
        if (saved_.contains(name)) {
            return;
        }
        const char* value = std::getenv(name.c_str());
        // An empty optional marks a variable that did not exist, which differs from one set to an
        // empty text. The value is copied because setenv may invalidate the pointer.
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
};
