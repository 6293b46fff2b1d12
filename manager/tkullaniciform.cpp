/*
 * Builds the user-maintenance dialog over the data module's usertable. It has a grid of name and
 * authority, editors bound to the current row through a FieldBinder, and a navigator limited to
 * insert, delete, edit, post, cancel and refresh. The password editor is not bound: its text is
 * held in m_yeniParola and written into the row by yeniSifreYaz from a beforePost handler. It is
 * then forgotten after a post, a cancel, a row change or a model reset. Database errors from the
 * grid, the binder and the edit started by typing all go to Dialogs::sqlError.
 */
#include "tkullaniciform.h"

#include "datalar.h"
#include "datasetcolumns.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "fieldbinder.h"
#include "kullanicilar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

// The list is built once on first call and shared by the grid column and the combo box, so both
// show the same text for 1 and 0.
const ValueList &programyetkisiListesi()
{
    static const ValueList list{
        {1, QStringLiteral("Bu kullanıcıyla açılan program cihazları kontrol eder.")},
        {0, QStringLiteral("Bu kullanıcı sadece programı kontrol eder.")},
    };
    return list;
}

Tkullaniciform::Tkullaniciform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_datalar(&datalar)
{
    setObjectName(QStringLiteral("kullaniciform"));
    setWindowTitle(QStringLiteral("Kullanıcılar"));
    resize(409, 425);
    Dataset &users = datalar.usertable;

    auto *sutunlar = new DatasetColumns(this);
    sutunlar->setDataset(&users);
    sutunlar->addColumn({QStringLiteral("Kullanıcı Adı"), QStringLiteral("kullanici"), {}, {}, {}});
    sutunlar->addColumn({QStringLiteral("Program Yetkisi"),
                         QStringLiteral("programyetkisi"),
                         DatasetColumns::valueList(programyetkisiListesi()),
                         {},
                         {}});
    grid = new DatasetGrid(this);
    grid->setColumns(sutunlar);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 120);
    // dialogs is captured by reference, so the Dialogs object must outlive this form and every
    // copy of this handler.
    grid->onError = [this, &dialogs](const SqlError &e) { dialogs.sqlError(this, e); };

    kullaniciedit = new QLineEdit(this);
    parolaedit = new QLineEdit(this);
    parolaedit->setEchoMode(QLineEdit::Password);
    parolaedit->setPlaceholderText(QStringLiteral("değiştirmek için yeni parola"));
    yetkicombo = new QComboBox(this);
    m_binder = new FieldBinder(this);
    m_binder->setDataset(&users);
    m_binder->bind(kullaniciedit, QStringLiteral("kullanici"));
    m_binder->bind(yetkicombo, QStringLiteral("programyetkisi"), programyetkisiListesi());
    // The binder gets a copy of the same handler, so its errors are reported exactly like the
    // grid's.
    m_binder->onError = grid->onError;

    navigator = new DatasetNavigator(dialogs, this);
    navigator->setDataset(&users);
    navigator->setVisibleButtons(DatasetNavigator::Insert | DatasetNavigator::Delete |
                                 DatasetNavigator::Edit | DatasetNavigator::Post | DatasetNavigator::Cancel |
                                 DatasetNavigator::Refresh);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("   Kullanıcı Adı"), kullaniciedit);
    form->addRow(QStringLiteral("   Parola"), parolaedit);
    form->addRow(QStringLiteral("   Yetki"), yetkicombo);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(form);
    layout->addWidget(navigator);

    // A typed password starts editing the row; it is hashed into the row whenever the row is
    // saved, by the navigator or by moving to another row.
    connect(parolaedit, &QLineEdit::textEdited, this, [this, &dialogs](const QString &metin) {
        m_yeniParola = metin;
        Dataset &u = m_datalar->usertable;
        // Only a current row in browse state is put into edit. When the row is already being
        // edited or inserted, or there is no current row (-1), the text is just kept for the next
        // post.
        if (u.state() == Dataset::State::Browse && u.currentRow() >= 0) {
            try {
                u.edit();
            } catch (const SqlError &e) {
                dialogs.sqlError(this, e);
            }
        }
    });
    // The held text and the field are cleared together, so a password typed for one row is never
    // posted into another.
    auto unut = [this] {
        m_yeniParola.clear();
        parolaedit->clear();
    };
    // beforePost runs before the row is written, so the hash goes out with the same post. An empty
    // m_yeniParola leaves the stored password untouched.
    users.beforePost.add(this, [this](Dataset &u) {
        if (!m_yeniParola.isEmpty()) yeniSifreYaz(u, m_yeniParola);
    });
    connect(&users, &Dataset::afterPost, this, unut);
    connect(&users, &Dataset::afterCancel, this, unut);
    connect(&users, &Dataset::currentRowChanged, this, unut);
    connect(&users, &QAbstractItemModel::modelReset, this, unut);
}
