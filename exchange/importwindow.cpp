// SPDX-License-Identifier: GPL-2.0-or-later
#include "importwindow.h"

#include "data1.h"
#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"
#include "progresswindow.h"
#include "registerreplacement.h"
#include "sql.h"
#include "vehiclesheet.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Replaces the vehicle register with a spreadsheet's rows, step by step. Accepting a file in the
// dialog stores its path and enables the start button; the button runs importFile() and is then
// switched off again. importFile() looks for other users of the register, counts the sheet's
// vehicles, asks the clerk, keeps a copy and only then imports, and each step can end the run. The
// vehicle dataset is shared with the rest of the program, so it is reopened after a successful
// import and again when the window closes.
const QString kCaption = QStringLiteral("导入");
const QString kFailed = QStringLiteral("导入出错!请检查EXCEL电子表格的数据是否满足要求！");
const QString kUnchanged = QStringLiteral("车辆档案未作任何改动。");

} // namespace

TFimport::TFimport(TData1& data, QWidget* parent)
    : QDialog(parent),
      ListBox1(new QListWidget(this)),
      BitBtn1(new QPushButton(QStringLiteral("指定EXCEL电子表文件(&F)"), this)),
      BitBtn2(new QPushButton(QStringLiteral("开始导入(&I)"), this)),
      Label1(new QLabel(QStringLiteral("Excel文件名"), this)),
      Label2(new QLabel(this)),
      OpenDialog1(new QFileDialog(this)),
      m_data(data)
{
    setObjectName(QStringLiteral("TFimport"));
    setWindowTitle(QStringLiteral("从EXCEL导入"));
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("车辆字段"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Push buttons in a QDialog are auto-default and can answer the Enter key; this one, which
    // replaces the register, does not.
    BitBtn2->setAutoDefault(false);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont large = Label2->font();
    large.setPointSize(large.pointSize() + 6);
    Label2->setFont(large);
    Label2->setBuddy(ListBox1);

    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilter(QStringLiteral("Excel电子表格 (*.xlsx *.xls)"));
    connect(OpenDialog1, &QFileDialog::accepted, this, &TFimport::OpenDialog1CanClose);

    auto* right = new QVBoxLayout;
    right->addWidget(BitBtn1);
    right->addWidget(Label1);
    right->addWidget(Label2, 1);
    right->addWidget(BitBtn2);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListBox1);
    layout->addLayout(right, 1);
    resize(560, 420);

    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFimport::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TFimport::BitBtn2Click);
    connect(this, &QDialog::finished, this, &TFimport::FormClose);
}

void TFimport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Resetting then would switch off the start button after a file had been chosen.
    if (!event->spontaneous())
        FormShow();
}

void TFimport::FormShow()
{
    // m_path may still hold the file of an earlier showing, so the button stays off until a file
    // is accepted anew.
    BitBtn2->setEnabled(false);
    Label2->setText(QStringList{QStringLiteral("该操作要求:"), QStringLiteral("EXCEL电子表的各列数据"),
                                QStringLiteral("与左框所示名称"), QStringLiteral("一一对应！"),
                                QStringLiteral("如：EXCEL电子表第一列为车号,以此类推")}
                        .join(QLatin1Char('\n')));
    ListBox1->clear();
    // The order of this list is the column order the sheet must have: its first column goes with
    // the first name shown.
    ListBox1->addItems(m_data.ADODataSet1->fieldNames());
}

void TFimport::BitBtn1Click()
{
    OpenDialog1->exec();
}

void TFimport::OpenDialog1CanClose()
{
    m_path = OpenDialog1->selectedFiles().value(0);
    Label1->setText(QStringLiteral("Excel文件名:") + QDir::toNativeSeparators(m_path));
    BitBtn2->setEnabled(true);
}

void TFimport::BitBtn2Click()
{
    importFile();
    // Reached whether the import succeeded, was declined, was cancelled or failed with a message,
    // so another try starts with choosing the file again.
    BitBtn2->setEnabled(false);
}

