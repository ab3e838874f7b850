// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QIODevice>
#include <QString>
#include <memory>

// How far an entry may inflate.
struct ZipLimits {
    // The most bytes one entry may inflate to.
    qint64 maxEntrySize = qint64(1) << 30;
    // The most bytes one compressed byte may become, once an entry has passed `ratioGrace`.
    // Deflate reaches about 1,000 on repeated bytes; real workbooks stay far below 100.
    qint64 maxRatio = 200;
    qint64 ratioGrace = qint64(16) << 20;
};

// Reads the entries of a zip file through the system's minizip, the same one libxlsxwriter
// writes with. (QuaZip carries its own copy of minizip under the same symbol names; loaded in one
// process with libxlsxwriter, the two clash and writing a workbook crashes.)
//
// A zip file from outside may state any size it likes, so the sizes it states are never used to
// reserve memory, and every entry is held to limits while it inflates.
class ZipArchive {
public:
    using Limits = ZipLimits;

    // Check isOpen(): a missing, damaged or non-zip file leaves the archive closed.
    explicit ZipArchive(const QString& path, const Limits& limits = {});
    // The same for a zip file held in `bytes`.
    explicit ZipArchive(const QByteArray& bytes, const Limits& limits = {});
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // A device reading the uncompressed bytes of entry `name` (letter case ignored), or null when
    // there is no such entry. It reports damaged data, a wrong checksum at the end and an entry
    // that outgrows the limits as a read error (-1) with a Chinese errorString(). One entry may
    // be open at a time; the archive must outlive the device.
    std::unique_ptr<QIODevice> openEntry(const QString& name);

private:
    struct Memory {
        QByteArray bytes;
        qint64 position = 0;
    };
    Memory m_memory;
    void* m_zip = nullptr;
    Limits m_limits;
    qint64 m_fileSize = 0;
};
