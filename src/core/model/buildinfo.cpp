/*
 * Turns the version numbers from version.h into the text asked for: the dotted version with or
 * without its build, with the build in brackets, or a single number alone.
 */
#include "core/model/buildinfo.h"

#include "version.h"

QString GetBuild(TBuildInfo buildInfo)
{
    const QString a = QString::number(RAMIFEX_VERSION_MAJOR);
    const QString b = QString::number(RAMIFEX_VERSION_MINOR);
    const QString c = QString::number(RAMIFEX_VERSION_PATCH);
    const QString d = QString::number(RAMIFEX_VERSION_BUILD);
    switch (buildInfo) {
    case TBuildInfo::biFull:
        return QStringLiteral("%1.%2.%3 (build %4)").arg(a, b, c, d);
    case TBuildInfo::biNoBuild:
        return QStringLiteral("%1.%2.%3").arg(a, b, c);
    case TBuildInfo::biMajor:
        return a;
    case TBuildInfo::biMinor:
        return b;
    case TBuildInfo::biRelease:
        return c;
    case TBuildInfo::biBuild:
        return d;
    case TBuildInfo::biCute:
        return QStringLiteral("%1.%2.%3.%4").arg(a, b, c, d);
    }
    // A value that no case lists gets an empty text.
    return QString();
}
