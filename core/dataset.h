#pragma once

#include "sql.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class Dataset;
class Statement;

// The checks run before a dataset operation (post, delete). Any of them may throw to stop the
// operation. Checks of windows and other listeners run first, in the order they were added; the
// data module's rules run last, so that a rule that writes runs only once the operation goes ahead.
class DatasetChecks
{
public:
    using Fn = std::function<void(Dataset &)>;
    // A check that goes away with `owner` (a window); null keeps it for the dataset's life.
    void add(QObject *owner, Fn fn);
    void addRule(Fn fn);
    // Removes every check added with this owner.
    void remove(QObject *owner);
    void run(Dataset &d);

private:
    struct Entry {
        QPointer<QObject> owner;
        bool owned;
        Fn fn;
    };
    QList<Entry> m_checks, m_rules;
};

// A query with a current row, edit and insert states, post, cancel, delete, refresh, locate and
// master-detail links: the unit the windows bind to (grids through the model, editors through
// QDataWidgetMapper, navigators through the cursor calls). Rows are held in memory; writes go to
// one table by its `id` column with bound values. Database errors are thrown as SqlError.
//
// Events: `beforePost` and `beforeDelete` are check lists (DatasetChecks); the events after an
// operation (newRecord, afterPost, afterCancel, afterDelete) are signals, so that the data module's
// rules and a window's handlers all listen without replacing each other. A listener connected with
// `listen` may throw SqlError: every listener still runs, and the operation throws the first error
// afterwards (the row stays saved). Plain connections must not throw.
class Dataset : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Dataset(const QString &name, QObject *parent = nullptr);
    ~Dataset() override;

    QString name() const { return objectName(); }
    void setDatabase(const QSqlDatabase &db);
    QSqlDatabase database() const { return m_db; }

    // The select statement. The table written by post and delete is the one after "from", unless
    // set with setTable.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    void setTable(const QString &table) { m_table = table; }
    QString table() const { return m_table; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // Detail of `master`: holds only the rows whose `detailField` equals the master's current
    // `masterField`, follows every move of the master and gives new rows that value.
    void setMaster(Dataset *master, const QString &detailField = QStringLiteral("personel_id"),
                   const QString &masterField = QStringLiteral("id"));
    Dataset *master() const { return m_master; }

    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Runs the statement again and returns to the row with the same id where it still exists.
    void refresh();
    // Fetches only the rows whose id is greater than the greatest held (for append-only lists
    // kept in id order); returns the number of rows added.
    int appendNewRows();
    // Adds the stored row with this id at the end, for a row written by other means that belongs
    // to the dataset; the current row and the state stay. False when no such row is stored.
    bool appendRecord(const QVariant &id);

    State state() const { return m_state; }
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void first() { setCurrentRow(0); }
    void last() { setCurrentRow(count() - 1); }
    void next() { setCurrentRow(m_current + 1); }
    void prior() { setCurrentRow(m_current - 1); }
    // Makes the first row whose field equals value current; false when there is none.
    bool locate(const QString &field, const QVariant &value);

    // The fields of the statement (names and types), also when there is no row.
    QSqlRecord fields() const { return m_fields; }
    int fieldIndex(const QString &field) const { return m_fields.indexOf(field); }
    // Value of a field of the current row (with the pending edits); invalid when there is none.
    QVariant value(const QString &field) const;
    QVariant value(int row, const QString &field) const;
    QSqlRecord record() const;
    // The stored values of a row (without the pending edits).
    QSqlRecord record(int row) const { return m_rows.value(row); }
    // The row being inserted, or a field of the row being edited that differs from its stored value.
    bool isModified(const QString &field) const;

    void edit();
    void append();
    // Sets a field of the row being edited or inserted (starts an edit in browse state).
    void setValue(const QString &field, const QVariant &value);
    void post();
    void cancel();
    void deleteCurrent();

    DatasetChecks beforePost;
    DatasetChecks beforeDelete;

    // Connects `fn` to one of the after-event signals (for example &Dataset::afterPost) for as
    // long as `context` lives; an SqlError it throws reaches the caller of the operation.
    QMetaObject::Connection listen(void (Dataset::*signal)(), const QObject *context,
                                   std::function<void(Dataset &)> fn);

    // Model
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A grid cell edit is stored at once (edit, set, post); errors come back through lastError.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QString lastError() const { return m_lastError; }

signals:
    // A new row was appended and stands in insert state (defaults may be set here).
    void newRecord();
    void afterPost();
    void afterCancel();
    void afterDelete();
    void currentRowChanged(int row);
    void stateChanged(Dataset::State state);
    void opened();

private:
    QString selectText() const;
    QVariantList selectValues() const;
    void load(const QVariant &keepId);
    QSqlRecord fetchById(const QVariant &id) const;
    void setState(State s);
    void masterMoved();
    // Saves the rows being edited in the detail datasets before this one moves on.
    void postDetails();
    // Index of the row with this id, -1 when none is held.
    int rowOfId(const QVariant &id) const;
    int idColumn() const { return m_fields.indexOf(QStringLiteral("id")); }
    void noteId(const QVariant &id);
    QVector<QSqlRecord> fetchNewRows();
    // Emits an after-event and throws the first error a listener met.
    void emitAfter(void (Dataset::*signal)());
    std::optional<SqlError> emitCollecting(void (Dataset::*signal)());

    QSqlDatabase m_db;
    QString m_sql;
    QString m_table;
    bool m_readOnly = false;
    QPointer<Dataset> m_master;
    QList<QPointer<Dataset>> m_details;
    QVariantList m_loadedFor; // the master value the rows were read for
    QString m_detailField, m_masterField;

    QSqlRecord m_fields;
    QVector<QSqlRecord> m_rows;
    int m_current = -1;
    State m_state = State::Inactive;
    qulonglong m_maxId = 0; // greatest id held, where appendNewRows goes on from
    QSqlRecord m_buffer;   // the row being edited or inserted
    int m_insertRow = -1;  // where an inserted row stands while it is being edited
    // The statement of appendNewRows, prepared once.
    std::unique_ptr<Statement> m_newRows;
    QString m_lastError;
    // Where the listeners of the after-event being emitted put their first error.
    std::optional<SqlError> *m_listenerError = nullptr;
};
