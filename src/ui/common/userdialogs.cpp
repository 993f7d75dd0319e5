/*
 * Implements the dialog interface with real Qt boxes and choosers, and adds two text helpers.
 * instance() hands out an installed replacement when one is set, else a single static Qt
 * implementation, so callers never hold the concrete type. Each box takes the application name as
 * its title and passes its text through keepPathLinesWhole. It is parented to whichever window is
 * active at the moment of the call.
 */
#include "ui/common/userdialogs.h"

#include "core/i18n/catalogue.h"
#include "core/i18n/trmsg.h"
#include "ui/common/preconfigform.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

UserDialogs::~UserDialogs() = default;

QString keepPathLinesWhole(const QString &text)
{
    constexpr char16_t kWordJoiner = 0x2060;
    constexpr char16_t kNoBreakSpace = 0x00A0;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (!line.startsWith(QLatin1Char('/')))
            continue;
        QString kept;
        // Reserves twice the length, enough because each character gains at most one joiner.
        kept.reserve(line.size() * 2);
        // For the line "/a b" the loop gives '/', a joiner, 'a', a joiner, a no-break space, a
        // joiner and 'b'. Every position gets a joiner except the first, a letter or digit after
        // another, a low surrogate and a combining mark, and each space becomes a no-break space.
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // Between two letters or digits there is no break to forbid; a joiner elsewhere
            // forbids it, never inside a surrogate pair or before an accent.
            const bool breakable = i > 0 && !c.isLowSurrogate() && !c.isMark() &&
                                   !(c.isLetterOrNumber() && line.at(i - 1).isLetterOrNumber());
            if (breakable)
                kept += QChar(kWordJoiner);
            kept += c == QLatin1Char(' ') ? QChar(kNoBreakSpace) : c;
        }
        line = kept;
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

QWidget *activeParent()
{
    // Null when no window of the program is active; the dialogs then open with no parent.
    return QApplication::activeWindow();
}

class QtUserDialogs : public UserDialogs
{
public:
    void message(Icon icon, const QString &text) override
    {
        QMessageBox box(boxIcon(icon), QApplication::applicationName(), keepPathLinesWhole(text),
                        QMessageBox::Ok, activeParent());
        box.exec();
    }

    bool confirm(Icon icon, const QString &text) override
    {
        QMessageBox box(boxIcon(icon), QApplication::applicationName(), keepPathLinesWhole(text),
                        QMessageBox::Yes | QMessageBox::No, activeParent());
        return box.exec() == QMessageBox::Yes;
    }

    bool confirmDefaultNo(Icon icon, const QString &text) override
    {
        QMessageBox box(boxIcon(icon), QApplication::applicationName(), keepPathLinesWhole(text),
                        QMessageBox::Yes | QMessageBox::No, activeParent());
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    SaveChoice askSaveChanges(const QString &text) override
    {
        QMessageBox box(
            QMessageBox::Warning, QApplication::applicationName(), keepPathLinesWhole(text),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, activeParent());
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
        }
    }

    QString openFile(const QString &dir, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(activeParent(), QString(), dir, filter);
    }

    QString saveFile(const QString &dir, const QString &filter,
                     const QString &defaultSuffix) override
    {
        QFileDialog dialog(activeParent(), QString(), dir, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        // A rejected dialog or one with no selection gives an empty string, the same value the
        // interface uses for cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    }

    int firstRunLanguage() override
    {
        // Built without a parent, so it is tied to no window.
        Tformpreconfig dialog;
        dialog.exec(); // however it is closed, the choice shown counts
        return dialog.language();
    }

    QColor chooseColor(const QColor &initial) override
    {
        return QColorDialog::getColor(initial, activeParent());
    }

private:
    static QMessageBox::Icon boxIcon(Icon icon)
    {
        switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        }
        // Reached only for a value outside the four named icons, which then gets no icon.
        return QMessageBox::NoIcon;
    }
};

UserDialogs *s_installed = nullptr;

} // namespace

UserDialogs &UserDialogs::instance()
{
    static QtUserDialogs real;
    // The static real implementation is created on the first call and stays. An installed
    // replacement is not owned and must outlive its use.
    return s_installed ? *s_installed : real;
}

void UserDialogs::setInstance(UserDialogs *dialogs)
{
    s_installed = dialogs;
}

QString qtFileFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs, name then patterns; a trailing name without patterns is dropped.
    // "Libri (*.rfx)|*.rfx|Tutti (*.*)|*.*" gives "Libri (*.rfx);;Tutti (*)", with each label
    // translated when it is a known message.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The chooser reads the patterns from the parentheses: a name without them would be
        // taken for patterns itself, so they are always written from the pattern part.
        const QString &name = parts.at(i);
        const qsizetype open = name.indexOf(QStringLiteral(" ("));
        // The label is the name before " (", so the pattern text already written in the name is
        // replaced by the one from the pattern part.
        const QString label = open >= 0 ? name.left(open) : name;
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*"); // names without a dot are files too
        // Names that are no message of the program (a program's name) stay as written.
        const QString shown = ItaMsgs().contains(label) ? TrMsg(label) : label;
        filters << shown + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
