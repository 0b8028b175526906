#pragma once

// The screen-reader views of the window and its own controls: an entry that assistive technology
// cannot change behind a modal box, a live-region panel presented as a notification, and captions,
// buttons and the window as Qt's own views read them. On X11 all of them give their places in the
// X server's pixels, where the screen reader looks, at any scale. Called by the window and by each
// control, before anything asks for its view (Qt keeps the first one made); later calls do nothing.
void InstallInterfaces();
