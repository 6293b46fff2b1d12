#pragma once

#include "sql.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <algorithm>

// Statements over many rows at once, for the work of the offline transfer.
namespace store
{

// A list of ids as SQL text "(1,2,3)": ids are integers the program made, so they may stand in
// the text; callers never pass an empty list.
inline QString idListesi(const QList<qint64> &ids)
{
    QStringList items;
    items.reserve(ids.size());
    for (qint64 id : ids)
        items << QString::number(id);
    return u'(' + items.join(u',') + u')';
}

// Calls `fn` with consecutive slices of at most `size` items, so that no statement grows without
// bound.
template <typename List, typename Fn> void dilimle(const List &list, qsizetype size, Fn fn)
{
    for (qsizetype i = 0; i < list.size(); i += size)
        fn(list.mid(i, size));
}

// Inserts `count` rows, `size` in one statement: `head` ("insert into t (a, b) values "), then
// `row` ("(?,?)") for each row, whose values `bind`(query, row index) adds. The statement of a
// full slice is prepared once. Throws SqlError.
template <typename Bind>
void topluEkle(const QSqlDatabase &db, const QString &head, const QString &row, qsizetype count,
               qsizetype size, Bind bind)
{
    QSqlQuery full(db);
    QString fullText;
    for (qsizetype i = 0; i < count; i += size) {
        const qsizetype n = std::min(size, count - i);
        QSqlQuery last(db);
        QSqlQuery &q = n == size ? full : last;
        QString text;
        if (n != size || fullText.isEmpty()) {
            QStringList rows(n, row);
            text = head + rows.join(u',');
            if (!q.prepare(text))
                throw SqlError(q.lastError().text(), text, q.lastError().nativeErrorCode().toInt());
            if (n == size) fullText = text;
        }
        for (qsizetype k = 0; k < n; ++k)
            bind(q, i + k);
        if (!q.exec())
            throw SqlError(q.lastError().text(), n == size ? fullText : text,
                           q.lastError().nativeErrorCode().toInt());
    }
}

} // namespace store
