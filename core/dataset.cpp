/*
 * Holds the rows of one select statement as a table model, with a current row, an edit buffer and
 * an optional master whose current value filters the rows. load reads every row and remembers the
 * largest id; appendNewRows later fetches only the rows with a higher id through a prepared
 * Statement. edit, append and setValue fill m_buffer, and post writes it as an insert or update,
 * reads the row back by id and emits afterPost. DatasetChecks run before a save or deletion. A
 * listener's SqlError is collected during an emission and thrown once all listeners have run.
 */
#include "dataset.h"

#include "sql.h"
#include "statement.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>

namespace {

// Adds a condition to a select statement: before its final "order by", joined to an existing
// "where" with "and".
QString withCondition(const QString &sql, const QString &condition)
{
    // The split point is the last "order by" found. For example, "select * from t where a=1 order
    // by b" splits into that head and "order by b". Because the head has a where, it becomes
    // "select * from (select * from t where a=1) as d where cond order by b". Without a where, the
    // result is "select * from t where cond order by b".
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // With no "order by" the split is the end of the text, so the tail is empty and nothing
    // follows the condition.
    qsizetype split = sql.size();
    QRegularExpressionMatchIterator it = orderBy.globalMatch(sql);
    while (it.hasNext())
        split = it.next().capturedStart();
    QString head = sql.left(split).trimmed();
    const QString tail = sql.mid(split);
    if (where.match(head).hasMatch())
        head = QStringLiteral("select * from (") + head + QStringLiteral(") as d where ") + condition;
    else
        head += QStringLiteral(" where ") + condition;
    return tail.isEmpty() ? head : head + u' ' + tail;
}

// Takes the first word after "from", with or without backquotes: "select a from `kart` k" gives
// "kart". Statements with no match give an empty name.
QString tableOf(const QString &sql)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+`?(\\w+)`?"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString quoted(const QString &name)
{
    return u'`' + name + u'`';
}

} // namespace

// An entry added with an owner runs only while that owner still exists. One added without an owner
// is kept like a rule.
void DatasetChecks::add(QObject *owner, Fn fn)
{
    m_checks.append({owner, owner != nullptr, std::move(fn)});
}

// Rules have no owner, so neither remove nor the cleanup in run ever drops them. They run after
// the checks.
void DatasetChecks::addRule(Fn fn)
{
    m_rules.append({nullptr, false, std::move(fn)});
}

// Only entries registered with this owner are dropped; a null owner matches nothing, since unowned
// entries are never marked owned.
void DatasetChecks::remove(QObject *owner)
{
    m_checks.removeIf([owner](const Entry &e) { return e.owned && e.owner == owner; });
}

void DatasetChecks::run(Dataset &d)
{
    // Checks whose window has gone are dropped; a copy is run, as a check may add or remove others.
    m_checks.removeIf([](const Entry &e) { return e.owned && !e.owner; });
    // Checks run before rules. Changes made to the lists during this run take effect at the next
    // run.
    const QList<Entry> all = m_checks + m_rules;
    for (const Entry &e : all)
        if (!e.owned || e.owner)
            e.fn(d);
}

// The SqlError is not thrown through the signal. Only the first one is kept, and only while
// emitCollecting has a slot in place; an error raised outside such an emission is dropped.
QMetaObject::Connection Dataset::listen(void (Dataset::*signal)(), const QObject *context,
                                        std::function<void(Dataset &)> fn)
{
    return connect(this, signal, context, [this, fn = std::move(fn)] {
        try {
            fn(*this);
        } catch (const SqlError &e) {
            if (m_listenerError && !*m_listenerError)
                *m_listenerError = e;
        }
    });
}

// The previous slot is restored afterwards, so an emission started by a listener collects its own
// errors and does not take this one's.
std::optional<SqlError> Dataset::emitCollecting(void (Dataset::*signal)())
{
    std::optional<SqlError> error;
    std::optional<SqlError> *const outer = std::exchange(m_listenerError, &error);
    emit(this->*signal)();
    m_listenerError = outer;
    return error;
}

