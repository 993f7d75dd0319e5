/*
 * Applies tokenized language-file lines to live Qt objects. SetProperty walks a line's tokens: the
 * first scoper picks a root by its own name, each further scoper searches the component found so
 * far, and the property and data tokens say what to set. qtPropertyFor maps the file's property
 * name to a Qt property, which SetStringPropertyIfExists writes only when it is a writable
 * QString. LoadLanguage passes SetProperty to the Translator as its per-line callback, and
 * RetranslateDialogs repeats that for each dialog under an owner, then sends it a LanguageChange
 * event.
 */
#include "ui/i18n/languageapplier.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QWidget>

namespace LanguageApplier {
namespace {

QList<QObject *> applicationWindows()
{
    QList<QObject *> roots;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        roots << w;
    return roots;
}

/** The Qt property that stands for a language file's property name on this component. */
QByteArray qtPropertyFor(QObject *component, const QString &name)
{
    const QString lower = name.toLower();
    // Caption maps by kind: menus and group boxes use title, a top-level widget uses windowTitle,
    // and anything else, actions included, uses text.
    if (lower == QLatin1String("caption")) {
        if (qobject_cast<QMenu *>(component) || qobject_cast<QGroupBox *>(component))
            return "title";
        auto *widget = qobject_cast<QWidget *>(component);
        if (widget && widget->isWindow())
            return "windowTitle";
        return "text";
    }
    if (lower == QLatin1String("hint"))
        return "toolTip";
    const QMetaObject *meta = component->metaObject();
    // Any other name is compared, ignoring case, with every property the meta-object reports,
    // inherited ones included, and the property's own spelling is returned; an empty result means
    // no match.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0)
            return p.name();
    }
    return QByteArray();
}

/**
 * Names a combo box. The keyboard is in an editable one's text field, which Qt names after
 * nothing: it bears the name too.
 */
void nameComboBox(QComboBox *combo, const QString &name)
{
    combo->setAccessibleName(name);
    if (QLineEdit *text = combo->lineEdit())
        text->setAccessibleName(name);
}

} // namespace

QObject *findComponent(QObject *parent, const QString &name)
{
    // findChildren searches recursively, so when names repeat the first match in Qt's traversal
    // order wins.
    const auto all = parent->findChildren<QObject *>();
    for (QObject *o : all) {
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    }
    return nullptr;
}

bool SetStringPropertyIfExists(QObject *component, const QString &name, const QString &value)
{
    const QByteArray property = qtPropertyFor(component, name);
    if (property.isEmpty())
        return false;
    const int index = component->metaObject()->indexOfProperty(property.constData());
    if (index < 0)
        return false;
    const QMetaProperty p = component->metaObject()->property(index);
    // Properties that are not QString or are read-only are left alone and reported as false.
    if (p.metaType().id() != QMetaType::QString || !p.isWritable())
        return false;
    return p.write(component, value);
}

bool SetProperty(const QList<QObject *> &roots, const TTokens &tokens, QString &error)
{
    QObject *component = nullptr;
    QString property;
    QString value;
    for (const TToken &t : tokens) {
        switch (t.Kind) {
        case tkScoper:
            if (!component) {
                // Only the first scoper is looked up among the roots, by the roots' own names; it
                // is not searched inside them.
                for (QObject *root : roots) {
                    if (root->objectName().compare(t.Data, Qt::CaseInsensitive) == 0) {
                        component = root;
                        break;
                    }
                }
            } else {
                component = findComponent(component, t.Data);
            }
            // Returning true rather than false lets the reader carry on: an unknown window or
            // control is not an error.
            if (!component)
                return true; // a name that does not exist: the line has no effect
            break;
        case tkProperty:
            property = t.Data;
            break;
        case tkData:
            value = t.Data;
            break;
        }
    }
    // A line with no component or no property also sets nothing and still counts as success.
    if (!component || property.isEmpty())
        return true;

    if (auto *combo = qobject_cast<QComboBox *>(component)) {
        if (property.toLower() == QLatin1String("hint")) {
            combo->setToolTip(value);
            // A combo box without a label is named by its hint, to a screen reader too.
            nameComboBox(combo, value);
        } else {
            // On a combo box any property other than Hint is an item index. Example: "2" sets the
            // third item's text, while "x", or "5" on a three-item box, fails with error set.
            bool ok = false;
            const int item = property.toInt(&ok);
            if (!ok) {
                error = QStringLiteral("'%1' is not a valid integer value").arg(property);
                return false;
            }
            if (item < 0 || item >= combo->count()) {
                error = QStringLiteral("List index out of bounds (%1)").arg(item);
                return false;
            }
            combo->setItemText(item, value);
        }
    }
    // Runs for combo boxes too, so a combo's Hint also reaches toolTip here; for an index property
    // qtPropertyFor finds no property named like the number and nothing more is set.
    SetStringPropertyIfExists(component, property, value);
    // A dialog's hidden title label carries its caption in the language files: the dialog takes
    // it as its window title when the label does.
    auto *label = qobject_cast<QLabel *>(component);
    // A label's caption also names the combo box it is the buddy of, with every '&' removed, so
    // the box carries the label's visible words.
    if (label && property.compare(QLatin1String("caption"), Qt::CaseInsensitive) == 0) {
        if (auto *combo = qobject_cast<QComboBox *>(label->buddy()))
            nameComboBox(combo, QString(value).remove(QLatin1Char('&')));
    }
    if (label &&
        label->objectName().compare(QLatin1String("titololabel"), Qt::CaseInsensitive) == 0 &&
        property.compare(QLatin1String("caption"), Qt::CaseInsensitive) == 0) {
        if (auto *dialog = qobject_cast<QDialog *>(label->window()))
            dialog->setWindowTitle(value);
    }
    return true;
}

QString LoadLanguage(QObject *window, const QList<QObject *> &roots)
{
    // The window is identified by its objectName; each line's tokens go to SetProperty, and an
    // error it sets stops that line with false.
    return Translator::instance().LoadLanguage(window->objectName(),
                                               [&roots](const TTokens &tokens, QString &error) {
                                                   return SetProperty(roots, tokens, error);
                                               });
}

QString LoadLanguage(QObject *window)
{
    // The default roots are all current top-level widgets, so a line may start from any window,
    // not only this one.
    return LoadLanguage(window, applicationWindows());
}

bool RetranslateDialogs(QObject *owner)
{
    bool ok = true;
    const auto dialogs = owner->findChildren<QDialog *>();
    for (QDialog *dialog : dialogs) {
        // A failing dialog does not stop the loop: every dialog is still read and still gets its
        // LanguageChange event.
        if (!LoadLanguage(dialog).isEmpty())
            ok = false;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(dialog, &change);
    }
    return ok;
}

} // namespace LanguageApplier
