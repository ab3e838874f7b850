/*
 * Builds the settings form in code, fills it from the current settings when it is shown, and
 * writes it back only when the confirm button is pressed. The constructor creates and connects the
 * widgets, showEvent loads them, and BitBtn1Click checks the database address before it stores
 * anything. m_settings and m_vehicles belong to the caller and are shared with the running
 * program, so changes to them act at once, while a new database address is only stored for the
 * next start.
 */
#include "optionsdialog.h"

#include "dataset.h"
#include "messages.h"
#include "serverconnection.h"
#include "storelocation.h"
#include "taxisettings.h"
#include "widgetstyle.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

TForm2::TForm2(TaxiSettings& settings, Dataset& vehicles, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_vehicles(vehicles)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("系统设置"));
    WidgetStyle::closeBoxOnly(this);

    auto* form = new QFormLayout(this);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit;
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The captions are plain char literals, hence fromUtf8 below; setBuddy ties each label to its
    // field.
    for (auto [edit, caption] : {std::pair{Edit1, "车牌前缀"}, std::pair{Edit2, "公司名称"}}) {
        auto* label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(edit);
        form->addRow(label, edit);
    }

    auto* panel = new QGroupBox;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAccessibleName(QStringLiteral("排序"));
    // Sharing the panel as parent is what makes the two buttons exclude each other; with different
    // parents both could be checked.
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
        // These are the same bounds that readDays accepts in the settings store, so a number
        // entered here is not replaced by the default when it is read back. The range must be set
        // before showEvent calls setValue, because a spin box clamps values to its current range.
        spin->setRange(0, TaxiSettingsStore::maxWarningDays);
        spin->setSuffix(QStringLiteral(" 天"));
        auto* label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(spin);
        form->addRow(label, spin);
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
    // Starts hidden to match the empty Edit3. From then on textChanged decides, and that signal
    // also comes from the setText in showEvent, so a stored address is judged as soon as it is
    // loaded.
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
    connect(BitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    form->addRow(BitBtn1);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reloading at this point discards what was typed before an earlier dismissal. The prefix,
    // company and order come from the settings in memory, the remaining fields from the store.
    Edit1->setText(m_settings.province);
    Edit2->setText(m_settings.company);
    (m_settings.sortsByOwnNumber() ? RadioButton1 : RadioButton2)->setChecked(true);
    SpinEdit1->setValue(TaxiSettingsStore::readWarningDays());
    SpinEdit2->setValue(TaxiSettingsStore::readFeeWarningDays());
    // Uses the stored address rather than database(): an address given for this run only through
    // useDatabase would otherwise appear here and be written to the settings on confirming.
    Edit3->setText(TaxiSettingsStore::storedDatabase());
    CheckBox1->setChecked(TaxiSettingsStore::readBackupComputer());
}

void TForm2::Edit3Change()
{
    // Trimmed in the same way as in BitBtn1Click, so the note judges the text that would be
    // stored.
    SslNote->setVisible(Sql::sendsInClear(Edit3->text().trimmed()));
}

// Empty, or a server URL without a password; anything else is refused with the reason.
static bool acceptableDatabase(const QString& location)
{
    if (location.isEmpty())
        return true;
    if (!StoreLocation::isServer(location) || !QUrl(location).isValid()) {
        Message::show(QStringLiteral("数据库地址“%1”不对：请留空（使用本机的 data.vhx），或填写 postgresql://服务器/数据库。")
                          .arg(location),
                      QString(), Message::Icon::Warning);
        return false;
    }
    if (!QUrl(location).password().isEmpty()) {
        Message::show(QStringLiteral("数据库地址中不能写密码：请把密码写进本机的 ~/.pgpass 文件，地址中去掉密码。"),
                      QString(), Message::Icon::Warning);
        return false;
    }
    return true;
}

void TForm2::BitBtn1Click()
{
    const QString database = Edit3->text().trimmed();
    // Comes before the first write, so a refused address stores nothing and leaves the dialog open
    // with the fields as typed.
    if (!acceptableDatabase(database))
        return;
    // Taken before writeDatabase, since afterwards the two values would agree. An unchanged
    // address is neither rewritten nor announced at the end.
    const bool databaseChanged = database != TaxiSettingsStore::storedDatabase();
    if (databaseChanged)
        TaxiSettingsStore::writeDatabase(database);
    m_settings.province = Edit1->text();
    m_settings.company = Edit2->text();
    const bool byOwnNumber = RadioButton1->isChecked();
    // "1" means order by own number and "2" order by plate; showEvent gets the choice back through
    // sortsByOwnNumber.
    const QString sort = byOwnNumber ? QStringLiteral("1") : QStringLiteral("2");
    if (TaxiSettingsStore::writeOptions(m_settings.province, m_settings.company, sort))
        m_settings.sort = sort;
    TaxiSettingsStore::writeWarningDays(SpinEdit1->value());
    TaxiSettingsStore::writeFeeWarningDays(SpinEdit2->value());
    // With a local data file the constructor hid the box, and the stored backup choice is then
    // left untouched. isHidden tells whether the box itself was hidden, whereas isVisible would
    // also depend on the dialog being on screen.
    if (!CheckBox1->isHidden())
        TaxiSettingsStore::writeBackupComputer(CheckBox1->isChecked());
    // Sorts the open dataset right away, so the new order does not wait for the next start.
    m_vehicles.sort(byOwnNumber ? QStringLiteral("自编号") : QStringLiteral("车号"));
    Message::show(QStringLiteral("重新运行程序可见公司名称已改！"), QString(), Message::Icon::None);
    if (databaseChanged)
        Message::info(QStringLiteral("数据库已改为“%1”，重新运行程序后生效。")
                          .arg(database.isEmpty() ? QStringLiteral("data.vhx") : database));
    accept();
}
