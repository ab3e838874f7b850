// SPDX-License-Identifier: GPL-2.0-or-later
#include "expiryquery.h"

#include "busycursor.h"
#include "comboitems.h"
#include "data1.h"
#include "datagrid.h"
#include "dateformat.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "programfolder.h"
#include "receiptnumbers.h"
#include "textprintout.h"
#include "varianttext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
const QString kMaintenance = QStringLiteral("二级维护");
const QString kMemoHeading = QStringLiteral("到期车辆中 以下车辆报停:");
const QString kExpiryColumn = QStringLiteral("到期日");
// 19 pixels at 96 dots per inch.
constexpr qreal kPrintPoints = 19 * 72.0 / 96.0;

// Plates match without letter case. Most plates have no lower-case letter and are used as they
// are, sparing a copy per vehicle.
QString plateKey(const QString& plate)
{
    for (QChar c : plate)
        if (c >= u'a' && c <= u'z')
            return plate.toUpper();
    return plate;
}

std::string_view utf8View(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// Stored bytes that are their own plate key: well-formed UTF-8 without a lower-case letter,
// whose text makes the same bytes again.
bool isOwnKey(QByteArrayView bytes)
{
    for (char c : bytes)
        if (c >= 'a' && c <= 'z')
            return false;
    return bytes.isValidUtf8();
}
} // namespace

