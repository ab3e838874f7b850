// SPDX-License-Identifier: GPL-2.0-or-later
#include "ticketnumberquery.h"

#include "busycursor.h"
#include "comboitems.h"
#include "data1.h"
#include "datagrid.h"
#include "dataset.h"
#include "errors.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "messages.h"
#include "programfolder.h"
#include "varianttext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

// Finds the ticket books whose number range holds a given ticket number at a given face value. The
// dialog has its own Dataset, rcp, which Button1Click() closes, sets up and opens for each search;
// showFirstBook() then copies the first row into the labels and ties the grid to the result.
// Showing the dialog resets the inputs and labels, and hiding it closes rcp. createLayout() has to
// run before the button is connected, because it creates the button.
Tcpfind::Tcpfind(TData1& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_data(data)
{
    setObjectName(QStringLiteral("cpfind"));
    setWindowTitle(QStringLiteral("车票查询"));
    rcp = new Dataset(QStringLiteral("rcp"), this);
    rcp->setReadOnly(true);
    dsrcp = new DataSource(rcp, false, this);
    createLayout();
    connectGuarded(Button1, &QPushButton::clicked, this, &Tcpfind::Button1Click);
}

void Tcpfind::createLayout()
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(QStringLiteral("查 询(&Q)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);

    auto* layout = new QGridLayout(this);
    // The buddy link also lets WindowManners::nameByLabels() name the combo box and the edit after
    // their captions.
    auto addLabelled = [&](const QString& caption, QWidget* control, int row) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        layout->addWidget(label, row, 0);
        layout->addWidget(control, row, 1);
    };
    addLabelled(QStringLiteral("车票面额(元)"), ComboBox1, 0);
    addLabelled(QStringLiteral("待查车票号码"), Edit1, 1);
    layout->addWidget(Button1, 1, 2);
    auto valueLabel = [&](const QString& name, const QString& caption, int row) {
        auto* value = new QLabel(this);
        value->setObjectName(name);
        // Named here because the label's own text is the value found, which does not say what it
        // means. nameByLabels() skips controls that already have a name.
        value->setAccessibleName(caption.trimmed());
        addLabelled(caption, value, row);
        return value;
    };
    Label5 = valueLabel(QStringLiteral("Label5"), QStringLiteral(" 车号:"), 2);
    Label6 = valueLabel(QStringLiteral("Label6"), QStringLiteral("购买日期:"), 3);
    Label7 = valueLabel(QStringLiteral("Label7"), QStringLiteral("起始号:"), 4);
    Label8 = valueLabel(QStringLiteral("Label8"), QStringLiteral("讫止号:"), 5);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("购票记录"));
    layout->addWidget(DBGrid1, 6, 0, 1, 3);
    resize(460, 440);
}

void Tcpfind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tcpfind::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimizing sends a spontaneous hide, which must not close the dataset: the result should
    // still be there when the window is restored.
    if (!event->spontaneous())
        FormClose();
}

void Tcpfind::FormShow()
{
    // Read again at each showing, so a changed ticket.txt takes effect the next time the dialog
    // opens.
    replaceItemsKeepingText(ComboBox1, ListFile::load(ProgramFolder::file(QStringLiteral("ticket.txt"))));
    Edit1->clear();
    // The labels hold copies of the first row's text, so closing rcp does not empty them.
    for (QLabel* label : {Label5, Label6, Label7, Label8})
        label->clear();
}

void Tcpfind::FormClose()
{
    rcp->close();
}

void Tcpfind::Button1Click()
{
    // Closed before the input is checked, so a search that fails does not leave the previous rows
    // open.
    rcp->close();
    rcp->setCommandText(QString());
    const QString number = Edit1->text();
    try {
        // Declared inside the try block so that it is destroyed before the handler shows its
        // message.
        BusyCursor busy;
        // The face value must read as a number: the engine would compare any text as unequal.
        bool isNumber = false;
        // Empty text and text with a unit, such as "5元", both fail here; "5" and "5.0" give the
        // same value.
        const double faceValue = ComboBox1->currentText().toDouble(&isNumber);
        if (!isNumber)
            throw AppError(QStringLiteral("面额不是数字"));
        rcp->setConnection(m_data.ADOConnection1);
        rcp->setCommandText(QStringLiteral("select * from 车票 where 始号 <= ? and 末号 >= ? and 面额 = ?"));
        // The values follow the order of the question marks, hence the number twice. A book from
        // 1001 to 1100 is found for 1050, and also for 1001 and 1100, since both ends count.
        rcp->setParameters({number, number, faceValue});
        rcp->open();
        // Also called when nothing matched, to clear what an earlier search left in the labels.
        showFirstBook();
    } catch (const std::exception&) {
        Message::show(QStringLiteral("查找时出错!您的输入可能有误！"), QStringLiteral("车票查询"), Message::Icon::None);
    }
}

void Tcpfind::showFirstBook()
{
    auto first = [this](const char* field) {
        // Row 0 exists only if the result has rows; otherwise each label gets an empty text.
        return rcp->isEmpty() ? QString() : VariantText::toText(rcp->value(0, rcp->fieldIndex(QString::fromUtf8(field))));
    };
    Label5->setText(first("车号"));
    Label6->setText(first("购买日期"));
    Label7->setText(first("始号"));
    Label8->setText(first("末号"));
    QVector<DatasetTableModel::Column> columns;
    // fields and titles are paired by index, so a column added to one needs its title at the same
    // place in the other. The select fetches whole rows, but only these columns are passed to the
    // grid.
    const QStringList fields{QStringLiteral("车号"), QStringLiteral("购买日期"), QStringLiteral("始号"), QStringLiteral("末号")};
    const QStringList titles{QStringLiteral("车号"), QStringLiteral("日期"), QStringLiteral("起始号"), QStringLiteral("讫止号")};
    for (int i = 0; i < fields.size(); ++i)
        columns.push_back({fields[i], titles[i], 90});
    // The grid is given its source here and not in createLayout(), so it has none until the first
    // search succeeds.
    DBGrid1->setDataSource(dsrcp, columns);
    DBGrid1->setGridReadOnly(true);
}
