#pragma once

#include <QIODevice>
#include <QString>
#include <memory>

// Reads the entries of a zip file through the system's minizip, the same one libxlsxwriter
// writes with. (QuaZip carries its own copy of minizip under the same symbol names; loaded in one
// process with libxlsxwriter, the two clash and writing a workbook crashes.)
class ZipArchive {
public:
    // Check isOpen(): a missing, damaged or non-zip file leaves the archive closed.
    explicit ZipArchive(const QString& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // A device reading the uncompressed bytes of entry `name` (letter case ignored), or null when
    // there is no such entry. It reports damaged data as a read error (-1), a wrong checksum at
    // the end included. One entry may be open at a time; the archive must outlive the device.
    std::unique_ptr<QIODevice> openEntry(const QString& name);

private:
    void* m_zip = nullptr;
};
