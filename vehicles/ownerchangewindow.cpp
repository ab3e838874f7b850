// SPDX-License-Identifier: GPL-2.0-or-later
#include "ownerchangewindow.h"

#include "data1.h"
#include "guardedapplication.h"
#include "labelled.h"
#include "messages.h"
#include "ownerchange.h"
#include "plateprefixguard.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Replaces the owner of a plate with the person typed in the right-hand column. Leaving the plate
// box leads to PlateExit(), which fills the read-only left column from the database.
// ConfirmClick() then hands both columns, as they stand on screen, to OwnerChange::apply and
// reopens the two datasets. Each column is a list of six boxes in one fixed order, and the code
// addresses them by position.
const char16_t* const kLabels[] = {u"姓名", u"性别", u"电话", u"手机", u"身份证号"};

// Fills the Owner by position, so the boxes must follow the order of its members: the five of
// kLabels, then the address at index 5. A list with fewer than six boxes would be read out of
// range.
OwnerChange::Owner ownerFrom(const QList<QLineEdit*>& boxes)
{
    return {boxes[0]->text(), boxes[1]->text(), boxes[2]->text(), boxes[3]->text(), boxes[4]->text(), boxes[5]->text()};
}
} // namespace

TChangOwner::TChangOwner(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("ChangOwner"));
    setWindowTitle(QStringLiteral("更换车主"));
    auto* grid = new QGridLayout(this);

    m_plate = new QLineEdit(this);
    m_plate->setObjectName(QStringLiteral("PlateEdit"));
    // The guard gets a function rather than a text, so it can ask for the prefix that applies at
    // that moment.
    new PlatePrefixGuard(m_plate, [this] { return prefix(); });
    // Without this filter the window would not see the box lose focus, and no owner would be
    // looked up.
    m_plate->installEventFilter(this);
    grid->addWidget(labelFor(QStringLiteral("车号"), m_plate, this), 0, 0);
    grid->addWidget(m_plate, 0, 1);

    auto* banner = new QLabel(QStringLiteral(" 旧车主 →→→→→→ 新车主 "), this);
    banner->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; font-style: italic; font-size: 16px; }"));
    grid->addWidget(banner, 1, 0, 1, 4, Qt::AlignCenter);

    for (int side = 0; side < 2; ++side) {
        // A reference, so that the appends below reach the member list itself.
        QList<QLineEdit*>& boxes = side == 0 ? m_old : m_new;
        const QString prefixName = side == 0 ? QStringLiteral("Old") : QStringLiteral("New");
        for (int i = 0; i < 5; ++i) {
            auto* box = new QLineEdit(this);
            box->setObjectName(prefixName + QString::number(i + 1));
            box->setReadOnly(side == 0);
            // The old owner takes grid columns 0 and 1, the new one 2 and 3. Rows start at 2,
            // below plate and banner: 电话 (i = 2) of the new owner has its label at row 4, column
            // 2.
            grid->addWidget(labelFor(QString::fromUtf16(kLabels[i]), box, this), 2 + i, side * 2);
            grid->addWidget(box, 2 + i, side * 2 + 1);
            // The two columns share their labels; a screen reader tells them apart by the owner.
            box->setAccessibleName((side == 0 ? QStringLiteral("原车主") : QStringLiteral("新车主"))
                                   + QString::fromUtf16(kLabels[i]));
            boxes << box;
        }
        auto* address = new QLineEdit(this);
        address->setObjectName(prefixName + QStringLiteral("Address"));
        address->setReadOnly(side == 0);
        const QString label = side == 0 ? QStringLiteral("旧车主住址") : QStringLiteral("新车主住址");
        grid->addWidget(labelFor(label, address, this), 7 + side, 0);
        grid->addWidget(address, 7 + side, 1, 1, 3);
        // Must be appended after the loop, so that the address gets index 5.
        boxes << address;
    }

    auto* confirm = new QPushButton(QStringLiteral("确定(&O)"), this);
    confirm->setObjectName(QStringLiteral("ConfirmButton"));
    // A dialog's buttons are auto-default unless told otherwise, and Enter on this one would then
    // start the change. Now Enter goes to 退出 even while this button has the focus.
    confirm->setAutoDefault(false);
    auto* quit = new QPushButton(QStringLiteral("退出(&X)"), this);
    quit->setObjectName(QStringLiteral("QuitButton"));
    quit->setDefault(true); // Enter in a box closes the window
    connectGuarded(confirm, &QPushButton::clicked, this, [this] { ConfirmClick(); });
    connectGuarded(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(quit);
    grid->addLayout(buttons, 9, 0, 1, 4);
}

QString TChangOwner::prefix() const
{
    // An unset province callback gives an empty prefix instead of being called.
    return m_data.province ? m_data.province() : QString();
}

void TChangOwner::showEvent(QShowEvent* event)
{
    m_plate->setText(prefix());
    QDialog::showEvent(event);
}

bool TChangOwner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plate && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // When another window is activated or a popup opens, the user has not finished with the
        // box, so no lookup runs. Otherwise it waits for the event loop, so that the query and its
        // message box come after the focus change is complete. With this window as context, the
        // call is dropped if the window is destroyed first.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, [this] { runGuarded([this] { PlateExit(); }); });
    }
    return QDialog::eventFilter(watched, event);
}

void TChangOwner::PlateExit()
{
    const auto owner = OwnerChange::currentOwner(m_data.ADOConnection1, m_plate->text());
    // The values follow the order of m_old. An unknown plate gives six empty strings, so the loop
    // below wipes the owner of the plate looked up before.
    const QStringList values = owner ? QStringList{owner->name, owner->sex, owner->phone, owner->mobile,
                                                   owner->idNumber, owner->address}
                                     : QStringList(6, QString());
    for (int i = 0; i < m_old.size(); ++i)
        m_old[i]->setText(values[i]);
    if (!owner)
        Message::show(QStringLiteral("没有此车号！"), QStringLiteral("更换车主"), Message::Icon::Warning);
}

void TChangOwner::ConfirmClick()
{
    // Runs first: if it throws, neither the reopening nor the success message is reached.
    OwnerChange::apply(m_data.ADOConnection1, m_plate->text(), ownerFrom(m_old), ownerFrom(m_new), QDate::currentDate());
    // The open datasets hold rows read before the change; reopening fetches the new owner and the
    // history again.
    m_data.ADODataSet1->close();
    m_data.ADODataSet1->open();
    m_data.carowner->close();
    m_data.carowner->open();
    Message::show(QStringLiteral("更换车主成功！"), QString(), Message::Icon::Information);
}
