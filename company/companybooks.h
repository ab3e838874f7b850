// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QWidget>

class DataGrid;
class Navigator;
class QPushButton;
class TData1;
class Tftj;

// The company's own books on the main window's second tab: one grid and navigator on the
// company-book dataset, and buttons that switch it between income, expenses, attendance,
// property and staff. Becoming visible selects the income book.
class TCompanyBooks : public QWidget {
    Q_OBJECT
public:
    enum class Book { Income, Expense, Attendance, Property, Staff };

    explicit TCompanyBooks(TData1& data, QWidget* parent = nullptr);

    void switchTo(Book book);
    Book currentBook() const { return m_book; }

    // The main menu's "公司事务" commands: each brings this tab to the front, then shows its book.
    void showIncome();
    void showExpense();
    void showAttendance();
    void showProperty();
    void showStaff();
    // "统计": the statistics window, then this tab to the front.
    void showStatistics();

    // For the main window's proportional layout.
    DataGrid* grid() const { return DBGrid1; }
    QWidget* buttonPanel() const { return Panel1; }
    Tftj* statisticsWindow() const { return m_statistics; }

    DataGrid* DBGrid1;
    Navigator* DBNavigator1;
    QWidget* Panel1;
    QPushButton* Button5; // 收入
    QPushButton* Button6; // 支出
    QPushButton* Button7; // 考勤
    QPushButton* Button8; // 财产
    QPushButton* Button9; // 职工
    QPushButton* BitBtn2; // 统计

signals:
    // The main window makes this tab the current one.
    void frontRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    void keepPanelInside();
    void showBookInFront(Book book);

    TData1& m_data;
    Tftj* m_statistics;
    Book m_book = Book::Income;
};
