#include "logging.h"

Q_LOGGING_CATEGORY(lcDatabase, "yemekhane.database", QtWarningMsg)
Q_LOGGING_CATEGORY(lcReaders, "yemekhane.readers", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPanel, "yemekhane.panel", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpgrade, "yemekhane.upgrade", QtWarningMsg)

void setLogPattern()
{
    // QT_MESSAGE_PATTERN, when set, still wins. Qt keeps the pattern's own words in Latin-1, hence
    // the capitals without dotless i.
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{if-category}%{category}: %{endif}"
                                      "%{if-warning}UYARI: %{endif}%{if-critical}HATA: %{endif}%{message}"));
}
