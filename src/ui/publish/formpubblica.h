#pragma once

#include "core/export/exportcommon.h"

#include <QDialog>

#include <functional>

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
};

/** What publishing writes: the file, and the work that writes it. */
struct PublishJob
{
    QString path;
    /** Reads the book only, so it may run on a worker. */
    std::function<ExportResult()> write;
};

/**
 * The job for the format `v` names, its file the one chosen else the default beside the book.
 * `place` turns each path the author typed (file and cover) into the one used; unset, as typed.
 */
PublishJob publishJob(const ExportBook &book, const PublishValues &v,
                      const std::function<QString(const QString &)> &place = {});

/**
 * "Pubblica": writes the book as an EPUB 3 e-book, a playable web page or a PDF. It takes the book
 * as the exports see it and its settings through setValues/values; no book logic inside.
 */
class TformPubblica : public QDialog
{
    Q_OBJECT

public:
    TformPubblica(const ExportBook &book, QWidget *parent = nullptr);

    void setValues(const PublishValues &v);
    PublishValues values() const;

    /** Writes what the values say and tells the outcome; true when the file was written. */
    using Publisher = std::function<bool(const PublishValues &)>;
    /** Who writes on "Pubblica": the main window's command; by default the dialog itself. */
    void setPublisher(Publisher publisher) { m_publisher = std::move(publisher); }

    /** Writes the format of the open tab; true when the file was written, and the dialog closes. */
    bool publishOpenTab();
    void chooseEpubPath();
    void choosePlayPath();
    void chooseCover();
    void choosePdfPath();

protected:
    void changeEvent(QEvent *e) override;

private:
    void takeTexts();
    bool writeHere(const PublishValues &v);

    ExportBook m_book;
    Publisher m_publisher;
    QTabWidget *pagine = nullptr;
    QLineEdit *epubedit = nullptr, *copertinaedit = nullptr, *playedit = nullptr;
    QLineEdit *linguaedit = nullptr, *identedit = nullptr, *pdfedit = nullptr;
    QComboBox *formatocombo = nullptr;
    QSpinBox *marginispin = nullptr;
    QString m_fontFamily;
    int m_fontSize = 11;
    QPushButton *epubbtn = nullptr, *copertinabtn = nullptr, *playbtn = nullptr, *pdfbtn = nullptr;
    QPushButton *pubblicabtn = nullptr, *chiudibtn = nullptr;
    QLabel *titololabel = nullptr;
};
