#pragma once

#include "sheetreader.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

class ZipArchive;

// Office Open XML workbooks (.xlsx). The shared strings and the cell styles are read first; the
// worksheet itself is decompressed and parsed as the rows are asked for.
class XlsxSheetReader : public SheetReader {
public:
    explicit XlsxSheetReader(const QString& path);
    ~XlsxSheetReader() override;

    bool nextRow(SheetRow& row) override;
    int rowCountHint() const override { return m_rowCountHint; }

private:
    struct Parts {
        QString sheet;
        QString sharedStrings = QStringLiteral("xl/sharedStrings.xml");
        QString styles = QStringLiteral("xl/styles.xml");
    };
    QByteArray readPart(const QString& name, bool required);
    Parts findParts();
    void readSharedStrings(const QByteArray& xml);
    void readStyles(const QByteArray& xml);
    void openSheet(const QString& name);
    QVariant readCell(int& column);
    [[noreturn]] void fail(const QString& reason) const;

    QString m_path;
    std::unique_ptr<ZipArchive> m_zip;
    std::unique_ptr<QIODevice> m_sheetFile;
    QXmlStreamReader m_xml;
    QStringList m_sharedStrings;
    QVector<bool> m_dateStyles;
    bool m_date1904 = false;
    int m_rowCountHint = -1;
    int m_lastRow = 0;
    bool m_atEnd = false;
};
