#pragma once

// Waits up to ten seconds for the X display to accept a client.
bool WaitForDisplay();
