#pragma once

#include <QPixmap>
#include <QRect>

#include <array>

// The two looks of an entry that its cursor's blinking alternates, each kept for the blink phase
// it shows. The phase is the parity of the blink timer's ticks since the looks were last
// forgotten, so a look is only ever shown in the phase it was rendered in, however late the
// rendering ran.
class BlinkLooks {
public:
    // When a look was asked for: a look rendered then is kept only if no tick and no change came
    // before it is handed over.
    struct Stamp {
        unsigned change = 0;
        unsigned tick = 0;
    };

    // The blink timer ticked: the cursor turns to the other phase.
    void Tick();
    // Something about the entry may have changed: no kept look shows it any more.
    void Forget();

    Stamp Now() const { return {change_, tick_}; }
    // Keeps `look`, rendered since `stamp`, for the phase of that stamp, with the cursor's
    // rectangle at that time. Returns false and keeps nothing when the stamp is out of date.
    bool Keep(Stamp stamp, QPixmap look, const QRect& cursorRect);

    // The look of the current phase, or nullptr while it is not kept.
    const QPixmap* Current() const;
    // True once both phases are kept: a blink needs nothing else.
    bool Complete() const;
    // The cursor's rectangle that the kept looks differ in; empty while none is kept.
    QRect CursorRect() const { return cursorRect_; }

private:
    std::array<QPixmap, 2> looks_;
    QRect cursorRect_;
    unsigned change_ = 0;
    unsigned tick_ = 0;
};
