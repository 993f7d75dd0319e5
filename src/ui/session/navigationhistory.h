#pragma once

#include <QList>

#include <functional>

/**
 * The paragraphs the author moved away from and came back from, as a browser keeps its pages:
 * back walks the whole chain of moves, forward returns along it, and a new move drops the way
 * forward.
 */
class NavigationHistory
{
public:
    /** The editor left `from` for another paragraph. */
    void left(qint32 from);
    /**
     * The paragraph one step back from `current`, skipping those `exists` denies (deleted since);
     * `current` joins the way forward. 0 when there is none.
     */
    qint32 back(qint32 current, const std::function<bool(qint32)> &exists);
    /** The same, one step forward. */
    qint32 forward(qint32 current, const std::function<bool(qint32)> &exists);
    bool canGoBack() const { return !m_back.isEmpty(); }
    bool canGoForward() const { return !m_forward.isEmpty(); }
    void clear();

private:
    QList<qint32> m_back;
    QList<qint32> m_forward;
};