// Throws only after every listener has run; the dataset's state is already updated when the throw
// happens.
void Dataset::emitAfter(void (Dataset::*signal)())
{
    if (const std::optional<SqlError> error = emitCollecting(signal))
        throw *error;
}

Dataset::Dataset(const QString &name, QObject *parent) : QAbstractTableModel(parent)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

// The prepared new-rows statement belongs to the old connection, so it is dropped.
void Dataset::setDatabase(const QSqlDatabase &db)
{
    m_newRows.reset();
    m_db = db;
}

// An open dataset is closed first, so rows of the old statement never stay under the new text. The
// table used for saves is taken from the new text.
void Dataset::setSql(const QString &sql)
{
    if (isOpen())
        close();
    m_sql = sql;
    m_table = tableOf(sql);
    m_newRows.reset();
}

// Every connection from the old master to this dataset is cut, and this dataset leaves the old
// master's detail list (used by postDetails) before joining the new one.
void Dataset::setMaster(Dataset *master, const QString &detailField, const QString &masterField)
{
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
        m_master->m_details.removeAll(QPointer<Dataset>(this));
    }
    m_master = master;
    m_detailField = detailField;
    m_masterField = masterField;
    if (master) {
        master->m_details.append(this);
        // A re-read of the master (opened) re-reads the detail; a move re-reads it only when the
        // master's value changed, as a re-read announces the row it lands on too.
        connect(master, &Dataset::currentRowChanged, this, [this] {
            // m_loadedFor holds the master value the rows were read for, so a move that keeps the
            // same value costs no read.
            if (selectValues() != m_loadedFor) masterMoved();
        });
        connect(master, &Dataset::opened, this, &Dataset::masterMoved);
    }
}

// A detail is filtered as `detailField` = ?, with the value bound from selectValues.
QString Dataset::selectText() const
{
    if (m_master)
        return withCondition(m_sql, quoted(m_detailField) + QStringLiteral(" = ?"));
    return m_sql;
}

QVariantList Dataset::selectValues() const
{
    if (!m_master)
        return m_parameters;
    // While the master is being edited, this is the master's typed value (see value).
    QVariant v = m_master->value(m_masterField);
    if (!v.isValid())
        v = QVariant(QMetaType::fromType<int>()); // no master row: NULL matches nothing
    return {v};
}

// No id is kept, so the cursor lands on the first row, or on -1 when there are no rows.
void Dataset::open()
{
    if (!isOpen())
        load(QVariant());
}

void Dataset::close()
{
    // The prepared statement is dropped even on a closed dataset.
    m_newRows.reset();
    if (!isOpen())
        return;
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_insertRow = -1;
    endResetModel();
    setState(State::Inactive);
}

// A read-only dataset drops what was typed, as post would throw. Without a current row the id is
// invalid and the cursor goes to the first row.
void Dataset::refresh()
{
    // What was typed is saved first, as on every other move of the cursor.
    if (m_readOnly)
        cancel();
    post();
    load(value(QStringLiteral("id")));
}

void Dataset::load(const QVariant &keepId)
{
    // Details save their typed rows before the rows they depend on are read again.
    postDetails();
    const QVariantList values = selectValues();
    QSqlQuery q = execSql(m_db, selectText(), values);
    // The fields are described once: a record asked of the query for each row describes them
    // all anew, which costs more than reading ten thousand rows.
    const QSqlRecord fields = q.record();
    QVector<QSqlRecord> rows;
    // size() is -1 when the driver cannot tell; reserving 0 then simply grows as rows come.
    rows.reserve(std::max(q.size(), 0));
    while (q.next()) {
        QSqlRecord r = fields;
        for (int i = 0; i < r.count(); ++i)
            r.setValue(i, q.value(i));
        rows.append(r);
    }
    beginResetModel();
    m_fields = fields;
    m_rows = std::move(rows);
    m_loadedFor = values;
    m_insertRow = -1;
    // m_maxId starts from the rows just read, so appendNewRows asks only for later ids. A
    // non-numeric id counts as 0.
    int current = m_rows.isEmpty() ? -1 : 0;
    const int idCol = idColumn();
    m_maxId = 0;
    if (idCol >= 0)
        for (const QSqlRecord &r : std::as_const(m_rows))
            m_maxId = std::max(m_maxId, r.value(idCol).toULongLong());
    if (keepId.isValid() && idCol >= 0) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].value(idCol) == keepId) {
                current = i;
                break;
            }
    }
    m_current = current;
    endResetModel();
    setState(State::Browse);
    // opened comes first, so details re-read there. The currentRowChanged that follows then finds
    // their loaded value unchanged and skips a second read.
    emit opened();
    emit currentRowChanged(m_current);
}

