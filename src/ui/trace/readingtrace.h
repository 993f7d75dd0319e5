#pragma once

#include <QStringListModel>

/**
 * The reading trace: the paragraphs visited, in order, while tracing is on. The trace panel lists
 * it and the map draws it; the graph commands record into it.
 */
class ReadingTrace : public QStringListModel
{
    Q_OBJECT

public:
    explicit ReadingTrace(QObject *parent = nullptr) : QStringListModel(parent) {}

    bool isTracing() const { return m_tracing; }
    /** Turns recording on or off; the entries stay. */
    void setTracing(bool on);
    /** Notes a visit to the paragraph under `key`, while tracing. */
    void record(const QString &key);
    /** Notes `key` whether tracing or not (the paragraph a trace starts on). */
    void append(const QString &key);
    void clear();
    QStringList entries() const { return stringList(); }

Q_SIGNALS:
    void tracingChanged(bool on);

private:
    bool m_tracing = false;
};
