// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process's time zone changed for a scope: TZ is set and the C library told; the former
// zone comes back with the scope's end.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace bs {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

} // namespace bs
