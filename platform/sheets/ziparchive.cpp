// SPDX-License-Identifier: GPL-2.0-or-later
#include "ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <minizip/unzip.h>

namespace {

// Serves zip entries as sequential read-only devices, from a file on disk or from bytes in memory.
// For bytes, the MemoryFile functions stand in for minizip's file access and work on the archive's
// Memory. openEntry() makes the named entry the current one of the shared handle, opens it and
// wraps it in a ZipEntryDevice. That device inflates as it is read, counts the output against the
// limits and closes the entry once, at its end, on failure or on destruction. The handle has a
// single current entry, which is why two devices cannot be read side by side.
class ZipEntryDevice : public QIODevice {
public:
    // `compressed` bounds what the entry can have read from the archive; `limits` what it may
    // inflate to.
    ZipEntryDevice(unzFile zip, qint64 compressed, const ZipArchive::Limits& limits)
        : m_zip(zip), m_compressed(std::max<qint64>(compressed, 1)), m_limits(limits)
    {
        // Unbuffered, so that QIODevice does not read ahead into a buffer of its own.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~ZipEntryDevice() override { finish(); }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_finished)
            return m_failed ? -1 : 0;
        if (maxSize <= 0)
            return 0; // minizip answers a request for nothing as if the entry had ended
        // The cap keeps the size within what minizip's unsigned length and int result can hold; a
        // larger request gets a short read.
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n > 0) {
            m_inflated += n;
            if (m_inflated > m_limits.maxEntrySize)
                return fail(QStringLiteral("解压后超过 %1 字节的上限").arg(m_limits.maxEntrySize));
            // The division drops the remainder: with the default limits, an entry of 102,400
            // compressed bytes fails once it reaches 20,582,400 bytes, 201 times its size.
            if (m_inflated > m_limits.ratioGrace && m_inflated / m_compressed > m_limits.maxRatio)
                return fail(QStringLiteral("压缩比超过 %1 倍，疑似压缩炸弹").arg(m_limits.maxRatio));
            return n;
        }
        const bool damaged = n < 0;
        // The entry is closed even when the data was damaged. Closing after the last byte is also
        // where minizip reports a wrong checksum.
        if (finish() != UNZ_OK || damaged)
            return fail(QStringLiteral("压缩数据已损坏"));
        return 0;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 fail(const QString& reason)
    {
        finish();
        m_failed = true;
        setErrorString(reason);
        return -1;
    }
    int finish()
    {
        // A second close must do nothing: by then another device may have opened its own entry on
        // the same handle.
        if (m_finished)
            return UNZ_OK;
        m_finished = true;
        return unzCloseCurrentFile(m_zip);
    }

    unzFile m_zip;
    qint64 m_compressed;
    ZipArchive::Limits m_limits;
    qint64 m_inflated = 0;
    bool m_finished = false;
    bool m_failed = false;
};

} // namespace

// minizip reading from memory: the "file" it opens is the archive's Memory.
namespace MemoryFile {

// The pointer returned here is what minizip hands to the other functions as their stream. Memory
// is a template parameter because the type is private to ZipArchive, whose constructor names it.
template <typename Memory>
void* open(void* memory, const void*, int)
{
    static_cast<Memory*>(memory)->position = 0;
    return memory;
}
template <typename Memory>
uLong read(void*, void* stream, void* buffer, uLong size)
{
    auto* memory = static_cast<Memory*>(stream);
    // Gives what is left when more is asked for: 20 bytes wanted at position 90 of 100 gives 10,
    // and 0 at the end.
    const qint64 n = std::clamp<qint64>(memory->bytes.size() - memory->position, 0, qint64(size));
    std::memcpy(buffer, memory->bytes.constData() + memory->position, size_t(n));
    memory->position += n;
    return uLong(n);
}
uLong write(void*, void*, const void*, uLong)
{
    return 0;
}
template <typename Memory>
ZPOS64_T tell(void*, void* stream)
{
    return ZPOS64_T(static_cast<Memory*>(stream)->position);
}
template <typename Memory>
long seek(void*, void* stream, ZPOS64_T offset, int origin)
{
    auto* memory = static_cast<Memory*>(stream);
    const qint64 base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
                        : origin == ZLIB_FILEFUNC_SEEK_CUR ? memory->position
                                                           : memory->bytes.size();
    // The offset is unsigned, so it is compared before the cast, where a huge one would turn
    // negative. Landing exactly on the end is allowed; from position 90 of 100, a step of 20 is
    // refused.
    if (offset > ZPOS64_T(memory->bytes.size()) || base + qint64(offset) > memory->bytes.size())
        return -1;
    memory->position = base + qint64(offset);
    return 0;
}
int close(void*, void*)
{
    return 0;
}
int error(void*, void*)
{
    return 0;
}

} // namespace MemoryFile

ZipArchive::ZipArchive(const QByteArray& bytes, const Limits& limits)
    : m_memory{bytes, 0}, m_limits(limits), m_fileSize(bytes.size())
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = MemoryFile::open<Memory>;
    functions.zread_file = MemoryFile::read<Memory>;
    functions.zwrite_file = MemoryFile::write;
    functions.ztell64_file = MemoryFile::tell<Memory>;
    functions.zseek64_file = MemoryFile::seek<Memory>;
    functions.zclose_file = MemoryFile::close;
    functions.zerror_file = MemoryFile::error;
    // Minizip keeps this address for as long as the archive is open, so m_memory must stay where
    // it is; the archive cannot be copied.
    functions.opaque = &m_memory;
    m_zip = unzOpen2_64("memory", &functions);
}

ZipArchive::ZipArchive(const QString& path, const Limits& limits)
    : m_zip(unzOpen64(QFile::encodeName(path).constData())), m_limits(limits), m_fileSize(QFileInfo(path).size())
{
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        unzClose(m_zip);
}

std::unique_ptr<QIODevice> ZipArchive::openEntry(const QString& name)
{
    constexpr int kIgnoreCase = 2;
    // Locating the entry makes it current, and the next two calls act on the current entry, so
    // their order matters.
    unz_file_info64 info{};
    if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), kIgnoreCase) != UNZ_OK
        || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || unzOpenCurrentFile(m_zip) != UNZ_OK)
        return nullptr;
    // minizip reads no more compressed bytes than the entry states, and no file holds more than
    // its own size.
    const qint64 compressed = qint64(std::min<ZPOS64_T>(info.compressed_size, ZPOS64_T(m_fileSize)));
    // Without that bound, an entry claiming 1 GB inside a 1 MB file would be allowed a thousand
    // times more output before the ratio check stops it.
    return std::make_unique<ZipEntryDevice>(m_zip, compressed, m_limits);
}
