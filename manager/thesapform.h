#pragma once

#include <QDialog>

class QProgressBar;

// A small progress window; the tasks that use it set its caption and bar while they work.
class Thesapform : public QDialog
{
    Q_OBJECT
public:
    explicit Thesapform(QWidget *parent = nullptr);
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
