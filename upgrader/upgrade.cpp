#include "upgrade.h"

#include "errors.h"
#include "oldfile.h"
#include "sql.h"
#include "tablecopy.h"

#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>

namespace Upgrade {

namespace {

// The fields the earlier version had; the new ones (身份证号, 住址, 计价器号 of 车辆; 从业 and the
// qualification certificate of 驾驶员; 缴费日期 of 买费) stay empty.
const QStringList kVehicleFields{
    "车号", "自编号", "营运证号", "附加费号", "品牌", "发动机号", "底盘号", "入户日期", "颜色",
    "车主姓名", "车主性别", "车主照片", "电话", "手机", "营审日期", "下次营审", "年审日期", "下次年审",
    "投保日", "投保时长", "下次投保", "二维日期", "下次二维", "安全情况", "违章记录", "备注", "报停"};
const QStringList kDriverFields{"车号", "驾驶员", "性别", "驾证初领日期", "住址",
                                "身份证号", "准驾车型", "档案号", "上岗证号", "上岗证类型"};
const QStringList kFeeFields{"车号", "起计日", "止计日", "金额", "费别"};

class Copier {
public:
    Copier(OldFile& old, const QSqlDatabase& target, const Observer& observer)
        : m_old(old), m_target(target), m_observer(observer)
    {
    }
    void byName(const QString& table, const QStringList& fields)
    {
        const auto source = start(table);
        TableCopy::byName(*source, m_target, table, fields, m_observer.rowsCopied);
    }
    void byPosition(const QString& table)
    {
        const auto source = start(table);
        TableCopy::byPosition(*source, m_target, table, m_observer.rowsCopied);
    }
    void empty(const QString& table) { Sql::exec(m_target, QStringLiteral("Delete From ") + table); }

private:
    std::unique_ptr<OldTable> start(const QString& table)
    {
        auto source = m_old.table(table);
        if (m_observer.tableStarted)
            m_observer.tableStarted(table, source->rowCount());
        return source;
    }

    OldFile& m_old;
    QSqlDatabase m_target;
    const Observer& m_observer;
};

// The new file's connection, closed and released when the attempt ends.
class TargetConnection {
public:
    explicit TargetConnection(const QString& path)
        : m_name(QStringLiteral("new-") + QUuid::createUuid().toString(QUuid::Id128)),
          m_db(Sql::openExisting(path, m_name))
    {
    }
    ~TargetConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    TargetConnection(const TargetConnection&) = delete;
    TargetConnection& operator=(const TargetConnection&) = delete;
    const QSqlDatabase& db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace

QString dataFileIn(const QString& folder)
{
    return QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("/data.vhx");
}

void copy(OldFile& old, const QSqlDatabase& target, const Observer& observer)
{
    Copier copier(old, target, observer);
    Transaction transaction(target);
    copier.empty(QStringLiteral("车辆"));
    copier.byName(QStringLiteral("车辆"), kVehicleFields);
    copier.byPosition(QStringLiteral("车票"));
    copier.byName(QStringLiteral("驾驶员"), kDriverFields);
    copier.empty(QStringLiteral("买费"));
    copier.byName(QStringLiteral("买费"), kFeeFields);
    for (const char* table : {"财产", "出勤", "收入", "支出", "职工"})
        copier.byPosition(QString::fromUtf8(table));
    transaction.commit();
}

Result run(const QString& oldFolder, const QString& newFolder, const Observer& observer)
{
    std::unique_ptr<OldFile> old;
    try {
        old = OldFile::open(dataFileIn(oldFolder));
    } catch (const AppError&) {
        return Result::OldFileMissing;
    }
    std::optional<TargetConnection> target;
    try {
        target.emplace(dataFileIn(newFolder));
    } catch (const AppError&) {
        return Result::NewFileMissing;
    }
    copy(*old, target->db(), observer);
    return Result::Done;
}

} // namespace Upgrade
