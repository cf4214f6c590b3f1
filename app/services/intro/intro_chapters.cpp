/*
 * Holds the texts, icons and accents of the intro's chapters and turns the pager's position into
 * what the page shows. chapters() looks the texts up anew on each call, while the other functions
 * are pure arithmetic on `page` and keep no state. Apart from distance() and haloInset(), they
 * clamp, so a position beyond either end still gives a valid value.
 */
#include "services/intro/intro_chapters.h"

#include "l10n/l10n.h"

#include <algorithm>
#include <cmath>

namespace IntroChapters {

namespace {

struct Source
{
    const char *eyebrow;
    const char *title;
    const char *body;
    const char *icon;
    uint32_t accent;
};

constexpr Source kChapters[kCount] = {
    {ORV_TR_NOOP("Orvela · São Paulo"), ORV_TR_NOOP("Bring your\naccounts\nto Orvela."),
     ORV_TR_NOOP("The scheduling layer Client Partners and BRMs use to plan engagements, reserve the space and get every visitor through the door."),
     "public", 0xFFF05E1B},
    {ORV_TR_NOOP("Engagements"), ORV_TR_NOOP("A morning,\nor a whole\nweek."),
     ORV_TR_NOOP("Orvela Visit takes a morning or an afternoon, with prep and teardown reserved around it. Innovation Exchange and Hackathon run for days."),
     "groups", 0xFF10B981},
    {ORV_TR_NOOP("The space"), ORV_TR_NOOP("Four rooms,\nby the\nhour."),
     ORV_TR_NOOP("Agile, Briefing, Conference and Thinking space — bookable on their own, with the same approval trail as a full engagement."),
     "meeting_room", 0xFF3B82F6},
    {ORV_TR_NOOP("The flow"), ORV_TR_NOOP("Request.\nApprove.\nWalk in."),
     ORV_TR_NOOP("Pick a date, describe the account, wait for approval. Then print one badge per attendee — QR code and lanyard punch mark included."),
     "badge", 0xFFF05E1B},
};

int channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xFF);
}

} // namespace

std::vector<Chapter> chapters()
{
    std::vector<Chapter> out;
    for (const Source &s : kChapters) {
        out.push_back({L10n::get(QString::fromUtf8(s.eyebrow)), L10n::get(QString::fromUtf8(s.title)),
                       L10n::get(QString::fromUtf8(s.body)), QString::fromLatin1(s.icon), s.accent});
    }
    return out;
}

int indexAt(double page)
{
    return std::clamp(int(std::floor(page + 0.5)), 0, kCount - 1);
}

bool isLast(double page)
{
    return indexAt(page) == kCount - 1;
}

uint32_t blendedAccent(double page)
{
    // Halfway between the first two chapters, 0xFFF05E1B and 0xFF10B981 give 0xFF808C4E. On the
    // last chapter i and j are the same, so the table is not read past its end.
    const int i = std::clamp(int(std::floor(page)), 0, kCount - 1);
    const int j = std::clamp(i + 1, 0, kCount - 1);
    const double f = std::clamp(page - i, 0.0, 1.0);
    const uint32_t a = kChapters[i].accent;
    const uint32_t b = kChapters[j].accent;
    uint32_t out = 0;
    for (int shift : {24, 16, 8, 0}) {
        const double v = channel(a, shift) + (channel(b, shift) - channel(a, shift)) * f;
        out |= uint32_t(std::clamp(int(std::lround(v)), 0, 255)) << shift;
    }
    return out;
}

double endingShare(double page)
{
    return std::clamp(page - (kCount - 2), 0.0, 1.0);
}

double progressShare(double page, int chapter)
{
    // The bar fills while the reader moves onto its chapter: chapter 2 at page 1.25 is a quarter
    // full, and chapter 0 is full from the start.
    return std::clamp(page - chapter + 1, 0.0, 1.0);
}

double distance(double page, int chapter)
{
    return chapter - page;
}

double inView(double page, int chapter)
{
    // At page 1.25 chapter 1 is 0.75 in view and chapter 2 is 0.25.
    return std::clamp(1.0 - std::abs(distance(page, chapter)), 0.0, 1.0);
}

bool showsSignIn(double page)
{
    // At exactly 2.5 this is still false, although isLast() is already true.
    return endingShare(page) > 0.5;
}

double haloInset(double page, double windowWidth)
{
    // In a window 1000 wide the inset goes from −150 on the first chapter to 400 on the last.
    return page / (kCount - 1) * 0.55 * windowWidth - 150.0;
}

} // namespace IntroChapters
