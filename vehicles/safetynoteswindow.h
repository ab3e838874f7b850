// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class QTabWidget;
class DbRichEdit;
class TData1;

// Safety and violations: three rich-text notes of the current vehicle, one page each.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(TData1& data, QWidget* parent = nullptr);

    // Makes page 0 (" 安全情况 ") or 1 (" 违章记录 ") active and shows the window modally.
    void showOnPage(int page);
    DbRichEdit* editorOfPage(int page) const;

protected:
    void showEvent(QShowEvent* event) override;

public:
    void done(int result) override;

private:
    QWidget* createPage(const QString& field, int index);

    TData1& m_data;
    QTabWidget* m_pages;
    QList<DbRichEdit*> m_editors;
};
