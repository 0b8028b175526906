#pragma once

#include "fare/amount_format.h"

// Sets the process-wide group separator for one scope and puts the previous one back however the
// scope ends, so that a failed assertion or an exception cannot hand it on to the next test.
class ScopedGroupSeparator {
public:
    explicit ScopedGroupSeparator(char separator) : saved_(GroupSeparator()) {
        SetGroupSeparator(separator);
    }
    ~ScopedGroupSeparator() { SetGroupSeparator(saved_); }

    ScopedGroupSeparator(const ScopedGroupSeparator&) = delete;
    ScopedGroupSeparator& operator=(const ScopedGroupSeparator&) = delete;

private:
    char saved_;
};
