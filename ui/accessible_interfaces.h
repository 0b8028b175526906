#pragma once

// The screen-reader views of the window's own controls: an entry that assistive technology cannot
// change behind a modal box, and a live-region panel presented as a notification. Every other
// control keeps Qt's own view. Called by the first control that needs one, before anything asks
// for its view (Qt keeps the first one made); later calls do nothing.
void InstallInterfaces();
