#pragma once

#include <QWidget>

class Book;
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
    /** Shows the header of `book` (a load: no edit). */
    void showBook(const Book &book);
    void clear();

Q_SIGNALS:
    /** The author typed in one of the fields. */
    void edited();
    /** Enter in one of the fields: the editor applies. */
    void applyRequested();

private:
    QLineEdit *titololibroedit = nullptr, *versionelibroEdit = nullptr, *autorelibroedit = nullptr;
};
