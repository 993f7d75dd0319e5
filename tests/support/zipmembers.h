#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

/** The members of a zip archive, as tests read an e-book back. */
namespace ZipMembers {

/** One member: its name, whether it is stored uncompressed, and its bytes. */
struct Member
{
    QString name;
    bool stored = false;
    QByteArray data;
};

/** The members of the archive at `path` in order; none when it cannot be read. */
inline QList<Member> unzip(const QString &path)
{
    QList<Member> out;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        Member m{QString::fromUtf8(st.name), st.comp_method == ZIP_CM_STORE, {}};
        m.data.resize(qsizetype(st.size));
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_fread(f, m.data.data(), st.size);
        zip_fclose(f);
        out << m;
    }
    zip_close(za);
    return out;
}

/** The bytes of the member called `name`; empty when there is none. */
inline QByteArray member(const QList<Member> &members, const QString &name)
{
    for (const Member &m : members) {
        if (m.name == name)
            return m.data;
    }
    return {};
}

} // namespace ZipMembers