// Nothing is replaced while another program works on the register, nor without the clerk's yes
// to the counts on both sides, nor before the present data is kept aside. The rows then go into
// the register as they are read, all in one transaction: any failure, a shortage of memory or a
// cancel leaves the register as it was.
void TFimport::importFile()
{
    Dataset& vehicles = *m_data.ADODataSet1;
    const QSqlDatabase& db = m_data.ADOConnection1;
    const auto failed = [](const QString& reason) {
        Message::show(kFailed + QLatin1Char('\n') + reason + QLatin1Char('\n') + kUnchanged, kCaption, Message::Icon::Question);
    };
    // Declared outside the try because the closing message needs it. It first holds the path named
    // in the question, then what keepCopy() returns.
    QString kept;
    // Cancelled and std::bad_alloc both derive from std::exception, so their handlers must stay
    // ahead of the general one to keep their own messages.
    try {
        if (RegisterReplacement::openElsewhere(db, m_data.registerUse())) {
            Message::show(RegisterReplacement::inUseText(), kCaption, Message::Icon::Warning);
            return;
        }
        int sheetVehicles = 0;
        {
            // The inner block closes this window before the question is asked: it is
            // application-modal and holds the wait cursor as long as it lives.
            ProgressWindow progress(QStringLiteral("ImportProgress"), windowTitle(), this);
            sheetVehicles = VehicleSheet::count(m_path, vehicles, progress.tracker(QStringLiteral("正在读取电子表格：%1 / %2 行")));
        }
        kept = RegisterReplacement::copyPath(db);
        const qint64 present = Sql::scalar(db, QStringLiteral("select count(*) from 车辆")).toLongLong();
        if (!Message::askYesDefaultNo(QStringLiteral("用电子表格中的 %1 辆车替换现有的 %2 辆车？\n%3")
                                          .arg(sheetVehicles)
                                          .arg(present)
                                          .arg(RegisterReplacement::copyLine(kept)),
                                      kCaption))
            return;
        // One window serves both the copy and the import. Being local to the try, it is gone
        // before a handler shows its message.
        ProgressWindow progress(QStringLiteral("ImportProgress"), windowTitle(), this);
        // A click on 取消 while the copy is made stops the import before it begins.
        const Progress copying = progress.tracker(QStringLiteral("正在另存现有数据：%1 / %2 页"));
        // The lambda drops the tracker's answer, so a cancel does not break off the copy. The
        // dialog remembers the cancel, and the import's tracker, which shares that dialog, returns
        // false from its first call.
        kept = RegisterReplacement::keepCopy(db, kept, [&copying](int done, int total) { copying(done, total); });
        VehicleSheet::import(m_path, db, vehicles, progress.tracker(QStringLiteral("正在导入车辆档案：%1 / %2 行")));
    } catch (const Cancelled&) {
        Message::show(QStringLiteral("导入已取消，") + kUnchanged, kCaption, Message::Icon::Information);
        return;
    } catch (const AppError& e) {
        failed(e.text());
        return;
    } catch (const std::bad_alloc&) {
        failed(QStringLiteral("内存不足，电子表格太大或已损坏。"));
        return;
    } catch (const std::exception& e) {
        failed(QStringLiteral("读取电子表格时出错：%1").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    // Reading the rows again comes before the message, so that recordCount() counts the vehicles
    // now in the register.
    vehicles.close();
    vehicles.open();
    activateWindow();
    QStringList done{QStringLiteral("导入完成！"), QStringLiteral("车辆 %1 辆。").arg(vehicles.recordCount())};
    if (const QString line = RegisterReplacement::keptLine(kept); !line.isEmpty())
        done << line;
    Message::show(done.join(QLatin1Char('\n')), QString(), Message::Icon::Information);
}

// Runs on every finish of the dialog, with or without an import. The dataset is reopened first, so
// the callback sees current rows; the callback is optional, and calling an empty std::function
// would throw.
void TFimport::FormClose()
{
    Dataset& vehicles = *m_data.ADODataSet1;
    vehicles.close();
    vehicles.open();
    if (onVehiclesReloaded)
        onVehiclesReloaded();
}
