/*
 * Backs the change-trail window. FormShow refreshes the user and table lists and, on the first
 * showing only, sets a 30-day range and lists. Listele rebuilds the query of liste from suzgec.
 * ExceleAktar writes the listed rows to an .xls file, with the operation and JSON change columns
 * turned into text. The window fills suzgec, reads liste, and is told of updates through
 * listelendi and listelerDegisti.
 */
#include "degisiklikkayitlari.h"

#include "clock.h"
#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "tablewriter.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

const QString baslik = QStringLiteral("Değişiklik Kayıtları");

// Null or absent gives "(boş)", and booleans give 1 or 0. Numbers use up to 15 significant digits
// without trailing zeros, so 6.25 prints as 6.25 and 1e20 as 1e+20.
QString metin(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined()) return QStringLiteral("(boş)");
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString::number(v.toDouble(), 'g', 15);
}

} // namespace

DegisiklikKayitlari::DegisiklikKayitlari(Tdatalar &datalar, Dialogs &dialogs, Clock &clock, QObject *parent)
    : QObject(parent), m_datalar(datalar), m_dialogs(dialogs), m_clock(clock)
{
    liste.setParent(this);
    // The list is only shown and exported, never edited through the dataset.
    liste.setReadOnly(true);
}

void DegisiklikKayitlari::FormShow()
{
    m_kullanicilar = store::degisiklikler::kullanicilar(m_datalar.baglanti);
    m_tablolar = store::degisiklikler::tablolar(m_datalar.baglanti);
    emit listelerDegisti();
    // Later showings keep the user's filter and the current rows; only the combo lists are
    // refreshed.
    if (m_gosterildi) return;
    m_gosterildi = true;
    suzgec.bitis = m_clock.now().date();
    suzgec.baslangic = suzgec.bitis.addDays(-30);
    Listele();
}

bool DegisiklikKayitlari::Listele()
{
    // The check runs only when both dates are valid. An invalid date on either side passes through
    // to the query unchecked.
    if (suzgec.baslangic.isValid() && suzgec.bitis.isValid() && suzgec.baslangic > suzgec.bitis) {
        m_dialogs.message(m_pencere, baslik, QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz."),
                          Dialogs::Icon::Warning);
        return false;
    }
    // Closed before its SQL and parameters change, and reopened with the new ones.
    liste.close();
    liste.setDatabase(m_datalar.baglanti);
    liste.setSql(store::degisiklikler::secimMetni(suzgec));
    liste.setParameters(store::degisiklikler::secimDegerleri(suzgec));
    liste.open();
    // The window answers by showing the range, the row count and the export button state.
    emit listelendi();
    return true;
}

bool DegisiklikKayitlari::ExceleAktar()
{
    // With no rows, no file dialog opens.
    if (liste.isEmpty()) return false;
    const QString ad = m_dialogs.saveFileName(m_pencere, QStringLiteral("Excel'e Aktar"),
                                              QDir(programFolder()).filePath(QStringLiteral("Documents/")),
                                              QStringLiteral("Excel Dosyası (*.xls)"));
    // A cancelled file dialog gives an empty name.
    if (ad.isEmpty()) return false;
    // The order of these columns must match the order of the values appended for each row below.
    const QList<ExportColumn> sutunlar{{QStringLiteral("Zaman"), ColumnType::DateTime},
                                       {QStringLiteral("Kullanıcı"), ColumnType::Text},
                                       {QStringLiteral("Program"), ColumnType::Text},
                                       {QStringLiteral("Tablo"), ColumnType::Text},
                                       {QStringLiteral("Kayıt"), ColumnType::Integer},
                                       {QStringLiteral("Kart No"), ColumnType::Text},
                                       {QStringLiteral("İşlem"), ColumnType::Text},
                                       {QStringLiteral("Değişiklikler"), ColumnType::Text}};
    QList<QVariantList> satirlar;
    satirlar.reserve(liste.count());
    for (int i = 0; i < liste.count(); ++i) {
        const QSqlRecord r = liste.record(i);
        // Only islem and degerler are turned into text, as the grid shows them; the other fields
        // go out as stored.
        satirlar.append({r.value("zaman"), r.value("kullanici"), r.value("program"), r.value("tablo"),
                         r.value("kayit_id"), r.value("kartno"), islemAdi(r.value("islem").toString()),
                         degisiklikMetni(r.value("degerler").toString())});
    }
    const QString yol = withExtension(ad, formatExtension(ExportFormat::Xls));
    try {
        // Writer failures arrive as ExportError and become a critical message, with false
        // returned.
        ListRowSource kaynak(sutunlar, satirlar);
        auto yazici = createWriter(ExportFormat::Xls, yol);
        writeAll(kaynak, *yazici);
    } catch (const ExportError &e) {
        m_dialogs.message(m_pencere, baslik, e.message(), Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

// Invalid JSON or a non-object gives an empty object and so an empty string. QJsonObject iterates
// keys in sorted order, so {"yas":5,"ad":{"old":"A","new":"B"}} gives "ad: A → B; yas: 5".
QString DegisiklikKayitlari::degisiklikMetni(const QString &json)
{
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    QStringList parcalar;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isObject()) {
            parcalar << it.key() + QStringLiteral(": ") + metin(it.value());
            continue;
        }
        const QJsonObject c = it.value().toObject();
        // The changed flag is checked first, so such a field prints no values even when old and
        // new are present.
        if (c.value(QStringLiteral("changed")).toBool())
            parcalar << it.key() + QStringLiteral(": değişti");
        else if (c.contains(QStringLiteral("old")) && c.contains(QStringLiteral("new")))
            parcalar << QStringLiteral("%1: %2 → %3").arg(it.key(), metin(c.value("old")), metin(c.value("new")));
        else if (c.contains(QStringLiteral("new")))
            parcalar << QStringLiteral("%1: %2").arg(it.key(), metin(c.value("new")));
        else if (c.contains(QStringLiteral("old")))
            parcalar << QStringLiteral("%1: %2").arg(it.key(), metin(c.value("old")));
        else
            parcalar << it.key() + QStringLiteral(": ") + QString::fromUtf8(QJsonDocument(c).toJson(QJsonDocument::Compact));
    }
    return parcalar.join(QStringLiteral("; "));
}

QString DegisiklikKayitlari::islemAdi(const QString &islem)
{
    if (islem == QLatin1String("insert")) return QStringLiteral("Ekleme");
    if (islem == QLatin1String("update")) return QStringLiteral("Değiştirme");
    if (islem == QLatin1String("delete")) return QStringLiteral("Silme");
    if (islem == QLatin1String("bulk")) return QStringLiteral("Toplu İşlem");
    // Unknown operation names are returned unchanged.
    return islem;
}
