#pragma once

#include "core/export/exportformats.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

/** What the publishing dialog holds: the format chosen and its settings. */
struct PublishValues
{
    enum Format { Epub = 0, Play = 1, Pdf = 2 };
    int format = Epub;
    QString epubPath;
    QString playPath;
    QString coverPath;
    QString language;
    /** Empty: the identity derived from the book file. */
    QString identifier;
    QString pdfPath;
    /** The PDF's page size and margin, kept in the settings (PDF_PAGE_SIZE, PDF_MARGIN_MM). */
    QString pageSize = QStringLiteral("A5");
    int marginMm = 15;
    /** The PDF's body font: the default font of the settings. */
    QString fontFamily;
    int fontSize = 11;
    /** EPUB and PDF print the game marks as short notes instead of hiding them
     * (GAME_MARKS_NOTES, shared with the export dialog). */
    bool gameNotes = false;
    /** The playable book hides the choices whose condition fails (PLAY_HIDE_LOCKED). */
    bool hideLocked = false;
};

/** What publishing writes: the format, its options and the file. */
struct PublishJob
{
    const ExportFormat *format = nullptr;
    ExportOptions options;
    QString path;
    /** How the book's game marks are printed. */
    gameprint::Mode gameMarks = gameprint::Mode::Hide;
};

/**
 * The job for the format `v` names, its file the one chosen else the default beside the book.
 * `place` turns each path the author typed (file and cover) into the one used; unset, as typed.
 */
PublishJob publishJob(const QString &bookPath, const PublishValues &v,
                      const std::function<QString(const QString &)> &place = {});

/**
 * "Pubblica": the choices for writing the book as an EPUB 3 e-book, a playable web page or a PDF.
 * It takes its settings through setValues/values and hands them to its publisher, which writes;
 * no book logic inside.
 */
class TformPubblica : public QDialog
{
    Q_OBJECT

public:
    /** Writes what the values say and tells the outcome; true when the file was written. */
    using Publisher = std::function<bool(const PublishValues &)>;

    /** `bookPath` names the default files and identity; `publisher` writes on "Pubblica". */
    TformPubblica(const QString &bookPath, Publisher publisher, QWidget *parent = nullptr);

    void setValues(const PublishValues &v);
    PublishValues values() const;

    /** Has the format of the open tab written; true when it was, and the dialog closes. */
    bool publishOpenTab();
    void chooseEpubPath();
    void choosePlayPath();
    void chooseCover();
    void choosePdfPath();

protected:
    void changeEvent(QEvent *e) override;

private:
    void takeTexts();

    QString m_bookPath;
    Publisher m_publisher;
    QTabWidget *pagine = nullptr;
    QLineEdit *epubedit = nullptr, *copertinaedit = nullptr, *playedit = nullptr;
    QLineEdit *linguaedit = nullptr, *identedit = nullptr, *pdfedit = nullptr;
    QComboBox *formatocombo = nullptr;
    QSpinBox *marginispin = nullptr;
    QCheckBox *gamenotescheck = nullptr, *bloccatecheck = nullptr;
    QString m_fontFamily;
    int m_fontSize = 11;
    QPushButton *epubbtn = nullptr, *copertinabtn = nullptr, *playbtn = nullptr, *pdfbtn = nullptr;
    QPushButton *pubblicabtn = nullptr, *chiudibtn = nullptr;
    QLabel *titololabel = nullptr;
};
