#include "ziparchive.h"

#include <QFile>
#include <minizip/unzip.h>

namespace {

class ZipEntryDevice : public QIODevice {
public:
    explicit ZipEntryDevice(unzFile zip) : m_zip(zip) { open(QIODevice::ReadOnly); }
    ~ZipEntryDevice() override { finish(); }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_finished)
            return m_failed ? -1 : 0;
        if (maxSize <= 0)
            return 0; // minizip answers a request for nothing as if the entry had ended
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n > 0)
            return n;
        if (n < 0)
            m_failed = true;
        if (finish() != UNZ_OK)
            m_failed = true;
        if (m_failed)
            setErrorString(QStringLiteral("压缩数据已损坏"));
        return m_failed ? -1 : 0;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int finish()
    {
        if (m_finished)
            return UNZ_OK;
        m_finished = true;
        return unzCloseCurrentFile(m_zip);
    }

    unzFile m_zip;
    bool m_finished = false;
    bool m_failed = false;
};

} // namespace

ZipArchive::ZipArchive(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        unzClose(m_zip);
}

std::unique_ptr<QIODevice> ZipArchive::openEntry(const QString& name)
{
    constexpr int kIgnoreCase = 2;
    if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), kIgnoreCase) != UNZ_OK
        || unzOpenCurrentFile(m_zip) != UNZ_OK)
        return nullptr;
    return std::make_unique<ZipEntryDevice>(m_zip);
}
