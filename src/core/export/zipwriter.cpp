#include "core/export/zipwriter.h"

#include <zip.h>

#include <cstdio>

namespace {

QString zipError(zip_error_t *e)
{
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

} // namespace

QByteArray makeZip(const QList<ZipEntry> &entries, const QDateTime &time, QString *error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *memory = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!memory) {
        *error = zipError(&ze);
        zip_error_fini(&ze);
        return {};
    }
    zip_t *za = zip_open_from_source(memory, ZIP_TRUNCATE, &ze);
    if (!za) {
        *error = zipError(&ze);
        zip_source_free(memory);
        zip_error_fini(&ze);
        return {};
    }
    zip_error_fini(&ze);
    zip_source_keep(memory); // the archive's bytes stay readable after zip_close
    const time_t mtime = time_t(time.toSecsSinceEpoch());
    auto fail = [&](const QString &why) {
        *error = why;
        zip_discard(za);
        zip_source_free(memory);
        return QByteArray();
    };
    for (const ZipEntry &e : entries) {
        zip_source_t *s = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        if (!s)
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
        const zip_int64_t index =
            zip_file_add(za, e.name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(s);
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
        }
        const zip_uint64_t i = zip_uint64_t(index);
        if (zip_set_file_compression(za, i, e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_mtime(za, i, mtime, 0) != 0)
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
    }
    if (zip_close(za) != 0)
        return fail(QString::fromLocal8Bit(zip_strerror(za)));

    QByteArray out;
    if (zip_source_open(memory) == 0) {
        zip_source_seek(memory, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(memory);
        zip_source_seek(memory, 0, SEEK_SET);
        if (size > 0) {
            out.resize(qsizetype(size));
            if (zip_source_read(memory, out.data(), zip_uint64_t(size)) != size)
                out.clear();
        }
        zip_source_close(memory);
    }
    zip_source_free(memory);
    if (out.isEmpty())
        *error = QStringLiteral("zip");
    return out;
}
