#pragma once

#include "core/document/bookdocument.h"
#include "core/text/win1252.h"
#include "fakedialogs.h"
#include "testenv.h"
#include "ui/check/checkcommand.h"
#include "ui/editor/editorpanel.h"
#include "ui/editor/numberfield.h"
#include "ui/file/filecommands.h"
#include "ui/grid/bookgridmodel.h"
#include "ui/grid/gridpanel.h"
#include "ui/i18n/windowlanguage.h"
#include "ui/mainwindow/mainform.h"
#include "ui/search/searchbar.h"
#include "ui/session/editsession.h"
#include "ui/settings/fontcommand.h"
#include "ui/shuffle/shufflecommand.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

/** Helpers for driving the real main window in widget tests, by control names. */
namespace MainFormFixture {

/** Writes config.ini in the test's home, so start-up is not a first run. */
inline void writeConfig(const QByteArray &lines = "[General]\r\nUSE_SPLASH=0\r\n")
{
    QFile f(TestEnv::current().home() + QStringLiteral("/config.ini"));
    f.open(QIODevice::WriteOnly);
    f.write(lines);
}

inline void removeConfig()
{
    QFile::remove(TestEnv::current().home() + QStringLiteral("/config.ini"));
}

/** Writes a book file from its lines (Windows-1252, CR LF) and returns its path. */
inline QString writeBook(const QString &name, const QStringList &lines)
{
    const QString path = TestEnv::current().root() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(win1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

/**
 * A layout-3 book of the given paragraphs: each entry "number|text", the text's links read from
 * it; titles "T<number>".
 */
inline QString writeSimpleBook(const QString &name, const QStringList &paragraphs)
{
    QStringList lines{QStringLiteral("HEADER3"),   QStringLiteral("RFX:test"),
                      QStringLiteral("Libro"),     QStringLiteral("1"),
                      QStringLiteral("Autore"),    QStringLiteral("S:<:>:"),
                      QStringLiteral("END_HEADER")};
    for (const QString &p : paragraphs) {
        const QString number = p.section(QLatin1Char('|'), 0, 0);
        const QString text = p.section(QLatin1Char('|'), 1);
        lines << number << QStringLiteral("T") + number << QString() << QStringLiteral("FLAGS:000")
              << QString() << QStringLiteral("BEGIN") << text << QStringLiteral("END")
              << QStringLiteral("BEGIN_STREAM") << QString() << QStringLiteral("END_STREAM");
    }
    return writeBook(name, lines);
}

/**
 * The open book, for arranging and inspecting it directly: a test may set a paragraph up the
 * way a book file could, then fill the grid again.
 */
inline Book &book(TmainForm &form)
{
    return const_cast<Book &>(form.parts().document->book());
}

/** Starts the main window as the program does, with the given command line. */
inline std::unique_ptr<TmainForm> start(const QStringList &arguments = {})
{
    // The system's dictionaries would make each window depend on what the machine has.
    if (!qEnvironmentVariableIsSet("RAMIFEX_DICTIONARIES"))
        qputenv("RAMIFEX_DICTIONARIES", testData(QStringLiteral("hunspell")).toLocal8Bit());
    auto form = std::make_unique<TmainForm>(arguments);
    return form;
}

template <typename T> T *control(QWidget *form, const char *name)
{
    T *c = form->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control named %s", name);
    return c;
}

inline QAction *action(QWidget *form, const char *name)
{
    auto *a = form->findChild<QAction *>(QLatin1String(name));
    if (!a)
        qFatal("no action named %s", name);
    return a;
}

/** Shows the window and waits until it is active, so that focus and shortcuts work. */
inline bool showActive(QWidget *form)
{
    form->show();
    form->activateWindow();
    return QTest::qWaitForWindowActive(form);
}

/** Types `text` over the number field's contents, then Enter when asked. */
inline void typeNumber(QWidget *form, const QString &text, bool enter)
{
    auto *field = control<NumberField>(form, "numeroedit");
    field->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(field, text);
    if (enter)
        QTest::keyClick(field, Qt::Key_Return);
}

/** The paragraph numbers in book-list order. */
inline QList<qint32> bookNumbers(const Book &book)
{
    QList<qint32> out;
    for (int i = 0; i < book.listaParagrafi.count(); ++i)
        out << book.listaParagrafi.at(i)->numero;
    return out;
}

/** The numbers shown in the grid, top to bottom. */
inline QList<qint32> gridNumbers(const TmainForm &form)
{
    QList<qint32> out;
    for (int row = 0; row < form.parts().grid->model()->rowCount(); ++row)
        out << form.parts().grid->model()->numeroAt(row);
    return out;
}

/** Runs `act` on the modal dialog as soon as it is shown (`exec` blocks the test till then). */
inline void whenModal(const std::function<void(QWidget *)> &act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

/** The paragraph with this number, or null. */
inline TParagrafo *paragraph(Book &book, qint32 numero)
{
    const int pos = book.listaParagrafi.find(numero);
    return pos < 0 ? nullptr : book.listaParagrafi.at(pos);
}

} // namespace MainFormFixture
