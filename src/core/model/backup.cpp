#include "backup.h"

#include <QFile>

namespace {
void copyReplacing(const QString &from, const QString &to)
{
    if (!QFile::exists(from))
        return;
    QFile::remove(to);
    QFile::copy(from, to);
}
} // namespace

void Backup(const QString &filename)
{
    const QString bak = filename + QStringLiteral(".bak");
    copyReplacing(bak + QLatin1Char('3'), bak + QLatin1Char('4'));
    copyReplacing(bak + QLatin1Char('2'), bak + QLatin1Char('3'));
    copyReplacing(bak + QLatin1Char('1'), bak + QLatin1Char('2'));
    copyReplacing(bak, bak + QLatin1Char('1'));
    copyReplacing(filename, bak);
}
