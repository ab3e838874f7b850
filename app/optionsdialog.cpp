// SPDX-License-Identifier: GPL-2.0-or-later
#include "optionsdialog.h"

#include "amounttocapitals.h"
#include "clerkrights.h"
#include "data1.h"
#include "dataset.h"
#include "guardedapplication.h"
#include "messages.h"
#include "receiptnumbers.h"
#include "serverconnection.h"
#include "storelocation.h"
#include "taxisettings.h"
#include "widgetstyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The choices of 金额大写, in the order of their items.
constexpr CapitalsForm kCapitalsForms[] = {CapitalsForm::EveryDigit, CapitalsForm::Bank};

// Shown only to a clerk who may change the prefix; showEvent() puts the refusal text of
// ClerkRights in its place for the others.
const QString kPrefixTip = QStringLiteral("新收据号前面加的字母或数字，最多8个，所有电脑共用；已开的收据号不变。");

// The prefix belongs to the register, shared by every PC: the options' own right, an administrator's.
bool mayChangeReceiptPrefix(const TData1& data)
{
    return ClerkRights::allowed(data.clerk().role, ClerkRights::Action::Options);
}

} // namespace

// Only builds and lays out the widgets; the stored values come in with showEvent(). Settings and
// data are held by reference, and m_vehicles is the data module's own ADODataSet1, so both must
// outlive the dialog.
TForm2::TForm2(TaxiSettings& settings, TData1& data, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_data(data), m_vehicles(*data.ADODataSet1)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("系统设置"));
    WidgetStyle::closeBoxOnly(this);

    auto* form = new QFormLayout(this);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit;
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The buddy ties each label to its field, which also gives the field a name for accessibility
    // tools. The later rows do the same.
    for (auto [edit, caption] : {std::pair{Edit1, "车牌前缀"}, std::pair{Edit2, "公司名称"}}) {
        auto* label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(edit);
        form->addRow(label, edit);
    }

    auto* panel = new QGroupBox;
    panel->setObjectName(QStringLiteral("Panel1"));
    // The group box has no title, so its purpose is named here for accessibility tools.
    panel->setAccessibleName(QStringLiteral("排序"));
    // Both buttons have the panel as parent, which makes them exclusive: checking one clears the
    // other, so showEvent() checks just one and BitBtn1Click() asks just one.
    RadioButton1 = new QRadioButton(QStringLiteral("按自编号排序"), panel);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("按车牌号排序"), panel);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* radios = new QVBoxLayout(panel);
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    form->addRow(panel);

    SpinEdit1 = new QSpinBox;
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit2 = new QSpinBox;
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    SpinEdit2->setToolTip(QStringLiteral("缴费按月或按季交，提前几天提醒就够了；交费当天不会算作到期。"));
    for (auto [spin, caption] : {std::pair{SpinEdit1, "到期提前提醒"}, std::pair{SpinEdit2, "缴费提前提醒"}}) {
        // The same limits as readDays() accepts in the settings store, 0 to 365. A wider range
        // here would let a clerk save, say, 400, which would read back as the default.
        spin->setRange(0, TaxiSettingsStore::maxWarningDays);
        spin->setSuffix(QStringLiteral(" 天"));
        auto* label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(spin);
        form->addRow(label, spin);
    }

    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The items must keep the order of kCapitalsForms, because showEvent() and BitBtn1Click()
    // translate between the two by index: item 0 is EveryDigit, item 1 is Bank.
    ComboBox1->addItems({QStringLiteral("逐位书写（壹仟零佰零拾零元）"), QStringLiteral("银行票据写法（壹仟元整）")});
    ComboBox1->setToolTip(QStringLiteral("收据上金额大写的写法：银行票据写法按人民银行填写票据的规定，连续的零只写一个，末尾的零不写。"));
    Edit4 = new QLineEdit;
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setPlaceholderText(QStringLiteral("空白：不加前缀"));
    using Row = std::pair<QWidget*, const char*>;
    for (auto [field, caption] : {Row{ComboBox1, "金额大写"}, Row{Edit4, "收据号前缀"}}) {
        auto* label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(field);
        form->addRow(label, field);
    }

    Edit3 = new QLineEdit;
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setPlaceholderText(QStringLiteral("空白：本机的 data.vhx"));
    Edit3->setToolTip(QStringLiteral("几台电脑共用数据时，填数据库服务器的地址，例如 postgresql://服务器/taxi；"
                                     "密码写在本机的 ~/.pgpass 中，不写在这里。重新运行程序后生效。"));
    Edit3->setMinimumWidth(320);
    auto* databaseLabel = new QLabel(QStringLiteral("数据库"));
    databaseLabel->setBuddy(Edit3);
    form->addRow(databaseLabel, Edit3);
    // A note, not a refusal: an office network may be trusted, but the clerk should know.
    SslNote = new QLabel(QStringLiteral("注意：这个地址连到另一台电脑，却没有要求加密，数据会不加密地在网络上传送。"
                                        "请管理员设置加密连接（鼠标停在这里可看写法）。"));
    SslNote->setToolTip(QStringLiteral("在地址后加上 ?sslmode=verify-full&sslrootcert=本单位根证书的文件名，"
                                       "或把根证书放在 ~/.postgresql/root.crt 后只加 ?sslmode=verify-full。"));
    SslNote->setObjectName(QStringLiteral("SslNote"));
    SslNote->setWordWrap(true);
    SslNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Hidden from the start because setText() with unchanged text emits no textChanged: when the
    // stored address is empty, Edit3Change() does not run at the first show.
    SslNote->hide();
    form->addRow(SslNote);
    connect(Edit3, &QLineEdit::textChanged, this, &TForm2::Edit3Change);

    CheckBox1 = new QCheckBox(QStringLiteral("本机是备份电脑：每天登录后把服务器上的数据备份到本机的“备份”文件夹"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Only a register on a server needs one PC to copy it; data.vhx is copied by every PC itself.
    CheckBox1->setVisible(Sql::isServer(m_vehicles.connection()));
    form->addRow(CheckBox1);

    BitBtn1 = new QPushButton(QStringLiteral("确定"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    form->addRow(BitBtn1);
}

// Fills every field anew at each show. The dialog is built once and kept for the whole run, so
// entries left from a showing that was closed without 确定 are overwritten here.
void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Edit1->setText(m_settings.province);
    Edit2->setText(m_settings.company);
    (m_settings.sortsByOwnNumber() ? RadioButton1 : RadioButton2)->setChecked(true);
    SpinEdit1->setValue(TaxiSettingsStore::readWarningDays());
    SpinEdit2->setValue(TaxiSettingsStore::readFeeWarningDays());
    // The position of the form now in use within kCapitalsForms, which is also its item index. It
    // comes from capitalsForm(), the running program's value, not from the settings file.
    ComboBox1->setCurrentIndex(int(std::ranges::find(kCapitalsForms, capitalsForm()) - std::begin(kCapitalsForms)));
    // Cleared before the read, so that a read that throws leaves none instead of the prefix from
    // an earlier showing. Edit4 is then disabled below, and BitBtn1Click() writes no prefix.
    m_shownPrefix.reset();
    runGuarded([this] { m_shownPrefix = ReceiptNumbers::prefix(m_data.ADOConnection1); });
    Edit4->setText(m_shownPrefix.value_or(QString()));
    Edit4->setEnabled(m_shownPrefix.has_value());
    const bool mayChangePrefix = mayChangeReceiptPrefix(m_data);
    // Read-only rather than disabled, so a clerk without the right still sees the prefix.
    // BitBtn1Click() tests this flag too before it writes.
    Edit4->setReadOnly(!mayChangePrefix);
    Edit4->setToolTip(mayChangePrefix ? kPrefixTip : ClerkRights::refusal(ClerkRights::Action::Options));
    // The stored address, not database(): one given by --database holds for this run only, and
    // showing it here would let 确定 write it into the settings.
    Edit3->setText(TaxiSettingsStore::storedDatabase());
    CheckBox1->setChecked(TaxiSettingsStore::readBackupComputer());
}

// Runs on each change of the address, by typing or by setText() in showEvent(). It judges the
// trimmed text, the same form that BitBtn1Click() stores.
void TForm2::Edit3Change()
{
    SslNote->setVisible(Sql::sendsInClear(Edit3->text().trimmed()));
}

// Empty, or a server URL without a password; anything else is refused with the reason.
static bool acceptableDatabase(const QString& location)
{
    if (location.isEmpty())
        return true;
    // The local file is chosen by leaving the field blank, so a location that StoreLocation does
    // not take for a server is refused, a file name included.
    if (!StoreLocation::isServer(location) || !QUrl(location).isValid()) {
        Message::show(QStringLiteral("数据库地址“%1”不对：请留空（使用本机的 data.vhx），或填写 postgresql://服务器/数据库。")
                          .arg(location),
                      QString(), Message::Icon::Warning);
        return false;
    }
    // writeDatabase() stores the address as plain text, so a password in it would end up readable
    // in the settings.
    if (!QUrl(location).password().isEmpty()) {
        Message::show(QStringLiteral("数据库地址中不能写密码：请把密码写进本机的 ~/.pgpass 文件，地址中去掉密码。"),
                      QString(), Message::Icon::Warning);
        return false;
    }
    return true;
}

// At most 8 letters or digits, or nothing; anything else is refused with the reason.
static bool acceptableReceiptPrefix(const QString& prefix)
{
    constexpr qsizetype longest = 8;
    // An empty prefix passes, since all_of is true for no characters. isLetter() also takes
    // Chinese characters: “京A01” passes, “A-1” fails on the hyphen, and nine digits fail on
    // length.
    const bool lettersAndDigits = std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c.isLetter() || c.isDigit(); });
    if (prefix.size() <= longest && lettersAndDigits)
        return true;
    Message::show(QStringLiteral("收据号前缀“%1”不对：最多%2个字符，只能是字母或数字，也可以留空。").arg(prefix).arg(longest),
                  QString(), Message::Icon::Warning);
    return false;
}

