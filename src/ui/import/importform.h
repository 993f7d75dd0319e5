#pragma once

#include <QChar>
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

/**
 * The import dialog: a plain-text gamebook, the book file to write, the link phrases and the
 * conversion's log. Created once; its names, options and phrases last for the whole run.
 */
class Timportform : public QDialog
{
    Q_OBJECT

public:
    /** `resourceDir` holds the ready phrase lists (phrases/<language code>.lst). */
    Timportform(const QString &resourceDir, QWidget *parent = nullptr);

    /** The link symbols and interface language the next conversion uses. */
    void setLinkSymbols(QChar in, QChar out);
    void setLanguage(int language);
    /** Where the file choosers open the first time. */
    void setStartDir(const QString &dir);

    /** True once a conversion has completed since the dialog was last shown. */
    bool imported() const { return m_imported; }
    /** The book file written (the text of "File .rfx"). */
    QString outputPath() const;

    /** Runs the conversion (the button "Start"). */
    void convert();
    void chooseText();
    void chooseBook();
    void loadPhraseList();
    void savePhraseList();
    void clearPhraseList();
    /** The phrases of the list, blank lines left out. */
    QStringList phrases() const;
    /** Loads the ready list of the interface language; false when there is none. */
    bool loadDefaultPhrases();

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void FormCreate();
    void takeTexts();
    QString chooserDir(QString &remembered) const;

    QString m_resourceDir;
    QString m_startDir;
    QString m_textDir, m_bookDir, m_listDir;
    QChar m_in = QLatin1Char('<');
    QChar m_out = QLatin1Char('>');
    int m_language = 0;
    bool m_imported = false;
    bool m_running = false;

    QLineEdit *inEdit = nullptr, *outEdit = nullptr;
    QPushButton *infile = nullptr, *outfile = nullptr;
    QCheckBox *CRcheck = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QPlainTextEdit *linkMemo = nullptr, *Memo1 = nullptr;
    QPushButton *caricalistabtn = nullptr, *savelistabtn = nullptr, *clearbtn = nullptr;
    QPushButton *Start = nullptr, *closebtn = nullptr;
    QLabel *titololabel = nullptr;
};
