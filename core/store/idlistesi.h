#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

} // namespace store
