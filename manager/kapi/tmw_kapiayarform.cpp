/*
 * Builds the MW readers' settings window on the shared device-window base, with an "Aktif" check
 * column and "Güncelle" wired to MwKapiAyar. Every list reload the logic announces repaints the
 * grid, so the new states show at once.
 */
#include "tmw_kapiayarform.h"

#include "datalar.h"
#include "datasetgrid.h"
#include "mwkapiayar.h"

#include <QPushButton>

Tmw_kapiayarform::Tmw_kapiayarform(MwKapiAyar &mantik, Tdatalar &datalar, Dialogs &dialogs, QWidget *parent)
    : CihazPenceresi(
          mantik, datalar.cihaztable, dialogs,
          {{QStringLiteral("aktif"), QStringLiteral("Aktif"), DatasetColumns::Editor::Check},
           {QStringLiteral("cihazno"), QStringLiteral("Cihaz No"), DatasetColumns::Editor::Integer},
           {QStringLiteral("cihazadi"), QStringLiteral("Cihaz Adı"), DatasetColumns::Editor::Text}},
          {12, 25, 63}, QStringLiteral("guncelbuton"), QStringLiteral("Güncelle"), parent)
{
    setObjectName(QStringLiteral("mw_kapiayarform"));
    setWindowTitle(QStringLiteral("Kapı / Cihaz Ayarları"));
    guncelbuton = eylemDugmesi;
    connect(guncelbuton, &QPushButton::clicked, &mantik, &MwKapiAyar::guncelbutonClick);
    // qOverload picks the no-argument update among QWidget's overloads.
    connect(&mantik, &MwKapiAyar::listeYenilendi, gridcihaz->viewport(), qOverload<>(&QWidget::update));
}
