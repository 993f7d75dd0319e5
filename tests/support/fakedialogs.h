#pragma once

#include "core/settings/desktop.h"
#include "ui/common/userdialogs.h"

#include <QList>
#include <QStringList>

/**
 * Scripted answers for every message box and file chooser: questions are answered from a queue
 * (Yes when it is empty), file choosers likewise (cancelled when empty), and every text shown is
 * recorded. Installed for its lifetime.
 */
class FakeUserDialogs : public UserDialogs
{
public:
    struct Shown
    {
        Icon icon;
        QString text;
        bool question;
        /** A question whose default button is No. */
        bool defaultNo = false;
    };

    FakeUserDialogs() { UserDialogs::setInstance(this); }
    ~FakeUserDialogs() override { UserDialogs::setInstance(nullptr); }

    void message(Icon icon, const QString &text) override { shown.append({icon, text, false}); }
    bool confirm(Icon icon, const QString &text) override
    {
        shown.append({icon, text, true});
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    /** Answered from `answers` like confirm, but No (the default button) when it is empty. */
    bool confirmDefaultNo(Icon icon, const QString &text) override
    {
        shown.append({icon, text, true, true});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    /** Answered from `saveChoices`; Don't save when it is empty. */
    SaveChoice askSaveChanges(const QString &text) override
    {
        shown.append({Icon::Warning, text, true});
        return saveChoices.isEmpty() ? SaveChoice::Discard : saveChoices.takeFirst();
    }
    QString openFile(const QString &dir, const QString &filter) override
    {
        ++openAsked;
        dirs << dir;
        filters << filter;
        return openPaths.isEmpty() ? QString() : openPaths.takeFirst();
    }
    QString saveFile(const QString &dir, const QString &filter, const QString &) override
    {
        ++saveAsked;
        dirs << dir;
        filters << filter;
        return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
    }
    int firstRunLanguage() override
    {
        ++languageAsked;
        return language;
    }
    QColor chooseColor(const QColor &initial) override
    {
        colorAsked << initial;
        return colorAnswer;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.text;
        return out;
    }
    void clear() { shown.clear(); }

    QList<Shown> shown;
    QList<bool> answers;
    QList<SaveChoice> saveChoices;
    QStringList openPaths;
    QStringList savePaths;
    int language = 0;
    int openAsked = 0;
    int saveAsked = 0;
    int languageAsked = 0;
    /** The folder and the filter each file chooser opened with. */
    QStringList dirs;
    QStringList filters;
    /** The colour chosen; invalid: the chooser is cancelled. */
    QColor colorAnswer;
    /** The colour each chooser opened on. */
    QList<QColor> colorAsked;
};

/** Records what would be opened with the desktop instead of opening it. */
class FakeShellServices : public ShellServices
{
public:
    FakeShellServices() { ShellServices::setInstance(this); }
    ~FakeShellServices() override { ShellServices::setInstance(nullptr); }
    void open(const QString &fileOrUrl) override { opened << fileOrUrl; }
    QStringList opened;
};
