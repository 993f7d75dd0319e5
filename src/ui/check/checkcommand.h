#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class BookDocument;
class QThread;
class QWidget;
class SpellChecker;
class TcheckForm;
struct CheckResult;
class SettingsStore;

/**
 * "Verifica libro": checks the book and shows the findings in the check window, which stays
 * open beside the editor and is checked again whenever another book comes in. The spelling,
 * when the window asks for it, is checked on a worker over a copy of the book, so the window
 * stays responsive; the other findings show at once.
 */
class CheckCommand : public QObject
{
    Q_OBJECT

public:
    CheckCommand(BookDocument *document, SettingsStore *settings, QWidget *window,
                 const QString &gfxDir);
    ~CheckCommand() override;

    /** The window's spell-checker, for the spelling findings; it must outlive the worker. */
    void setSpeller(SpellChecker *speller);
    /** Waits until a spelling check on its worker ends; its result is dropped. */
    void waitForWorker();
    bool spellingRunning() const { return m_worker != nullptr; }

    /** Applies the paragraph, checks the book and shows the check window. */
    void checkBook();
    /** Checks the book again into the check window, when it is shown; no apply. */
    void refreshCheckForm();
    /** The check window, once shown. */
    TcheckForm *form() const;

Q_SIGNALS:
    /** The author chose a paragraph in the check window. */
    void paragraphChosen(qint32 numero);
    /**
     * The author chose a finding about this game's name in the check window; empty for a
     * finding about none, and when the window closes.
     */
    void nameChosen(const QString &name);
    /** The spelling findings of the latest check are in the window. */
    void spellingShown();

private:
    void startSpelling();
    void spellingDone();

    BookDocument *m_document;
    SettingsStore *m_settings;
    QWidget *m_window;
    QString m_gfxDir;
    QPointer<TcheckForm> m_form;
    QPointer<SpellChecker> m_speller;
    std::unique_ptr<QThread> m_worker;
    std::shared_ptr<CheckResult> m_workerResult;
    /** Counts the checks asked for: a worker's result is shown only for the latest. */
    quint64 m_generation = 0;
    quint64 m_workerGeneration = 0;
    QTimer m_refresh;
};