Tfdq::Tfdq(TData1& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_data(data)
{
    setObjectName(QStringLiteral("fdq"));
    setWindowTitle(QStringLiteral("到期车辆查询"));
    createLayout();
    connectGuarded(Button1, &QPushButton::clicked, this, &Tfdq::Button1Click);
    connectGuarded(Button2, &QPushButton::clicked, this, &Tfdq::Button2Click);
    connectGuarded(Button3, &QPushButton::clicked, this, &QDialog::close);
    const auto forgetPlates = [this] { m_platesKnown = false; };
    Dataset* vehicles = m_data.ADODataSet1;
    connect(vehicles, &Dataset::rowsReset, this, forgetPlates);
    connect(vehicles, &Dataset::rowInserted, this, forgetPlates);
    connect(vehicles, &Dataset::rowRemoved, this, forgetPlates);
    connect(vehicles, &Dataset::rowChanged, this, forgetPlates);
}

void Tfdq::createLayout()
{
    auto* title = new QLabel(QStringLiteral("到期项目查询"), this);
    QFont big = title->font();
    big.setPointSize(16);
    title->setFont(big);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setEditText(QStringLiteral("规费"));
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Button1 = new QPushButton(QStringLiteral("查  询(&Q)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true); // Enter in the date or the kind queries
    Button2 = new QPushButton(QStringLiteral("打  印(&P)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("关  闭(&C)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAccessibleName(QStringLiteral("关闭"));  // read as one word, not as the count beside it
    Label3 = new QLabel(QStringLiteral("查到的车辆数: "), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("到期车辆"));
    DBGrid1->setDataSource(m_data.DataSource4);
    DBGrid1->setGridReadOnly(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("报停车辆"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(kMemoHeading + QStringLiteral("\n"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 2);
    auto addLabelled = [&](const QString& caption, QWidget* control, int row) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        layout->addWidget(label, row, 0);
        layout->addWidget(control, row, 1);
    };
    addLabelled(QStringLiteral("项   目"), ComboBox1, 1);
    addLabelled(QStringLiteral("日   期"), DateTimePicker1, 2);
    layout->addWidget(Button1, 1, 2);
    layout->addWidget(Button2, 2, 2);
    layout->addWidget(Button3, 3, 2);
    layout->addWidget(Label3, 3, 0, 1, 2);
    layout->addWidget(DBGrid1, 4, 0, 1, 2);
    layout->addWidget(Memo1, 4, 2);
    resize(640, 520);
}

void Tfdq::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tfdq::FormShow()
{
    replaceItemsKeepingText(ComboBox1, ListFile::read(ProgramFolder::file(QStringLiteral("mymc.txt")))
                                           << QStringLiteral("---------") << kMaintenance);
    DateTimePicker1->setDate(QDate::currentDate());
    m_data.dqsql->close();
}

void Tfdq::Button1Click()
{
    BusyCursor busy;
    const QDate date = DateTimePicker1->date();
    if (ComboBox1->currentText().trimmed() == kMaintenance) {
        m_data.runOnSharedQuery(QStringLiteral("select 车号, 二维日期 from 车辆 where 二维日期 < ?"), {date.addDays(-90)});
    } else {
        // The kind as typed, blanks included: only the maintenance item is matched loosely. A
        // voided payment paid for nothing.
        m_data.runOnSharedQuery(QStringLiteral("select 车号, 到期日 from (select 车号, max(止计日) as 到期日 from 买费 f "
                                               "where 费别 = ? and %1 group by 车号) latest where 到期日 < ?")
                                    .arg(ReceiptNumbers::notVoided(QStringLiteral("f"))),
                                {ComboBox1->currentText(), date});
    }
    Button2->setEnabled(true);
    Memo1->setPlainText(kMemoHeading + QStringLiteral("\n  ") + laidUpAmongResult());
    Label3->setText(QStringLiteral("查到的车辆数: ") + QString::number(m_data.dqsql->recordCount()) + QStringLiteral(" 辆"));
}

// Each plate's row in the vehicle dataset (the first row of that plate, letter case ignored) and
// which plates are laid up.
void Tfdq::learnPlates()
{
    if (m_platesKnown)
        return;
    const Dataset& vehicles = *m_data.ADODataSet1;
    const int plateField = vehicles.fieldIndex(QStringLiteral("车号"));
    const int laidUpField = vehicles.fieldIndex(QStringLiteral("报停"));
    m_rowOfPlate.clear();
    m_rowOfPlate.reserve(vehicles.recordCount());
    for (int row = vehicles.recordCount() - 1; row >= 0; --row)
        m_rowOfPlate.insert(plateKey(vehicles.value(row, plateField).toString()), row);
    // A plate held twice counts as its first row does.
    m_laidUpPlates.clear();
    for (auto it = m_rowOfPlate.cbegin(); it != m_rowOfPlate.cend(); ++it)
        if (vehicles.value(*it, laidUpField).toBool())
            m_laidUpPlates.emplace(utf8View(it.key().toUtf8()));
    m_platesKnown = true;
}

// The laid-up taxis among the result, each on a line of its own. The vehicle dataset is left on
// the last taxi found, as walking the result plate by plate would leave it, without a detail read
// per plate. A plate stored as its own key is looked up by its bytes, with no text made for it.
QString Tfdq::laidUpAmongResult()
{
    learnPlates();
    const Dataset& result = *m_data.dqsql;
    const int resultPlate = result.fieldIndex(QStringLiteral("车号"));
    QByteArray lines; // UTF-8, made into text once
    for (int i = 0; i < result.recordCount(); ++i) {
        if (const std::optional<QByteArrayView> bytes = result.storedText(i, resultPlate); bytes && isOwnKey(*bytes)) {
            if (m_laidUpPlates.contains(std::string_view(bytes->data(), size_t(bytes->size()))))
                lines.append('\n').append(*bytes);
            continue;
        }
        const QVariant plate = result.value(i, resultPlate);
        if (!plate.isNull() && m_laidUpPlates.contains(utf8View(plateKey(plate.toString()).toUtf8())))
            lines.append('\n').append(plate.toString().toUtf8());
    }
    for (int i = result.recordCount() - 1; i >= 0; --i) {
        const QVariant plate = result.value(i, resultPlate);
        const auto found = plate.isNull() ? m_rowOfPlate.constEnd() : m_rowOfPlate.constFind(plateKey(plate.toString()));
        if (found != m_rowOfPlate.constEnd()) {
            m_data.ADODataSet1->moveTo(*found);
            break;
        }
    }
    return QString::fromUtf8(lines);
}

void Tfdq::Button2Click()
{
    const Dataset& result = *m_data.dqsql;
    if (!result.isOpen() || result.isEmpty())
        return;
    const bool byExpiry = result.fieldNames().value(1) == kExpiryColumn;
    QStringList lines{ShortDate::toText(DateTimePicker1->date()) + QLatin1Char(' ') + ComboBox1->currentText()
                          + QStringLiteral(" 到期车号"),
                      QStringLiteral("   车号      ") + (byExpiry ? kExpiryColumn : QStringLiteral("二维日期"))
                          + QStringLiteral("  ")};
    for (int row = 0; row < result.recordCount(); ++row)
        lines << QStringLiteral("   ") + VariantText::toText(result.value(row, 0)) + QLatin1Char(' ')
                     + VariantText::toText(result.value(row, 1));
    lines << QString();
    TextPrintout::print(lines, TextPrintout::songFont(kPrintPoints), QStringLiteral("到期车辆"));
}
