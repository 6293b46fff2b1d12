#pragma once

#include <QString>
#include <QThread>
#include <array>
#include <memory>

class TCZKEM;

// What the reply needs of the settings; read once at window creation.
struct YanitAyarlari {
    int tetiksuresi = 30;
    int izinlisesi = 0;
    int izinsizsesi = 2;
    bool kontoryaz = false;
};

// The reply thread of one decided pass: door release, voice and the four display lines, then it
// ends. Calls into the reader are made in one session of the component, so that the lines of two
// replies to the same reader are never mixed.
class TLogReader : public QThread
{
    Q_OBJECT
public:
    // `reader` may be null (no component for the device): the thread then sends nothing.
    TLogReader(std::shared_ptr<TCZKEM> reader, const QString &kartno, const QString &isim, int gecisdurum,
               int cihazno, int kalan, const YanitAyarlari &ayarlar, QObject *parent = nullptr);

    int cihazno() const { return m_cihazno; }

    // The four display lines of a reply (card number and name already cut to 10 and 20).
    static std::array<QString, 4> satirlar(int gecisdurum, const QString &kartno, const QString &isim,
                                           int kalan, bool kontoryaz);
    // The name with (16 - length) / 2 blanks in front when it is shorter than 15 characters.
    static QString ortala(const QString &isim);

protected:
    void run() override;

private:
    std::shared_ptr<TCZKEM> m_reader;
    QString m_kartno;
    QString m_isim;
    int m_gecisdurum;
    int m_cihazno;
    int m_kalan;
    YanitAyarlari m_ayarlar;
};
