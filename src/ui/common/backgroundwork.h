#pragma once

#include <functional>

/**
 * Runs `work` on a thread of its own and keeps the window painting and its timers running until
 * it ends; what the author types or clicks meanwhile waits until then, so nothing changes the book
 * under the work. Returns when the work is done, as if it had run here.
 */
void runInBackground(const std::function<void()> &work);

/** A busy pointer for as long as it lives. */
struct BusyCursor
{
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

/**
 * Marks a command as running for as long as it lives: `busy` is true (a second command checks it
 * and is refused) and the pointer shows the wait.
 */
class BusyScope
{
public:
    explicit BusyScope(bool &busy);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
};