// Both checks come before the first write, so a refused address or prefix changes nothing. The
// early returns skip accept(), which keeps the dialog open with the clerk's entries.
void TForm2::BitBtn1Click()
{
    const QString database = Edit3->text().trimmed();
    if (!acceptableDatabase(database))
        return;
    const QString receiptPrefix = Edit4->text().trimmed();
    // False when the prefix could not be read or the clerk may not change it. An untouched prefix
    // is not checked again either, so one already in the register cannot block saving the other
    // options.
    const bool prefixChanged = m_shownPrefix && !Edit4->isReadOnly() && receiptPrefix != *m_shownPrefix;
    if (prefixChanged && !acceptableReceiptPrefix(receiptPrefix))
        return;
    // The register first: should it refuse, nothing of the dialog is stored and it stays open.
    if (prefixChanged) {
        ReceiptNumbers::setPrefix(m_data.ADOConnection1, receiptPrefix);
        // Should a later step fail and leave the dialog open, the next press compares with what
        // the register now holds and does not write it again.
        m_shownPrefix = receiptPrefix;
    }
    // Both sides are trimmed, so added blanks count as no change. The answer is kept because the
    // write comes first and the message about restarting comes at the end.
    const bool databaseChanged = database != TaxiSettingsStore::storedDatabase();
    if (databaseChanged)
        TaxiSettingsStore::writeDatabase(database);
    m_settings.province = Edit1->text();
    m_settings.company = Edit2->text();
    const bool byOwnNumber = RadioButton1->isChecked();
    // The stored form that sortsByOwnNumber() reads: "1" for own number, while anything else means
    // by plate.
    const QString sort = byOwnNumber ? QStringLiteral("1") : QStringLiteral("2");
    if (TaxiSettingsStore::writeOptions(m_settings.province, m_settings.company, sort))
        m_settings.sort = sort;
    TaxiSettingsStore::writeWarningDays(SpinEdit1->value());
    TaxiSettingsStore::writeFeeWarningDays(SpinEdit2->value());
    // isHidden() reports the constructor's setVisible(false), whereas isVisible() would also be
    // false whenever the dialog itself is off the screen. Without a server the stored choice is
    // left as it was.
    if (!CheckBox1->isHidden())
        TaxiSettingsStore::writeBackupComputer(CheckBox1->isChecked());
    // currentIndex() is -1 when nothing is selected; the maximum turns that into 0, EveryDigit,
    // instead of reading before the array.
    const CapitalsForm capitals = kCapitalsForms[std::max(ComboBox1->currentIndex(), 0)];
    setCapitalsForm(capitals);
    TaxiSettingsStore::writeCapitalsForm(capitals);
    // These are the dataset's field names; the plate field is 车号, though the button's caption says
    // 车牌号.
    m_vehicles.sort(byOwnNumber ? QStringLiteral("自编号") : QStringLiteral("车号"));
    Message::show(QStringLiteral("重新运行程序可见公司名称已改！"), QString(), Message::Icon::None);
    if (databaseChanged)
        Message::info(QStringLiteral("数据库已改为“%1”，重新运行程序后生效。")
                          .arg(database.isEmpty() ? QStringLiteral("data.vhx") : database));
    accept();
}
