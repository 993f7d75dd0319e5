#pragma once

#include "core/model/bookfile.h"
#include "core/model/links.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace shuffle {

/** Old paragraph number to new; a number the map lacks keeps its value. */
using NumberMap = QHash<qint32, qint32>;

/**
 * Rewrites the link texts of `text`, whose links are `spans`, through `map` in one pass from left
 * to right, so each link changes exactly once whatever the map sends onto what, and no character
 * of the text serves as a marker. A link whose target keeps its number keeps its spelling; any
 * other gets its new number in plain decimal.
 */
QString rewriteLinks(QStringView text, const QList<LinkSpan> &spans, const NumberMap &map);

/** The links of an RTF stream's text and, when a map is given, the stream rewritten. */
struct StreamRewrite
{
    /** False when the stream is not RTF or its links cannot be read. */
    bool ok = true;
    /** The targets of the stream's links, in order. */
    QList<qint32> targets;
    /** The stream with its links rewritten; the stream itself when nothing changed. */
    QString stream;
    /** True when the stream had to be written anew from the rich-text model. */
    bool throughModel = false;
};

/** One change of a stream made in place: `length` characters at `from` become the number `to`. */
struct StreamEdit
{
    qsizetype from = 0;
    qsizetype length = 0;
    qint32 to = 0;
};

/**
 * What rewriting a stream's links takes, without the rewritten stream: a book's worth of new
 * streams need not be held beside the old ones until all of them are known to be good.
 */
struct StreamPlan
{
    /** False when the stream is not RTF or its links cannot be read. */
    bool ok = true;
    /** The targets of the stream's links, in order. */
    QList<qint32> targets;
    /** The changes made in place, first to last; none when nothing changes. */
    std::vector<StreamEdit> edits;
    /** True when the stream is written anew from the rich-text model: `stream` holds it. */
    bool throughModel = false;
    QString stream;
};

/** The plan of rewriteStreamLinks(): the same result once applyStreamPlan() carries it out. */
StreamPlan planStreamLinks(const QString &stream, const LinkSymbols &symbols, const NumberMap &map);

/** The stream `plan` was made for, rewritten (moved out of the plan when written anew). */
QString applyStreamPlan(const QString &stream, StreamPlan &plan);

/**
 * Rewrites the links of an RTF stream through `map`. Where every changed link stands whole in
 * the RTF, only its digits are replaced, so everything else is kept byte for byte; where
 * formatting splits a link (a bold digit inside it), the stream is read into the rich-text model,
 * the link texts are changed there and the stream is written anew. Either way the result reads
 * back as the model with the links rewritten.
 */
StreamRewrite rewriteStreamLinks(const QString &stream, const LinkSymbols &symbols,
                                 const NumberMap &map);

} // namespace shuffle
