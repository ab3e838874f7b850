// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "enginecells.h"
#include "errors.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class EngineStatement;

// A post refused because another PC changed or deleted the row since it was read; its text says
// what that PC stored. The edit goes on, with what the user typed still in the buffer.
class RowConflict : public DatabaseError {
public:
    RowConflict(const QString& text, bool deleted) : DatabaseError(text), m_deleted(deleted) {}
    bool deleted() const { return m_deleted; }

private:
    bool m_deleted;
};

// Rows of one statement held in memory with a current row, browse/edit/insert states, an edit
// buffer, explicit post and cancel, in-memory sort and locate, and an optional master link.
// Rows of a plain single-table statement are written back by their key, which the dataset reads
// but never shows: SQLite's rowid in the data file, the hidden `rowid` column on the server. On
// the server a row also carries its version, so a post never overwrites another PC's change.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class FieldType { Text, Number, Integer, Date, Boolean };

    explicit Dataset(const QString& name, QObject* parent = nullptr);
    ~Dataset() override;

    void setConnection(const QSqlDatabase& db);
    QSqlDatabase connection() const { return m_db; }

    // The layouts of the tables (columns in order, their declared types), read once. Datasets on
    // one connection may share them: on the server a missing one brings every table's layout in
    // one statement, so the first dataset to open reads them for all.
    struct TableLayout {
        QHash<QString, FieldType> declared;
        QStringList columns;
    };
    using TableLayouts = QHash<QString, TableLayout>;
    void shareLayouts(std::shared_ptr<TableLayouts> layouts) { m_layouts = std::move(layouts); }

    // The statement; changing it closes nothing by itself, the next open runs it.
    void setCommandText(const QString& statement);
    QString commandText() const { return m_commandText; }
    void setParameters(const QVariantList& params) { m_params = params; }
    // The table rows are written back to; empty for a statement that cannot be edited.
    QString tableName() const { return m_table; }
    bool canModify() const { return !m_table.isEmpty() && !m_readOnly && m_rights != Rights::ReadOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // What the person at the keyboard may do with these rows, whatever the statement allows;
    // `why` is told on the controls that are disabled for it.
    enum class Rights { All, NoDelete, ReadOnly };
    void restrict(Rights rights, const QString& why);
    bool canDelete() const { return canModify() && m_rights == Rights::All; }
    QString restriction() const { return m_rights == Rights::All ? QString() : m_restriction; }

    // Shows only the rows whose `detailField` equals the master's current `masterField`, re-read
    // through the engine at every move of the master; new rows take the master's value.
    void setMaster(Dataset* master, const QString& masterField, const QString& detailField);
    Dataset* master() const { return m_master; }

    void open();
    // Starts reading the rows the next open() shows on a second connection to the data file, in
    // a thread of its own, so that the program goes on building its windows meanwhile. Only for
    // a dataset of the data file without a master or parameters; open() reads as usual when the
    // file changed in between or the thread failed. With `sortField` the thread also sorts the
    // rows as sort() would, which then finds them in order.
    void readAhead(const QString& sortField = QString());
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Reads the statement again and stays on the same record where it still exists.
    void refresh();
    // Reads the current row again from the file.
    void refreshRecord();

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_current; }
    // The stored key of the current row (rowid); 0 when there is none or the row is not stored yet.
    qint64 currentKey() const
    {
        return m_current >= 0 && m_current < m_rows.size() && m_state != State::Insert ? m_rows[m_current].rowid : 0;
    }
    // The stored key of row `row`; 0 for a row not stored yet or out of range.
    qint64 keyOf(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row].rowid : 0; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const;
    FieldType fieldType(int field) const { return m_types.value(field, FieldType::Text); }

    // A stored value; the current row shows the edit buffer while editing.
    QVariant value(int row, int field) const;
    QVariant fieldValue(const QString& name) const;
    QVariant fieldValue(int field) const;
    // Whether two rows hold equal values in `field` (value() gives equal values, both null or
    // neither): a walk over runs of equal values asks it of neighbouring rows without making
    // every row's value.
    bool sameValue(int row, int other, int field) const;
    // The UTF-8 bytes of a text field's value as read from the data file, whose text value()
    // would make: a walk over many rows compares them without a QString per row. None where the
    // row holds typed values (read through the driver, read again, edited or new) or the stored
    // value is no text. The view is valid until the rows change.
    std::optional<QByteArrayView> storedText(int row, int field) const;
    // The number a Number field's value() would give, read from the data file, without a QVariant:
    // for walks that sum many rows. None where storedText() would give none, or the stored value
    // is no number.
    std::optional<double> storedNumber(int row, int field) const;
    // The current row's value as it was read, before the edit in progress (null in a new row).
    QVariant oldValue(const QString& name) const;
    // Writes into the edit buffer; refused (AppError) unless the dataset is in edit or insert state.
    void setFieldValue(const QString& name, const QVariant& value);
    void setFieldValue(int field, const QVariant& value);
    // Reads a typed text into the field's type; throws AppError for text that does not fit.
    QVariant valueFromText(int field, const QString& text) const;

    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);

    // Moves to the first row whose field equals `value` (text compared without letter case).
    bool locate(const QString& field, const QVariant& value);
    // Reorders the rows in memory, staying on the same record; the engine is not asked again.
    void sort(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);

    // While disabled, moves do not tell bound controls and detail datasets; they catch up once
    // when enabled again. A walk over every row costs no detail reads this way. Enabling throws
    // when a detail cannot be read; that detail is left empty.
    void disableControls();
    void enableControls();

    // Leaves edit or insert state as every move does: a changed row is stored, an untouched one
    // is abandoned. What bound controls still hold is collected first.
    void checkBrowseMode();
    bool isModified() const { return isEditing() && m_modified; }

    void edit();
    void insert();
    void append();
    // Stores the row. When another PC changed or deleted it since it was read, nothing is stored
    // and the edit goes on (see RowConflict): onEditError is told, then SilentStop is thrown; with
    // no handler, or inside a caller's transaction, the RowConflict itself is thrown.
    void post();
    void cancel();
    // Deletes the current row: beforeDelete first, with no transaction open, then
    // deleteDependents and the row's delete in one transaction.
    void remove();

    // Event handlers, each given the dataset; a handler may throw to stop the action.
    std::function<void(Dataset&)> afterOpen;
    std::function<void(Dataset&)> afterInsert;
    // Sees the current row as stored before an edit starts; a throw leaves it in browse state.
    std::function<void(Dataset&)> beforeEdit;
    // Sees the row about to be deleted before anything is written or locked: it may ask the user;
    // a throw keeps the row.
    std::function<void(Dataset&)> beforeDelete;
    // Inside the delete's transaction, before the row's own delete: the rows that go with it. It
    // asks nothing: every other PC that writes waits while it runs.
    std::function<void(Dataset&)> deleteDependents;
    std::function<void(Dataset&)> afterScroll;
    // Sees the row about to be stored, what bound controls held included; a throw keeps it in
    // edit or insert state, unstored.
    std::function<void(Dataset&)> beforePost;
    std::function<void(Dataset&, const std::exception&)> onEditError;

