/*
 * Builds a zip archive in memory with libzip and zlib. makeZip first deflates the members on
 * worker threads; a member that shrank is handed to libzip through deflatedSource, which reports
 * it as already deflated with its size and checksum, so libzip writes those bytes unchanged. Every
 * other member goes in as a plain buffer for libzip to store or compress. After zip_close writes
 * the archive into the memory source, its bytes are read back into the returned array.
 */
#include "core/export/zipwriter.h"

#include <QThread>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <cstdio>

namespace {

// libzip's message for the error, decoded with the local 8-bit encoding.
QString zipError(zip_error_t *e)
{
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

/**
 * A member deflated here, on any core, exactly as the library deflates one (level 9, a raw
 * stream of a 32 KB window, memory level 9): the library then copies it as it is.
 */
struct Deflated
{
    QByteArray data;
    // The uncompressed size, which the zip header records beside the compressed one.
    zip_uint64_t size = 0;
    // CRC-32 of the uncompressed bytes.
    quint32 crc = 0;
    zip_uint64_t offset = 0; // how much has been read
};

// One-shot deflate: the output is sized by deflateBound, so a single deflate call with Z_FINISH
// holds the whole stream. The negative window bits give a raw stream with no zlib header, the form
// a zip member uses. False unless the stream reached its end.
bool deflateMember(const QByteArray &in, Deflated &out)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.data.resize(qsizetype(deflateBound(&z, uLong(in.size()))));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data.data());
    z.avail_out = uInt(out.data.size());
    const int status = deflate(&z, Z_FINISH);
    // Cuts the buffer from the worst-case bound down to the bytes actually written.
    out.data.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return false;
    out.size = zip_uint64_t(in.size());
    // crc32(0, nullptr, 0) yields the starting value of the checksum.
    out.crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(in.constData()),
                            uInt(in.size())));
    return true;
}

/** The library's view of a member deflated here: its bytes, sizes, checksum and method. */
zip_int64_t deflatedSource(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    // userdata points into makeZip's vector of Deflated, which stays alive until zip_close has
    // read it.
    auto *d = static_cast<Deflated *>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // Opening resets the read position, so the member can be read again from its first byte.
        d->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Hands out what is left, at most len bytes; 0 at the end tells libzip the data is done.
        // Example: 100 bytes, offset 96, len 64 gives n = 4, then 0 on the next read.
        const zip_uint64_t n = std::min(len, zip_uint64_t(d->data.size()) - d->offset);
        std::memcpy(data, d->data.constData() + d->offset, size_t(n));
        d->offset += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, nullptr);
        if (!st)
            return -1;
        zip_stat_init(st);
        // Stating deflate as the method with a compressed size is what lets libzip write the bytes
        // as they are instead of compressing them again.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        st->size = d->size;
        st->comp_size = zip_uint64_t(d->data.size());
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = d->crc;
        return sizeof(*st);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto *a = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, len, nullptr);
        if (!a)
            return -1;
        // What the library's own deflate says of a member: version 2.0, and level 9 in the
        // flags.
        a->valid |=
            ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        a->version_needed = 20;
        a->general_purpose_bit_flags = 1 << 1;
        a->general_purpose_bit_mask = 0x0006; // the two bits of the level
        return sizeof(*a);
    }
    case ZIP_SOURCE_ERROR: {
        // Nothing here fails once the bytes are made.
        zip_error_t none;
        zip_error_init(&none);
        const zip_int64_t n = zip_error_to_data(&none, data, len);
        zip_error_fini(&none);
        return n;
    }
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The commands listed here are the ones this callback answers; any other reaches the
        // default and fails with -1.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        return -1;
    }
}

} // namespace

QByteArray makeZip(const QList<ZipEntry> &entries, const QDateTime &time, QString *error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // An empty, growable buffer source that receives the archive's bytes.
    zip_source_t *memory = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!memory) {
        *error = zipError(&ze);
        zip_error_fini(&ze);
        return {};
    }
    // ZIP_TRUNCATE starts an empty archive in the buffer.
    zip_t *za = zip_open_from_source(memory, ZIP_TRUNCATE, &ze);
    if (!za) {
        *error = zipError(&ze);
        // The archive did not take the source over, so it is freed here.
        zip_source_free(memory);
        zip_error_fini(&ze);
        return {};
    }
    zip_error_fini(&ze);
    zip_source_keep(memory); // the archive's bytes stay readable after zip_close
    // One modification time for every member.
    const time_t mtime = time_t(time.toSecsSinceEpoch());
    // Discards the unfinished archive and drops the reference taken by zip_source_keep.
    auto fail = [&](const QString &why) {
        *error = why;
        zip_discard(za);
        zip_source_free(memory);
        return QByteArray();
    };
    // The members are deflated first, on every core; one that would not shrink is left to the
    // library, which may then store it.
    std::vector<Deflated> deflated(size_t(entries.size()));
    // char rather than bool: a std::vector<bool> packs its elements into shared words, and threads
    // writing neighbouring members would race.
    std::vector<char> ready(size_t(entries.size()), 0);
    // Shared counter: each member index is taken by exactly one thread.
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < entries.size(); i = next++) {
            const ZipEntry &e = entries.at(i);
            Deflated &d = deflated[size_t(i)];
            // A stored, empty, failed or unshrunk member gets an empty Deflated and stays not
            // ready, so it goes in as a plain buffer.
            if (e.stored || e.data.isEmpty() || !deflateMember(e.data, d) ||
                d.data.size() >= e.data.size())
                d = Deflated();
            else
                ready[size_t(i)] = 1;
        }
    };
    std::vector<std::thread> workers;
    // The calling thread is one worker, so this starts one fewer thread than the smaller of the
    // core count and the member count. Example: 8 cores and 3 members give 2 threads plus the
    // caller; 0 or 1 member gives none.
    for (int t = 1; t < std::min<qsizetype>(QThread::idealThreadCount(), entries.size()); ++t)
        workers.emplace_back(work);
    work();
    // Every thread must finish before deflated and ready are read below.
    for (std::thread &w : workers)
        w.join();

    for (qsizetype k = 0; k < entries.size(); ++k) {
        const ZipEntry &e = entries.at(k);
        // The plain buffer is not copied or freed by libzip (last argument 0), so the entries'
        // data must last until zip_close, which it does as long as the caller holds the list.
        zip_source_t *s =
            ready[size_t(k)]
                ? zip_source_function(za, deflatedSource, &deflated[size_t(k)])
                : zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        if (!s)
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
        const zip_int64_t index =
            zip_file_add(za, e.name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source that was not added still belongs to the caller, so it is freed before
            // failing.
            zip_source_free(s);
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
        }
        const zip_uint64_t i = zip_uint64_t(index);
        // Members marked stored are forced to the store method; a member flagged as stored is
        // never pre-deflated, so its source holds the raw bytes.
        if (zip_set_file_compression(za, i, e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_mtime(za, i, mtime, 0) != 0)
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
    }
    // zip_close is where libzip reads every source and writes the archive into the memory buffer.
    if (zip_close(za) != 0)
        return fail(QString::fromLocal8Bit(zip_strerror(za)));

    QByteArray out;
    // The size is found by seeking to the end, then the whole buffer is read from the start.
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
    // Drops the reference kept at zip_source_keep, releasing the buffer.
    zip_source_free(memory);
    // A failed or short read leaves the result empty; a generic error text is then set.
    if (out.isEmpty())
        *error = QStringLiteral("zip");
    return out;
}
