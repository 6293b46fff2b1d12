/*
 * Builds the dialog that lists the rows of SilinenPersonelTable and routes every restore request
 * to the SilinenPersoneller object it owns. The grid's double click, its context-menu action and
 * the "Personeli Geri Al" button all call gerial on that object. The navigator's button presses
 * and both widgets' errors go to the same object. The grid and the navigator are bound to one
 * dataset, datalar.SilinenPersonelTable.
 */
#include "tsilinenpersonelform.h"

#include "datalar.h"
#include "datasetcolumns.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "silinenpersonel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

TSilinenPersonelForm::TSilinenPersonelForm(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SilinenPersonelForm"));
    setWindowTitle(QStringLiteral("Silinen Personeller"));
    resize(760, 440);
    // Parented to the dialog, so Qt deletes it with the form; the lambdas below capture this
    // pointer rather than the dialog.
    m_silinen = new SilinenPersoneller(datalar, dialogs, this);
    SilinenPersoneller *s = m_silinen;
    // One error handler, shared by the grid and the navigator, that reports through the restore
    // object.
    const auto hata = [s](const SqlError &e) { s->hataGoster(e); };

    // The codes are shown as the numbers they are.
    auto *sutunlar = new DatasetColumns(this);
    sutunlar->setDataset(&datalar.SilinenPersonelTable);
    // Caption (UTF-8, for the Turkish letters) and field name of each column, in grid order.
    const std::pair<const char *, const char *> alanlar[] = {{"Kart No", "kartno"},
                                                             {"Adı", "adi"},
                                                             {"Soyadı", "soyadi"},
                                                             {"Şirket", "sirket_kod"},
                                                             {"Departman", "departman_kod"},
                                                             {"Bölüm", "bolum_kod"},
                                                             {"Ünvanı", "unvani"}};
    for (const auto &[baslik, alan] : alanlar)
        sutunlar->addColumn({QString::fromUtf8(baslik), QString::fromLatin1(alan), {}, {}, {}});
    tvPersonel = new DatasetGrid(this);
    tvPersonel->setColumns(sutunlar);
    // Seven weights, one for each column above; a change to the column list needs a matching
    // change here.
    tvPersonel->setColumnWeights({14, 16, 16, 10, 12, 10, 22});
    tvPersonel->verticalHeader()->setVisible(true);
    tvPersonel->onError = hata;
    PersonelinKaydnGeriAl1 = new QAction(QStringLiteral("Personelin Kaydını Geri Al"), tvPersonel);
    tvPersonel->addAction(PersonelinKaydnGeriAl1);
    // With ActionsContextMenu the right-click menu holds only the actions added to the grid, here
    // the single restore action.
    tvPersonel->setContextMenuPolicy(Qt::ActionsContextMenu);

    gerialbuton = new QPushButton(QStringLiteral("Personeli Geri Al"), this);
    gecis_nav = new DatasetNavigator(dialogs, this);
    gecis_nav->setDataset(&datalar.SilinenPersonelTable);
    // Only delete, edit, post, cancel and refresh are offered, so nothing adds a row from this
    // navigator.
    gecis_nav->setVisibleButtons(DatasetNavigator::Delete | DatasetNavigator::Edit | DatasetNavigator::Post |
                                 DatasetNavigator::Cancel | DatasetNavigator::Refresh);
    // Each button press is handed to navigatorDugmesi, and its return value goes back to the
    // navigator.
    gecis_nav->onButtonClick = [s](DatasetNavigator::Button b) { return s->navigatorDugmesi(b); };
    gecis_nav->onError = hata;

    // The three connections use s as context, so Qt drops them when the restore object is
    // destroyed.
    connect(tvPersonel, &QAbstractItemView::doubleClicked, s, [s] { s->gerial(); });
    connect(gerialbuton, &QPushButton::clicked, s, [s] { s->gerial(); });
    connect(PersonelinKaydnGeriAl1, &QAction::triggered, s, [s] { s->gerial(); });

    auto *alt = new QHBoxLayout;
    alt->addWidget(gecis_nav);
    alt->addStretch();
    alt->addWidget(gerialbuton);
    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(tvPersonel, 1);
    duzen->addLayout(alt);
}
