#pragma once

#include "sdkyanit.h"

#include <QString>
#include <QThread>
#include <memory>

class TCZKEM;

// The reply thread of one decided pass: door release, voice and the four display lines, then it
// ends.
class TLogReader : public QThread
{
    Q_OBJECT
public:
    // `reader` may be null (no component for the device): the thread then sends nothing. The
    // card number and the name are cut to 10 and 20 characters.
    TLogReader(std::shared_ptr<TCZKEM> reader, const QString &kartno, const QString &isim, int gecisdurum,
               int cihazno, int kalan, const YanitAyarlari &ayarlar, QObject *parent = nullptr);

    int cihazno() const { return m_cihazno; }

protected:
    void run() override;

private:
    std::shared_ptr<TCZKEM> m_reader;
    SdkYanit m_yanit;
    int m_cihazno;
    YanitAyarlari m_ayarlar;
};