// Returns how many rows were added. Without an id column it falls back to a full refresh and
// returns 0.
int Dataset::appendNewRows()
{
    if (!isOpen())
        return 0;
    const int idCol = idColumn();
    if (idCol < 0) {
        refresh();
        return 0;
    }
    const QVector<QSqlRecord> rows = fetchNewRows();
    if (rows.isEmpty())
        return 0;
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    for (const QSqlRecord &r : rows)
        m_maxId = std::max(m_maxId, r.value(idCol).toULongLong());
    m_rows += rows;
    endInsertRows();
    // Rows are trimmed only while browsing, as editing keeps a buffer for the current row. With a
    // limit of 100 and 98 rows, 5 new rows give 103: the first 3 are removed and a current row of
    // 50 becomes 47.
    const int excess = m_rowLimit > 0 && m_state == State::Browse ? int(m_rows.size()) - m_rowLimit : 0;
    if (excess > 0) {
        beginRemoveRows(QModelIndex(), 0, excess - 1);
        m_rows.remove(0, excess);
        endRemoveRows();
        if (m_current >= 0) {
            m_current = std::max(m_current - excess, 0);
            emit currentRowChanged(m_current);
        }
    }
    // An empty list that just got rows moves the cursor to the first one.
    if (m_current < 0)
        setCurrentRow(0);
    return int(rows.size());
}

QVector<QSqlRecord> Dataset::fetchNewRows()
{
    // A list kept current after every card asks for its new rows often: the statement is
    // prepared once and its values come back in the fields' own types.
    if (!m_newRows || !m_newRows->isAttached()) {
        m_newRows.reset();
        QString sql = withCondition(m_sql, QStringLiteral("`id` > ?"));
        if (m_master)
            sql = withCondition(sql, quoted(m_detailField) + QStringLiteral(" = ?"));
        m_newRows = std::make_unique<Statement>(m_db, sql);
    }
    // The columns are checked against the last full read. On a mismatch the statement is dropped,
    // so the next call prepares it anew.
    if (m_newRows->columnCount() != m_fields.count()) {
        m_newRows.reset();
        throw SqlError(QStringLiteral("%1: the columns of the statement changed").arg(name()), m_sql);
    }
    QVariantList values{m_maxId};
    if (m_master)
        values += selectValues();
    m_newRows->exec(values);
    QVector<QSqlRecord> rows;
    while (m_newRows->next()) {
        QSqlRecord r = m_fields;
        for (int i = 0; i < r.count(); ++i) {
            const QMetaType type = r.field(i).metaType();
            // A NULL keeps the field's type, as a null value of that type.
            if (m_newRows->isNull(i)) {
                r.setValue(i, QVariant(type));
                continue;
            }
            // The values take the types the driver gives a full read of the same columns.
            QVariant v;
            // Each value arrives as text and is converted by the field's type from the last full
            // read. A type not listed stays text, and text that does not parse as a number becomes
            // 0.
            switch (type.id()) {
            case QMetaType::LongLong:
                v = m_newRows->text(i).toLongLong();
                break;
            case QMetaType::ULongLong:
                v = m_newRows->text(i).toULongLong();
                break;
            case QMetaType::Char:
            case QMetaType::Short:
            case QMetaType::Int:
                v = m_newRows->text(i).toInt();
                break;
            case QMetaType::UChar:
            case QMetaType::UShort:
            case QMetaType::UInt:
                v = m_newRows->text(i).toUInt();
                break;
            case QMetaType::Double:
                v = m_newRows->text(i).toDouble();
                break;
            case QMetaType::QDate:
                // The zero date reads as no date.
                v = QDate::fromString(m_newRows->text(i), Qt::ISODate);
                break;
            case QMetaType::QTime:
                v = QTime::fromString(m_newRows->text(i), Qt::ISODate);
                break;
            case QMetaType::QDateTime:
                v = QDateTime::fromString(m_newRows->text(i), Qt::ISODate);
                break;
            case QMetaType::QByteArray:
                v = m_newRows->bytes(i);
                break;
            default:
                v = m_newRows->text(i);
                break;
            }
            r.setValue(i, v);
        }
        rows.append(r);
    }
    return rows;
}

