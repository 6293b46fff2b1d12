#pragma once

#include <QString>

// What a decided presentation hands to the reader link that must answer the reader.
struct Pass {
    int cihaz = 0;      // device number
    int gecisdurum = 2; // 1 allowed, 2 refused
    // Credits left after an allowed credit pass; otherwise a negative code of the refusal.
    int kalan = 0;
    QString kartno; // card text as recorded (the stored card number for a registered holder)
    QString isim;   // holder's name in full (the movement row keeps 30 characters)
};

// The reply routine of a reader family (SDK, EGS and MW windows of the management program, the
// panel window). The access decision calls it last, after the pass is stored, on the thread that
// decided; core knows no reader window.
class ReaderLink
{
public:
    virtual ~ReaderLink() = default;
    virtual void cihazagonder(const Pass &pass) = 0;
};
