#pragma once

#include <QString>

// What a reason field judges from its text: the trimmed text, whether it may be sent,
// and the guidance line under the field.
struct ReasonRules
{
    static inline constexpr int kMinLength = 10;
    static inline constexpr int kBookingMax = 1000;
    static inline constexpr int kRoomBookingMax = 500;

    int maxLength = kBookingMax;
    bool required = true;

    struct Verdict
    {
        QString trimmed;
        bool empty = true;
        bool valid = false;
        QString guidance;      // already in the shown language; empty for none
        bool guidanceIsError = false;
        QString counter;       // "12/1000"
    };

    Verdict evaluate(const QString &text) const;
};
