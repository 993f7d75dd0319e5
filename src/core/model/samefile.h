#pragma once

#include <QString>
#include <QStringList>

/**
 * True when writing `a` would write the file that `b` leads to: the same file by any path, with
 * `..`, through symbolic links or as another hard link of it (the same device and inode). A path
 * with nothing there yet is compared by its folder, links resolved, and its name. An empty path
 * is no file.
 */
bool SameFile(const QString &a, const QString &b);

/** An output that would overwrite an input, as the two paths were given. */
struct OverwriteClash
{
    QString output;
    QString input;

    bool found() const { return !output.isEmpty(); }
};

/**
 * The first of `outputs` that is one of `inputs` (by SameFile), or none. Every writer asks before
 * writing, on the paths it will really write, so that no command replaces what it reads.
 */
OverwriteClash FindOverwrite(const QStringList &outputs, const QStringList &inputs);
