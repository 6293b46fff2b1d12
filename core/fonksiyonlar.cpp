/*
 * Text helpers for card numbers, item lists, dates, times, fixed-width numbers and version stamps.
 * The functions work independently, except the item functions, which share one path:
 * replaceSeparator first turns each separator into a carriage return, then splitItems cuts the
 * text at line breaks and itemAt picks one item or returns empty.
 */
#include "fonksiyonlar.h"

#include "version.h"

#include <QStringList>
#include <cmath>

QString hexkartno(const QString &hex, const QString &fill, int width)
{
    // Only the last 10 characters count: 10 hex digits take at most 40 bits, so the sum always
    // fits in quint64.
    const QString text = hex.size() > 10 ? hex.right(10) : hex;
    quint64 value = 0;
    quint64 weight = 1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char16_t c = text[i].unicode();
        // 48, 55 and 87 map '0'-'9', 'A'-'F' and 'a'-'f' to 0-15. For "1F", F gives 15 at weight 1
        // and 1 gives 16 at weight 16, so 31; width 5 with fill "0" then gives "00031".
        if (c >= u'0' && c <= u'9')
            value += (c - 48) * weight;
        else if (c >= u'A' && c <= u'F')
            value += (c - 55) * weight;
        else if (c >= u'a' && c <= u'f')
            value += (c - 87) * weight;
        weight *= 16;
    }
    QString result = QString::number(value);
    const QChar pad = fill.isEmpty() ? QChar(u'0') : fill[0];
    // A number longer than `width` keeps its last `width` digits.
    if (result.size() < width)
        result.prepend(QString(width - result.size(), pad));
    else if (result.size() > width)
        result = result.right(width);
    return result;
}

namespace
{

// Items of a text whose separators were turned into carriage returns: an item ends at CR
// (optionally followed by LF), at a lone LF or at the end; a break at the very end adds no item.
QStringList splitItems(const QString &text)
{
    QStringList items;
    QString current;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // Two breaks in a row give an empty item: "a,,b" split at "," gives "a", "" and "b".
            items.append(current);
            current.clear();
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        } else {
            current.append(c);
        }
        ++i;
    }
    // A last item is added only when it has text, so "a," gives one item.
    if (!current.isEmpty()) items.append(current);
    return items;
}

QString replaceSeparator(QString text, const QString &separator)
{
    // An empty separator leaves the text as it is, so only line breaks already in it split items.
    if (!separator.isEmpty()) text.replace(separator, QStringLiteral("\r"));
    return text;
}

QString itemAt(const QStringList &items, int index)
{
    return index >= 0 && index < items.size() ? items[index] : QString();
}

} // namespace

QString parcaal(const QString &text, const QString &separator, int index)
{
    return itemAt(splitItems(replaceSeparator(text, separator)), index);
}

QString parcaal2(const QString &text, const QString &separator1, const QString &separator2, int index)
{
    return itemAt(splitItems(replaceSeparator(replaceSeparator(text, separator1), separator2)), index);
}

int parcasay(const QString &text, const QString &separator)
{
    return int(splitItems(replaceSeparator(text, separator)).size());
}

QString saatyaz(const QTime &time)
{
    // Seconds are always written as 00; hours and minutes always take two digits.
    return QString::asprintf("%02d:%02d:00", time.hour(), time.minute());
}

QString tarihyaz(const QDate &date, Program program)
{
    if (program == Program::Panel)
        return QString::asprintf("%d-%d-%d", date.year(), date.month(), date.day());
    return QString::asprintf("%4.4d-%2.2d-%2.2d", date.year(), date.month(), date.day());
}

QString sabitgenislik(int digits, qint64 value)
{
    // Precision is clamped to 0..255. %.*lld pads with zeros to at least that many digits and
    // right() keeps the last ones: 3 digits turn 7 into "007" and 12345 into "345".
    digits = qBound(0, digits, 255);
    QString text = QString::asprintf("%.*lld", digits, static_cast<long long>(value));
    if (text.size() > digits) text = text.right(digits);
    return text;
}

QString sayibicimle(int width, int decimals, int kind, bool zeroFill, double number)
{
    // The fraction is cut digit by digit, not rounded: 3.75 with 1 decimal gives "3.7", and width
    // 6, kind 1 with zero fill makes it "0003.7".
    const double whole = std::trunc(number);
    double fraction = number - whole;
    QString text = QString::number(static_cast<long long>(whole));
    if (decimals > 0) {
        text += u'.';
        for (int i = 0; i < decimals; ++i) {
            fraction *= 10;
            const long long digit = static_cast<long long>(std::trunc(fraction));
            // llabs keeps each digit of a negative fraction free of a minus sign.
            text += QString::number(std::llabs(digit) % 10);
        }
    }
    if (kind == 1) {
        if (text.size() < width) text.prepend(QString(width - text.size(), zeroFill ? u'0' : u' '));
    } else if (kind == 2) {
        if (text.size() < width) text.append(QString(width - text.size(), u' '));
    } else {
        // Any other kind returns without padding or cutting.
        return text;
    }
    if (text.size() > width) text = text.right(width);
    return text;
}

QString versiyonbilgisi(const QString &programPath, const QString &key)
{
    // The path is not read: the same compile-time stamp answers for every program, and keys match
    // without regard to case.
    Q_UNUSED(programPath);
    if (key.compare(QLatin1String("FileVersion"), Qt::CaseInsensitive) == 0 ||
        key.compare(QLatin1String("ProductVersion"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(YEMEKHANE_VERSION);
    if (key.compare(QLatin1String("FileDescription"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(YEMEKHANE_DESCRIPTION);
    if (key.compare(QLatin1String("ProductName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Yemekhane");
    return QString();
}
