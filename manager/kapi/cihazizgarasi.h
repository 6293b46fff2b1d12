#pragma once

#include <QIdentityProxyModel>
#include <QList>
#include <QTableView>

class Dataset;
class DatasetCellEditor;

// The device grid of the reader windows: the chosen fields of `cihaztable` under their captions,
// in their order (the others hidden), a check box for 1/0 fields, every other cell editing the
// stored value at once.
class CihazIzgarasi : public QTableView
{
    Q_OBJECT
public:
    struct Sutun {
        QString field;
        QString caption;
        bool checkBox = false;
    };

    CihazIzgarasi(Dataset &dataset, const QList<Sutun> &sutunlar, QWidget *parent = nullptr);

    DatasetCellEditor *editor() const { return m_editor; }
    // The view column of a field; -1 when the field is not shown.
    int column(const QString &field) const;

private:
    class Model;
    void arrange();

    Dataset &m_dataset;
    QList<Sutun> m_sutunlar;
    Model *m_model = nullptr;
    DatasetCellEditor *m_editor = nullptr;
};