// False when the dataset is closed or no row has that id, since fetchById then leaves the id null.
// noteId keeps appendNewRows from fetching the same row again.
bool Dataset::appendRecord(const QVariant &id)
{
    if (!isOpen())
        return false;
    const QSqlRecord r = fetchById(id);
    if (r.value(QStringLiteral("id")).isNull())
        return false;
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(r);
    endInsertRows();
    noteId(id);
    if (m_current < 0)
        setCurrentRow(0);
    return true;
}

void Dataset::noteId(const QVariant &id)
{
    m_maxId = std::max(m_maxId, id.toULongLong());
}

// For example, 42 (or the text "42", which also converts) gives "select * from `t` where `id` =
// 42". The columns are matched to the dataset's fields by name; a missing column gives an invalid
// value, and no row leaves the field list as it is.
QSqlRecord Dataset::fetchById(const QVariant &id) const
{
    // An integer id goes into the text (one round trip); anything else is bound.
    bool numeric = false;
    const qulonglong n = id.toULongLong(&numeric);
    const QString head = QStringLiteral("select * from ") + quoted(m_table) + QStringLiteral(" where `id` = ");
    QSqlQuery q = numeric ? execSql(m_db, head + QString::number(n)) : execSql(m_db, head + u'?', {id});
    QSqlRecord result = m_fields;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < result.count(); ++i) {
            const int j = r.indexOf(result.fieldName(i));
            result.setValue(i, j >= 0 ? r.value(j) : QVariant());
        }
    }
    return result;
}

// Listeners hear only real changes of state.
void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// Details that have been destroyed are skipped.
void Dataset::postDetails()
{
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->post();
}

// A linear search, giving -1 when there is no id column or the id is null.
int Dataset::rowOfId(const QVariant &id) const
{
    const int idCol = idColumn();
    if (idCol < 0 || id.isNull())
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(idCol) == id)
            return i;
    return -1;
}

// Typed values in the detail are dropped, not saved; a master that changes its row has already
// saved them through setCurrentRow.
void Dataset::masterMoved()
{
    if (!isOpen())
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    // A master re-read on the same row (after every save of a holder) keeps the detail's row.
    load(selectValues() == m_loadedFor ? value(QStringLiteral("id")) : QVariant());
}

// An out-of-range row is clamped: 10 with 4 rows becomes 3.
void Dataset::setCurrentRow(int row)
{
    if (m_rows.isEmpty())
        return;
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    if (row == m_current)
        return;
    // Saving what is being typed here or in a detail runs rules that may re-read and re-sort the
    // rows: the target is found again by its id.
    const QVariant target = m_rows[row].value(QStringLiteral("id"));
    post();
    postDetails();
    const int again = rowOfId(target);
    if (again >= 0)
        row = again;
    // The rules run by the saves may have emptied the rows.
    if (m_rows.isEmpty())
        return;
    row = std::min(row, int(m_rows.size()) - 1);
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

// A field that is not there returns false without saving. The first row whose value is equal or
// has the same text wins, so a stored 5 matches "5"; a null stored value matches only by equality.
bool Dataset::locate(const QString &field, const QVariant &value)
{
    const int col = m_fields.indexOf(field);
    if (col < 0)
        return false;
    // The row being typed is saved first, so that it can be found and the rows searched are the
    // ones the save leaves.
    post();
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant v = m_rows[i].value(col);
        if (v == value || (!v.isNull() && v.toString() == value.toString())) {
            setCurrentRow(i);
            return true;
        }
    }
    return false;
}

