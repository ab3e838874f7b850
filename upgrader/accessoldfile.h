#pragma once

#include "oldfile.h"

// An old data file of the earlier Windows version: an Access database (Jet 3, Jet 4 or later),
// read through libmdb without ever opening it for writing.
class AccessOldFile : public OldFile {
public:
    explicit AccessOldFile(const QString& path);
    ~AccessOldFile() override;
    AccessOldFile(const AccessOldFile&) = delete;
    AccessOldFile& operator=(const AccessOldFile&) = delete;
    std::unique_ptr<OldTable> table(const QString& name) override;

private:
    struct Reader; // libmdb's open file
    std::unique_ptr<Reader> m_reader;
};
