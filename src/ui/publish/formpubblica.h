#pragma once

#include "export/exportcommon.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

/** What the publishing dialog holds: the format chosen and its settings. */
struct PublishValues
{
    enum Format { Epub = 0, Play = 1 };
    int format = Epub;
    QString epubPath;
    QString playPath;
    QString coverPath;
    QString language;
    /** Empty: the identity derived from the book file. */
    QString identifier;
};

/**
 * "Pubblica": writes the book as an EPUB 3 e-book or as a playable web page. It takes the book
 * as the exports see it and its settings through setValues/values; no book logic inside.
 */
class TformPubblica : public QDialog
{
    Q_OBJECT

public:
    TformPubblica(const ExportBook &book, QWidget *parent = nullptr);

    void setValues(const PublishValues &v);
    PublishValues values() const;

    /** Writes the format of the open tab; true when the file was written. */
    bool pubblicabtnClick();
    void epubbtnClick();
    void playbtnClick();
    void copertinabtnClick();

protected:
    void changeEvent(QEvent *e) override;

private:
    void takeTexts();

    ExportBook m_book;
    QTabWidget *pagine = nullptr;
    QLineEdit *epubedit = nullptr, *copertinaedit = nullptr, *playedit = nullptr;
    QLineEdit *linguaedit = nullptr, *identedit = nullptr;
    QPushButton *epubbtn = nullptr, *copertinabtn = nullptr, *playbtn = nullptr;
    QPushButton *pubblicabtn = nullptr, *chiudibtn = nullptr;
    QLabel *titololabel = nullptr;
};
