/*
 * A small widget with three labelled line edits for the book's title, version and author. Labels
 * sit in the top row and fields below them, in columns stretched 3:1:2. Text changes and Enter in
 * any field are sent on as the widget's own edited and applyRequested signals. showHeader fills
 * the fields from the book, and titolo, versione and autore read them back.
 */
#include "ui/editor/bookheaderfields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    // Each label gets an object name so the control can be found by that name.
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}
} // namespace

BookHeaderFields::BookHeaderFields(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bookHeaderFields"));
    auto *fields = new QGridLayout(this);
    fields->setContentsMargins(0, 0, 0, 0);
    titololibroedit = new QLineEdit(this);
    titololibroedit->setObjectName(QStringLiteral("titololibroedit"));
    versionelibroEdit = new QLineEdit(this);
    versionelibroEdit->setObjectName(QStringLiteral("versionelibroEdit"));
    autorelibroedit = new QLineEdit(this);
    autorelibroedit->setObjectName(QStringLiteral("autorelibroedit"));
    // Each label names its field, to a screen reader too.
    const auto named = [this](const char *name, const QString &text, QLineEdit *field) {
        // setBuddy also makes the label's mnemonic move the focus to the field.
        QLabel *l = label(name, text, this);
        l->setBuddy(field);
        return l;
    };
    fields->addWidget(named("Label2", QStringLiteral("Titolo del libro"), titololibroedit), 0, 0);
    fields->addWidget(named("Label4", QStringLiteral("Versione"), versionelibroEdit), 0, 1);
    fields->addWidget(named("Label5", QStringLiteral("Autore"), autorelibroedit), 0, 2);
    fields->addWidget(titololibroedit, 1, 0);
    fields->addWidget(versionelibroEdit, 1, 1);
    fields->addWidget(autorelibroedit, 1, 2);
    // With stretches 3, 1 and 2, the title field takes half of any spare width, the author a third
    // and the version a sixth.
    fields->setColumnStretch(0, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(2, 2);
    // textChanged fires for setText as well as for typing, so showHeader also emits edited.
    for (QLineEdit *field : {titololibroedit, versionelibroEdit, autorelibroedit}) {
        connect(field, &QLineEdit::textChanged, this, &BookHeaderFields::edited);
        connect(field, &QLineEdit::returnPressed, this, &BookHeaderFields::applyRequested);
    }
}

QString BookHeaderFields::titolo() const
{
    return titololibroedit->text();
}

QString BookHeaderFields::versione() const
{
    return versionelibroEdit->text();
}

QString BookHeaderFields::autore() const
{
    return autorelibroedit->text();
}

void BookHeaderFields::showHeader(const QString &titolo, const QString &versione,
                                  const QString &autore)
{
    // Each setText that changes a field's text emits edited, so one call can give up to three
    // edited signals.
    titololibroedit->setText(titolo);
    versionelibroEdit->setText(versione);
    autorelibroedit->setText(autore);
}
