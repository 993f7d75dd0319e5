#pragma once

#include "core/check/bookcheck.h"

#include <QDialog>

class CheckFindingsModel;
class ParagraphFiguresModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

/**
 * The book check window: the findings in a sortable table and the book's figures. It is not
 * modal, so the author keeps writing while it is open; it holds only the last result it was
 * given and asks the main window for a new one or for a paragraph.
 */
class TcheckForm : public QDialog
{
    Q_OBJECT

public:
    /** `gfxDir` holds the severity pictures. */
    explicit TcheckForm(const QString &gfxDir, QWidget *parent = nullptr);

    /** Shows a check's findings and figures. */
    void setResult(const CheckResult &result);
    /** Whether the author asked for the spelling too. */
    bool spellingWanted() const;
    /**
     * Says that the spelling is being checked (`busy`), or else `notice`: the missing dictionary
     * for one, or nothing.
     */
    void showSpellingState(bool busy, const QString &notice = QString());

    QTableView *findingsView() const { return m_findings; }
    QTableView *figuresView() const { return m_figures; }
    CheckFindingsModel *findingsModel() const { return m_findingsModel; }
    ParagraphFiguresModel *figuresModel() const { return m_figuresModel; }

Q_SIGNALS:
    /** The author double-clicked a row that names a paragraph. */
    void paragraphChosen(qint32 numero);
    /**
     * The author chose a finding: the game's name it is about, empty for one about none. Empty
     * as well when the window closes.
     */
    void nameChosen(const QString &name);
    /** "Aggiorna", or the spelling asked for or no longer: the book should be checked again. */
    void refreshRequested();

private:
    QWidget *buildFindingsPage();
    QWidget *buildFiguresPage();
    /** Texts that come from the message catalogue rather than from window lines. */
    void translateTexts();
    /** Widens every column but the last so that its header shows whole. */
    static void fitHeaders(QTableView *view);

    QTabWidget *m_tabs;
    QTableView *m_findings = nullptr;
    QTableView *m_figures = nullptr;
    CheckFindingsModel *m_findingsModel = nullptr;
    ParagraphFiguresModel *m_figuresModel = nullptr;
    QLabel *m_summary = nullptr;
    QList<QLabel *> m_values;
    QCheckBox *m_ortografia;
    QLabel *m_spellingState;
    QPushButton *m_aggiorna;
    QPushButton *m_esci;
};
