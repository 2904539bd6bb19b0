// Keeping a window above all others, as the lock waiting window needs.
#pragma once

class QWidget;

// True keeps the window above every ordinary window; false makes it an
// ordinary window again. Position, size and activation do not change.
void SetTopMost(QWidget *window, bool topMost);
