#pragma once

#include <QWidget>

class QLineEdit;

/**
 * The book's header as the author types it: title, version and author. The book takes these
 * values when it is saved or renumbered; an edit marks the book modified at once.
 */
class BookHeaderFields : public QWidget
{
    Q_OBJECT

public:
    explicit BookHeaderFields(QWidget *parent = nullptr);

    QString titolo() const;
    QString versione() const;
    QString autore() const;
    /** Shows a header read from the book (a load: no edit). */
    void showHeader(const QString &titolo, const QString &versione, const QString &autore);

Q_SIGNALS:
    /** A field changed: typed by the author, or shown from the book (the session tells which). */
    void edited();
    /** Enter in one of the fields: the editor applies. */
    void applyRequested();

private:
    QLineEdit *titololibroedit = nullptr, *versionelibroEdit = nullptr, *autorelibroedit = nullptr;
};