// While editing, the current row reads the buffer, so rules and views see the typed values before
// they are saved.
QVariant Dataset::value(const QString &field) const
{
    if (m_current < 0)
        return QVariant();
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(field);
    return m_rows[m_current].value(field);
}

// Other rows read their stored values. A row out of range gives an empty record and an invalid
// value.
QVariant Dataset::value(int row, const QString &field) const
{
    if (row == m_current)
        return value(field);
    return m_rows.value(row).value(field);
}

QSqlRecord Dataset::record() const
{
    if (m_current < 0)
        return m_fields;
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer;
    return m_rows[m_current];
}

// In insert state every field counts as changed. In edit state both value and nullness are
// compared with the stored row.
bool Dataset::isModified(const QString &field) const
{
    if (m_state == State::Insert) return true;
    if (m_state != State::Edit || m_current < 0) return false;
    const QSqlRecord &stored = m_rows[m_current];
    return m_buffer.value(field) != stored.value(field) || m_buffer.isNull(field) != stored.isNull(field);
}

// The buffer starts as a copy of the stored row. A closed dataset, or one with no row, throws.
void Dataset::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state != State::Browse || m_current < 0)
        throw SqlError(QStringLiteral("%1: düzenlenecek kayıt yok").arg(name()), m_sql);
    m_buffer = m_rows[m_current];
    setState(State::Edit);
}

// Pending typing is saved first. The new all-null row is added at the end, and in a detail it
// takes the master's value in the link field.
void Dataset::append()
{
    if (m_state == State::Inactive)
        throw SqlError(QStringLiteral("%1: veri kümesi kapalı").arg(name()), m_sql);
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    postDetails();
    QSqlRecord r = m_fields;
    for (int i = 0; i < r.count(); ++i)
        r.setNull(i);
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(r);
    endInsertRows();
    m_insertRow = at;
    m_current = at;
    m_buffer = r;
    setState(State::Insert);
    if (m_master)
        m_buffer.setValue(m_detailField, m_master->value(m_masterField));
    // Defaults set by the listeners are there when the cursor's listeners read the row.
    const std::optional<SqlError> error = emitCollecting(&Dataset::newRecord);
    emit currentRowChanged(m_current);
    if (error)
        throw *error;
}

// Typing on a browsed row starts editing by itself. The dataChanged lets views repaint the cell
// from the buffer.
void Dataset::setValue(const QString &field, const QVariant &v)
{
    if (m_state == State::Browse)
        edit();
    if (m_state != State::Edit && m_state != State::Insert)
        throw SqlError(QStringLiteral("%1: kayıt düzenlenmiyor").arg(name()), m_sql);
    const int i = m_buffer.indexOf(field);
    if (i < 0)
        throw SqlError(QStringLiteral("%1: alan bulunamadı: %2").arg(name(), field), m_sql);
    m_buffer.setValue(i, v);
    const QModelIndex idx = index(m_current, i);
    emit dataChanged(idx, idx);
}

