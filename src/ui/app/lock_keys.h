// The state of the Caps Lock, Num Lock and Scroll Lock keys, read from the X server's
// keyboard indicators when the program runs on X11.
#pragma once

// Fills abOn (Caps, Num, Scroll) and returns true when the state could be read;
// false on other window systems, where the caller follows the keys pressed.
bool ReadLockKeys(bool abOn[3]);
