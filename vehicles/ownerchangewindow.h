// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;
class TData1;

// Change of owner: the current owner enters the history and the new one takes the vehicle.
class TChangOwner : public QDialog {
    Q_OBJECT
public:
    explicit TChangOwner(TData1& data, QWidget* parent = nullptr);

    void PlateExit();    // the plate box was left: look up the current owner
    void ConfirmClick(); // 确定

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString prefix() const;

    TData1& m_data;
    QLineEdit* m_plate;
    QList<QLineEdit*> m_old; // name, sex, phone, mobile, id number, address
    QList<QLineEdit*> m_new;
};
