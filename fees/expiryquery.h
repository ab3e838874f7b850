// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>
#include <QHash>
#include <string>
#include <string_view>
#include <unordered_set>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TData1;

// 到期车辆查询: the taxis whose paid period of a fee kind (voided payments aside) ended before a date, or whose last
// level-2 maintenance lies more than 90 days before it; the laid-up ones among them are named
// in the memo. Runs on the shared query.
class Tfdq : public QDialog {
    Q_OBJECT
public:
    explicit Tfdq(TData1& data, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // 查  询
    void Button2Click(); // 打  印

    QComboBox* ComboBox1;
    QDateEdit* DateTimePicker1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QLabel* Label3;      // count
    DataGrid* DBGrid1;
    QPlainTextEdit* Memo1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createLayout();
    // The memo's lines after its heading: the laid-up taxis among the result, in its order.
    QString laidUpAmongResult();
    void learnPlates();

    TData1& m_data;
    // Row of each plate in the vehicle dataset and the laid-up plates among them, kept from one
    // query to the next until the vehicle rows change.
    QHash<QString, int> m_rowOfPlate;
    // The laid-up plates as UTF-8, which the result's plates are looked up by as they are stored.
    struct Utf8Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_set<std::string, Utf8Hash, std::equal_to<>> m_laidUpPlates;
    bool m_platesKnown = false;
};
