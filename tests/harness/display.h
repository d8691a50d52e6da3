#pragma once

#include <sys/types.h>

// Waits up to ten seconds for the X display to accept a client.
bool WaitForDisplay();

// Whether the process pid shows a top-level window on the X display.
bool ShowsAWindow(pid_t pid);
