#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class BookDocument;
class QWidget;
class TcheckForm;
struct Settings;

/**
 * "Verifica libro": checks the book and shows the findings in the check window, which stays
 * open beside the editor and is checked again whenever another book comes in.
 */
class CheckCommand : public QObject
{
    Q_OBJECT

public:
    CheckCommand(BookDocument *document, const Settings *settings, QWidget *window,
                 const QString &gfxDir);

    /** Applies the paragraph, checks the book and shows the check window. */
    void Verificalibro1Click();
    /** Checks the book again into the check window, when it is shown; no apply. */
    void refreshCheckForm();
    /** The check window, once shown. */
    TcheckForm *form() const;

Q_SIGNALS:
    /** The author chose a paragraph in the check window. */
    void paragraphChosen(qint32 numero);

private:
    BookDocument *m_document;
    const Settings *m_settings;
    QWidget *m_window;
    QString m_gfxDir;
    QPointer<TcheckForm> m_form;
};
