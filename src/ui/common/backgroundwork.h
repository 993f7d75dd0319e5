#pragma once

#include <functional>

/**
 * Runs `work` on a thread of its own and keeps the window painting and its timers running until
 * it ends; what the author types or clicks meanwhile waits until then, so nothing changes the book
 * under the work. Returns when the work is done, as if it had run here.
 */
void runInBackground(const std::function<void()> &work);