// A beforePost check that throws leaves the dataset in Edit or Insert, with the buffer kept.
void Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (m_readOnly)
        throw SqlError(QStringLiteral("%1: salt okunur").arg(name()), m_sql);
    beforePost.run(*this);
    QVariant id = m_buffer.value(QStringLiteral("id"));
    // Null fields are left out, so the server's defaults apply. With none set, the statement is
    // "insert into `t` () values ()", and the id comes from the server unless the buffer gave one.
    if (m_state == State::Insert) {
        QStringList names, marks;
        QVariantList values;
        for (int i = 0; i < m_buffer.count(); ++i) {
            if (m_buffer.isNull(i))
                continue;
            names << quoted(m_buffer.fieldName(i));
            marks << QStringLiteral("?");
            values << m_buffer.value(i);
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("insert into %1 () values ()").arg(quoted(m_table))
                                : QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(quoted(m_table), names.join(u','), marks.join(u','));
        QSqlQuery q = execSql(m_db, sql, values);
        if (id.isNull())
            id = q.lastInsertId();
        noteId(id);
    } else {
        // Only changed fields are written. A changed name gives "update `t` set `name` = ? where
        // `id` = ?", bound with the stored id; with no change, no statement runs, but the row is
        // still read back.
        const QSqlRecord &old = m_rows[m_current];
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < m_buffer.count(); ++i) {
            if (m_buffer.value(i) == old.value(i) && m_buffer.isNull(i) == old.isNull(i))
                continue;
            sets << quoted(m_buffer.fieldName(i)) + QStringLiteral(" = ?");
            values << m_buffer.value(i);
        }
        if (!sets.isEmpty()) {
            values << old.value(QStringLiteral("id"));
            execSql(m_db,
                    QStringLiteral("update %1 set %2 where `id` = ?").arg(quoted(m_table), sets.join(u',')),
                    values);
        }
    }
    // Reading the row back brings in the values the server set. The state is Browse before
    // afterPost, so the row stays saved even when a listener's error is thrown.
    m_rows[m_current] = fetchById(id);
    m_insertRow = -1;
    setState(State::Browse);
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
    emitAfter(&Dataset::afterPost);
}

// Cancelling an edit needs no copying: outside Edit, value() reads the stored row again.
// afterCancel is emitted in both cases, and nothing happens while browsing.
void Dataset::cancel()
{
    if (m_state == State::Insert) {
        // Out of insert state before the row goes: a grid that moves its current row while the
        // row is taken out would otherwise have the unsaved row posted.
        const int row = m_insertRow;
        m_insertRow = -1;
        setState(State::Browse);
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.remove(row);
        endRemoveRows();
        // Cancelling a new last row puts the cursor on the row before it.
        m_current = m_rows.isEmpty() ? -1 : std::min(m_current, int(m_rows.size()) - 1);
        emit currentRowChanged(m_current);
    } else if (m_state == State::Edit) {
        setState(State::Browse);
        emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
    } else {
        return;
    }
    emitAfter(&Dataset::afterCancel);
}

// An unsaved new row is only cancelled, with no afterDelete. A row being edited is cancelled
// (emitting afterCancel) and then deleted. A beforeDelete check that throws leaves the row in
// place.
void Dataset::deleteCurrent()
{
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0)
        return;
    if (m_readOnly)
        throw SqlError(QStringLiteral("%1: salt okunur").arg(name()), m_sql);
    const QVariant id = m_rows[m_current].value(QStringLiteral("id"));
    beforeDelete.run(*this);
    execSql(m_db, QStringLiteral("delete from %1 where `id` = ?").arg(quoted(m_table)), {id});
    // A rule run before the deletion may have re-read the rows (the grant list is re-read when
    // the holder's credit is saved): the row is found again by its id.
    int row = rowOfId(id);
    // Without an id column the current row is removed. With one but no match, because a rule
    // re-read the rows without it, nothing is removed and the cursor is clamped.
    if (row < 0 && idColumn() < 0)
        row = m_current;
    if (row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.remove(row);
        endRemoveRows();
    } else {
        row = m_current;
    }
    m_current = m_rows.isEmpty() ? -1 : std::clamp(row, 0, int(m_rows.size()) - 1);
    emit currentRowChanged(m_current);
    emitAfter(&Dataset::afterDelete);
}

int Dataset::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int Dataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fields.count();
}

// The current row is read through value, so a view shows the typed buffer while the row is edited.
QVariant Dataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QString field = m_fields.fieldName(index.column());
    return value(index.row(), field);
}

QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_fields.fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags Dataset::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_readOnly && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

// Each cell edit is saved at once. Any SqlError cancels the edit or new row, keeps the message in
// m_lastError and tells the view the edit failed.
bool Dataset::setData(const QModelIndex &index, const QVariant &v, int role)
{
    if (!index.isValid() || role != Qt::EditRole || m_readOnly)
        return false;
    try {
        setCurrentRow(index.row());
        setValue(m_fields.fieldName(index.column()), v);
        post();
        m_lastError.clear();
        return true;
    } catch (const SqlError &e) {
        m_lastError = e.message();
        cancel();
        return false;
    }
}
