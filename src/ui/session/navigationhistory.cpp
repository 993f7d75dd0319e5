/*
 * Two stacks of paragraph numbers. left pushes onto the back stack and empties the forward one;
 * back and forward pop from one stack and push the current number onto the other. The back stack
 * keeps at most kMaxSteps entries, dropping the oldest first.
 */
#include "ui/session/navigationhistory.h"

namespace {
// A long session must not grow the history without end.
constexpr qsizetype kMaxSteps = 1000;

qint32 step(QList<qint32> &from, QList<qint32> &to, qint32 current,
            const std::function<bool(qint32)> &exists)
{
    while (!from.isEmpty()) {
        const qint32 target = from.takeLast();
        // Entries equal to `current`, or whose paragraph no longer exists, are discarded for good
        // rather than kept for later. When the stack runs out, `to` is untouched and 0 comes back.
        if (target == current || !exists(target))
            continue;
        to.append(current);
        return target;
    }
    return 0;
}
} // namespace

void NavigationHistory::left(qint32 from)
{
    m_back.append(from);
    if (m_back.size() > kMaxSteps)
        m_back.removeFirst();
    m_forward.clear();
}

qint32 NavigationHistory::back(qint32 current, const std::function<bool(qint32)> &exists)
{
    return step(m_back, m_forward, current, exists);
}

qint32 NavigationHistory::forward(qint32 current, const std::function<bool(qint32)> &exists)
{
    return step(m_forward, m_back, current, exists);
}

void NavigationHistory::clear()
{
    m_back.clear();
    m_forward.clear();
}
