/*
 * Files each look under the parity of tick_, so ticks 4 and 6 share slot 0.
 */
#include "ui/blink_looks.h"

#include <utility>

void BlinkLooks::Tick() {
    ++tick_;
}

void BlinkLooks::Forget() {
    looks_ = {};
    cursorRect_ = {};
    // Outdates every stamp taken earlier, so Keep refuses a look whose rendering began before the
    // change.
    ++change_;
}

bool BlinkLooks::Keep(Stamp stamp, QPixmap look, const QRect& cursorRect) {
    if (stamp.change != change_ || stamp.tick != tick_ || look.isNull()) {
        return false;
    }
    looks_[tick_ % 2] = std::move(look);
    cursorRect_ = cursorRect;
    return true;
}

const QPixmap* BlinkLooks::Current() const {
    const QPixmap& look = looks_[tick_ % 2];
    return look.isNull() ? nullptr : &look;
}

bool BlinkLooks::Complete() const {
    return !looks_[0].isNull() && !looks_[1].isNull();
}