signals:
    void opened();
    void closed();
    void rowsReset();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void stateChanged(Dataset::State state);
    void fieldChanged(int field);
    void rightsChanged();
    // The row is about to be stored or left: every bound control and open grid editor writes what
    // it still holds into the buffer. A handler throws to keep the row (a value that does not
    // convert, a value the window refuses); the error then stops the post or the move.
    void collectingEdits();
    // The current row is about to be stored or left: detail datasets store what is typed into
    // them while their rows still belong to it. A throw stops the move.
    void leavingRow();
    void posted();

private:
    // A row read from the data file is its cells in m_cells as the engine gave them; a row read
    // through the driver, read again, edited or new holds its typed values.
    struct Row {
        qint64 rowid = 0;
        QString version; // the server's row version when it was read; empty in the data file
        QVector<QVariant> values;
        qsizetype cells = -1; // the first of the row's cells, or -1 when `values` holds the row
    };

    struct Plan {
        QString statement;
        QVariantList params;
    };
    Plan readPlan() const;
    // The fields and rows of one read, before the dataset shows them.
    struct Read {
        QStringList fields;
        QVector<FieldType> types;
        QVector<bool> typedByValue; // computed columns: the first value read tells the type
        QVector<Row> rows;
        EngineCells cells;

        void addField(const QHash<QString, FieldType>& declared, const QString& name);
        void fromEngine(EngineStatement& query, bool keyed, const QHash<QString, FieldType>& declared);
    };
    struct Ahead;

    void readRows();
    void readRowsOf(const Plan& plan);
    QVariant masterKey() const;
    void readServerRows(const Plan& plan);
    void readDeclaredTypes();
    void readLayouts();
    EngineStatement& prepared(const QString& statement);
    QString columnList() const;
    void storeEdit(const QStringList& columns, QVariantList values);
    // The row as stored now; none when it is gone.
    std::optional<Row> storedRow(qint64 rowid) const;
    bool sameValues(const Row& a, const Row& b) const;
    [[noreturn]] void editConflict(const std::optional<Row>& stored);
    bool transactionOpen() const;
    std::optional<Read> takeAhead(const QString& statement);
    void useRead(Read&& read);
    static QVariant valueOfType(const QVariant& value, FieldType type);
    static QVariant typedCell(const EngineCells& cells, qsizetype cell, FieldType type);
    static QVariant valueIn(const Row& row, const EngineCells& cells, int field, FieldType type);
    QVariant storedValue(const Row& row, int field) const { return valueIn(row, m_cells, field, m_types[field]); }
    // The cell of a row as read from the data file, for a field of `type`; none where the row
    // holds typed values or is being edited.
    std::optional<qsizetype> storedCell(int row, int field, FieldType type) const;
    static void sortRows(QVector<Row>& rows, const EngineCells& cells, int field, FieldType type, Qt::SortOrder order);
    Row readRowFromEngine(qint64 rowid) const;
    void setState(State state);
    void scrolled();
    std::exception_ptr announceCurrent();
    void followMaster();
    void requireEditing() const;
    void collectEdits();
    void startNewRow(int at);
    void checkOpen() const;

    QSqlDatabase m_db;
    QString m_commandText;
    QVariantList m_params;
    QString m_table;
    QString m_selectList;
    QString m_whereClause;
    QString m_tail;
    bool m_readOnly = false;
    Rights m_rights = Rights::All;
    QString m_restriction;
    QHash<QString, FieldType> m_declared;
    QStringList m_tableColumns; // the table's columns in order, without the server's hidden key
    // The layout of a table does not change while the program runs.
    std::shared_ptr<TableLayouts> m_layouts = std::make_shared<TableLayouts>();
    std::vector<std::pair<QString, std::unique_ptr<EngineStatement>>> m_prepared; // most recent last
    bool m_modified = false;
    int m_controlsDisabled = 0;
    bool m_scrolledWhileDisabled = false;
    std::exception_ptr* m_detailFailure = nullptr; // while telling the details of a move
    bool m_declaredRead = false; // for m_table

    Dataset* m_master = nullptr;
    QString m_masterField;
    QString m_detailField;
    // Reads of this dataset's rows and posts of its rows: a detail whose master read or stored
    // nothing since, and stands on the same key, holds that key's rows already.
    quint64 m_generation = 0;
    struct Followed {
        quint64 masterGeneration;
        QVariant key;
    };
    std::optional<Followed> m_followed; // the master's state this detail's rows were read for

    QStringList m_fields;
    QVector<FieldType> m_types;
    QVector<Row> m_rows;
    EngineCells m_cells; // of the rows read from the data file
    std::unique_ptr<Ahead> m_ahead;
    Row m_buffer;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;
};

class ControlsDisabled {
public:
    explicit ControlsDisabled(Dataset& dataset) : m_dataset(dataset) { m_dataset.disableControls(); }
    // Never throws: a failed catch-up is reported through the event loop (see reportLater).
    ~ControlsDisabled();
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    Dataset& m_dataset;
};

// A control's link to a dataset, with the "automatic edit" switch: when on, typing into a bound
// control starts editing; when off, the user must first press edit or insert.
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(Dataset* dataset, bool autoEdit, QObject* parent = nullptr)
        : QObject(parent), m_dataset(dataset), m_autoEdit(autoEdit) {}
    Dataset* dataset() const { return m_dataset; }
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    // True when the control may write now: editing already, or automatic edit started it.
    bool beginEdit() const;

private:
    Dataset* m_dataset;
    bool m_autoEdit;
};
