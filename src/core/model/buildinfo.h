#pragma once

#include <QString>

/** The forms of the version text; the program uses biFull. */
enum class TBuildInfo { biFull, biNoBuild, biMajor, biMinor, biRelease, biBuild, biCute };

/**
 * The program's version text in the given form; biFull gives "A.B.C (build D)". The version is
 * compiled in from the build, the one place that holds it.
 */
QString GetBuild(TBuildInfo buildInfo = TBuildInfo::biFull);
