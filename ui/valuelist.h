#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

class Dataset;
class QComboBox;

// Codes shown as texts, in a grid column or an editor; a code not in the list shows empty.
class ValueList
{
public:
    ValueList() = default;
    ValueList(std::initializer_list<std::pair<int, QString>> items) : m_items(items) {}
    // The rows of a dataset as they stand: `keyField` as the code, `textField` as its text.
    static ValueList of(const Dataset &table, const QString &keyField, const QString &textField);

    QString text(const QVariant &code) const;
    const QList<std::pair<int, QString>> &items() const { return m_items; }
    // Fills a combo box with the texts, each carrying its code as item data.
    void fill(QComboBox *box) const;

private:
    QList<std::pair<int, QString>> m_items;
};

// The verdict of a pass (`gecisdurum`).
const ValueList &gecisdurumListesi();
// The reason of a verdict (`durummesaj`, `mesaj`).
const ValueList &durummesajListesi();
