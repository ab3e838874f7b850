// SPDX-License-Identifier: GPL-2.0-or-later
#include "data1.h"

#include "messages.h"
#include "errors.h"
#include "money.h"
#include "registeruse.h"
#include "serverconnection.h"
#include "sql.h"
#include "storelocation.h"
#include "trail.h"

#include <QAtomicInt>

namespace {
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("ADOConnection1-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

TData1::TData1(const QString& location, Register)
    : m_connectionName(nextConnectionName()), m_location(location)
{
    setObjectName(QStringLiteral("Data1"));
    // On a server the login's connection, when it kept one, serves: one log-in fewer.
    if (onServer())
        ADOConnection1 = Sql::takeKept(location);
    if (ADOConnection1.isValid())
        m_connectionName = ADOConnection1.connectionName();
    else
        ADOConnection1 = StoreLocation::open(location, m_connectionName);
    if (!onServer())
        m_use = std::make_unique<RegisterUse>(location, RegisterUse::Mode::Shared);
    // A register made before the records of who changed what gets them now.
    Trail::install(ADOConnection1);

    ADODataSet1 = makeDataset(QStringLiteral("ADODataSet1"), QStringLiteral("select *  from 车辆"));
    // Sorted by plate there as well, as the open handler sorts them.
    ADODataSet1->readAhead(QStringLiteral("车号"));
    ADODataSet1->afterOpen = [this](Dataset& d) { ADODataSet1AfterOpen(d); };
    ADODataSet1->afterInsert = [this](Dataset& d) { ADODataSet1AfterInsert(d); };
    ADODataSet1->deleteDependents = [this](Dataset& d) { ADODataSet1DeleteDependents(d); };
    ADODataSet1->afterScroll = [this](Dataset& d) { ADODataSet1AfterScroll(d); };
    DataSource1 = new DataSource(ADODataSet1, false, this);

    ADODataSet2 = makeDataset(QStringLiteral("ADODataSet2"), QStringLiteral("select *  from 收入"));
    DataSource2 = new DataSource(ADODataSet2, true, this);

    drivers = makeDataset(QStringLiteral("drivers"), QStringLiteral("select * from 驾驶员"));
    drivers->setMaster(ADODataSet1, QStringLiteral("车号"), QStringLiteral("车号"));
    Sdrivers = new DataSource(drivers, false, this);

    ADODataSet3 = makeDataset(QStringLiteral("ADODataSet3"), QStringLiteral("select * from 买费"));
    ADODataSet3->setMaster(ADODataSet1, QStringLiteral("车号"), QStringLiteral("车号"));
    // A payment edited in its grid obeys what the fee window asks of one: a receipt must be able
    // to state it to the 分. A row an older register holds with another amount may still be edited
    // in its other fields.
    ADODataSet3->beforePost = [](Dataset& fees) {
        const QString field = QStringLiteral("金额");
        const QVariant amount = fees.fieldValue(field);
        const QVariant before = fees.oldValue(field);
        if (!amount.isNull() && (before.isNull() || amount != before))
            Money::fenFromEntered(amount.toDouble());
    };
    DataSource3 = new DataSource(ADODataSet3, false, this);

    dqsql = makeDataset(QStringLiteral("dqsql"), QString());
    DataSource4 = new DataSource(dqsql, true, this);

    ADODataSet4 = makeDataset(QStringLiteral("ADODataSet4"), QStringLiteral("select * from 车票"));
    ADODataSet4->setMaster(ADODataSet1, QStringLiteral("车号"), QStringLiteral("车号"));
    DataSource5 = new DataSource(ADODataSet4, false, this);

    ADODataSet5 = makeDataset(QStringLiteral("ADODataSet5"), QStringLiteral("select * from 职工"));
    DataSource6 = new DataSource(ADODataSet5, true, this);

    carowner = makeDataset(QStringLiteral("carowner"), QStringLiteral("select *   from 历任车主"));
    carowner->setMaster(ADODataSet1, QStringLiteral("车号"), QStringLiteral("车号"));
    carowner->beforeDelete = &TData1::carownerBeforeDelete;
    DataSource7 = new DataSource(carowner, false, this);

    ADOQuery1 = makeDataset(QStringLiteral("ADOQuery1"), QStringLiteral("select * from 买费"));
    ADOQuery1->beforeDelete = nullptr;
    ADOQuery1->onEditError = nullptr;
    DataSource8 = new DataSource(ADOQuery1, false, this);

}

TData1::TData1(const QString& location, QObject* parent) : TData1(location, Register::ReadAhead)
{
    setParent(parent);
    openRegister();
}

// The company book on show is read when the books are shown (they choose which book), not here:
// at the start it would be read for nothing.
void TData1::openRegister()
{
    // The staff are read when the company books need their names.
    for (Dataset* d : {ADODataSet1, drivers, ADODataSet3, ADODataSet4})
        d->open();
}

TData1::~TData1()
{
    // The datasets hold the connection: they go first, so it can be released.
    qDeleteAll(findChildren<Dataset*>());
    ADOConnection1.close();
    ADOConnection1 = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool TData1::onServer() const
{
    return StoreLocation::isServer(m_location);
}

Dataset* TData1::makeDataset(const QString& name, const QString& statement)
{
    auto* dataset = new Dataset(name, this);
    dataset->setConnection(ADOConnection1);
    dataset->shareLayouts(m_layouts);
    dataset->setCommandText(statement);
    dataset->beforeDelete = &TData1::ConfirmRecordDelete;
    dataset->onEditError = &TData1::ShowUpdateError;
    return dataset;
}

void TData1::runOnSharedQuery(const QString& statement, const QVariantList& params)
{
    dqsql->close();
    dqsql->setCommandText(statement);
    dqsql->setParameters(params);
    dqsql->open();
}

void TData1::ConfirmRecordDelete(Dataset&)
{
    if (!Message::askYesDefaultNo(QStringLiteral("真的删除该记录吗？"), QStringLiteral("删除记录"), Message::Icon::Warning))
        throw SilentStop();
}

// A post another PC's change refused tells what that PC stored, and the clerk chooses: the row as
// it is now (what was typed goes), or the edit goes on with what was typed.
void TData1::ShowUpdateError(Dataset& dataset, const std::exception& error)
{
    if (const auto* conflict = dynamic_cast<const RowConflict*>(&error)) {
        const QString question = conflict->deleted() ? QStringLiteral("要放弃您的修改吗？")
                                                     : QStringLiteral("要放弃您的修改，重新读取这条记录吗？");
        if (Message::askYesDefaultNo(conflict->text() + QStringLiteral("\n\n") + question, QStringLiteral("更新出错"),
                                     Message::Icon::Warning))
            dataset.cancel();
        return;
    }
    Message::show(QStringLiteral("更新出错!"), QString(), Message::Icon::None);
}

void TData1::carownerBeforeDelete(Dataset&)
{
    if (!Message::askYesDefaultNo(QStringLiteral("真的要删除吗？"), QStringLiteral("历任车主")))
        throw SilentStop();
}

void TData1::ADODataSet1AfterOpen(Dataset& dataset)
{
    dataset.sort(QStringLiteral("车号"));
}

void TData1::ADODataSet1AfterInsert(Dataset& dataset)
{
    dataset.setFieldValue(QStringLiteral("车号"), province ? province() : QString());
}

// The cascade runs inside the dataset's delete transaction, after the question: if any statement
// fails, the vehicle and all its detail rows stay as they were.
void TData1::ADODataSet1DeleteDependents(Dataset& dataset)
{
    const QVariant plate = dataset.fieldValue(QStringLiteral("车号"));
    Sql::exec(ADOConnection1, QStringLiteral("delete from 车票 where 车号 = ?"), {plate});
    Sql::exec(ADOConnection1, QStringLiteral("delete from 驾驶员 where 车号 = ?"), {plate});
    Sql::exec(ADOConnection1, QStringLiteral("delete from 买费 where 车号 = ?"), {plate});
}

void TData1::ADODataSet1AfterScroll(Dataset&)
{
    try {
        if (vehicleScrollHook)
            vehicleScrollHook();
    } catch (...) {
        // A label that cannot follow the current vehicle is not worth an error box.
    }
}
