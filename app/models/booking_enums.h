/*
 * Defines the closed sets of values a booking uses and, for each, the texts that stand for them in
 * JSON. Every enum has a WireNames specialisation whose names array lists one text per enumerator
 * in the same order. Position is the only link between the two, so a new or moved enumerator needs
 * the same change at the same place in its array. Several enums also have a member that Booking's
 * decoding uses as its fallback.
 */
#pragma once

#include "models/json_read.h"

// Position + 1 is the number of hours.
enum class VisitDuration {
    ONE_HOUR, TWO_HOURS, THREE_HOURS, FOUR_HOURS, FIVE_HOURS, SIX_HOURS, SEVEN_HOURS, EIGHT_HOURS
};
// CREATED is what both a default-built Booking and decoding without a usable status start from.
enum class BookingStatus {
    CREATED, UNDER_REVIEW, NEED_EDIT, NEED_RESCHEDULE, APPROVED, NOT_APPROVED, CANCELLED
};
// ORVELA_VISIT doubles as the fallback for a type text that is not recognised, so it can also mean
// "some newer type".
enum class EngagementType { ORVELA_VISIT, INNOVATION_EXCHANGE, HACKATHON };
enum class OrganizationType { GOVERNMENTAL_INSTITUTION, PARTNER, EXISTING_CUSTOMER, PROSPECT, OTHER };
// The catch-all is OTHERS here but OTHER in OrganizationType and TargetAudience. The spelling is
// part of the JSON, so do not align them.
enum class ZorvikVertical {
    BFSI, RETAIL_CPG, LIFE_SCIENCES_HEALTHCARE, MANUFACTURING, HI_TECH, CMT, ERU,
    TRAVEL_HOSPITALITY, PUBLIC_SERVICES, BUSINESS_SERVICES, OTHERS
};
enum class TargetAudience {
    EXECUTIVES, MIDDLE_MANAGEMENT, TECHNICAL_TEAM, TRAINEES, STUDENTS, CELEBRITIES, PARTNERS, OTHER
};
// ZORVIK: the client firm's own event.
enum class EventType { ZORVIK, PARTNER };
enum class DealStatus { TAVEX, WON };

// Each specialisation sits beside its enum because C++ needs it declared before the first use that
// would instantiate the general template.
template <>
struct json::WireNames<VisitDuration>
{
    static constexpr QLatin1StringView type{"VisitDuration"};
    // std::array takes its length from this list, so leaving a name out still compiles here. A
    // text at index 3 belongs to the enumerator with value 3, FOUR_HOURS.
    static constexpr std::array names{
        QLatin1StringView("ONE_HOUR"), QLatin1StringView("TWO_HOURS"),
        QLatin1StringView("THREE_HOURS"), QLatin1StringView("FOUR_HOURS"),
        QLatin1StringView("FIVE_HOURS"), QLatin1StringView("SIX_HOURS"),
        QLatin1StringView("SEVEN_HOURS"), QLatin1StringView("EIGHT_HOURS")};
};

template <>
struct json::WireNames<BookingStatus>
{
    static constexpr QLatin1StringView type{"BookingStatus"};
    static constexpr std::array names{
        QLatin1StringView("CREATED"), QLatin1StringView("UNDER_REVIEW"),
        QLatin1StringView("NEED_EDIT"), QLatin1StringView("NEED_RESCHEDULE"),
        QLatin1StringView("APPROVED"), QLatin1StringView("NOT_APPROVED"),
        QLatin1StringView("CANCELLED")};
};

template <>
struct json::WireNames<EngagementType>
{
    static constexpr QLatin1StringView type{"EngagementType"};
    static constexpr std::array names{QLatin1StringView("ORVELA_VISIT"),
                                      QLatin1StringView("INNOVATION_EXCHANGE"),
                                      QLatin1StringView("HACKATHON")};
};

template <>
struct json::WireNames<OrganizationType>
{
    static constexpr QLatin1StringView type{"OrganizationType"};
    static constexpr std::array names{
        QLatin1StringView("GOVERNMENTAL_INSTITUTION"), QLatin1StringView("PARTNER"),
        QLatin1StringView("EXISTING_CUSTOMER"), QLatin1StringView("PROSPECT"),
        QLatin1StringView("OTHER")};
};

template <>
struct json::WireNames<ZorvikVertical>
{
    static constexpr QLatin1StringView type{"ZorvikVertical"};
    static constexpr std::array names{
        QLatin1StringView("BFSI"), QLatin1StringView("RETAIL_CPG"),
        QLatin1StringView("LIFE_SCIENCES_HEALTHCARE"), QLatin1StringView("MANUFACTURING"),
        QLatin1StringView("HI_TECH"), QLatin1StringView("CMT"), QLatin1StringView("ERU"),
        QLatin1StringView("TRAVEL_HOSPITALITY"), QLatin1StringView("PUBLIC_SERVICES"),
        QLatin1StringView("BUSINESS_SERVICES"), QLatin1StringView("OTHERS")};
};

template <>
struct json::WireNames<TargetAudience>
{
    static constexpr QLatin1StringView type{"TargetAudience"};
    // PARTNERS is plural here, while OrganizationType and EventType use PARTNER; the texts are not
    // interchangeable.
    static constexpr std::array names{
        QLatin1StringView("EXECUTIVES"), QLatin1StringView("MIDDLE_MANAGEMENT"),
        QLatin1StringView("TECHNICAL_TEAM"), QLatin1StringView("TRAINEES"),
        QLatin1StringView("STUDENTS"), QLatin1StringView("CELEBRITIES"),
        QLatin1StringView("PARTNERS"), QLatin1StringView("OTHER")};
};

template <>
struct json::WireNames<EventType>
{
    static constexpr QLatin1StringView type{"EventType"};
    static constexpr std::array names{QLatin1StringView("ZORVIK"), QLatin1StringView("PARTNER")};
};

template <>
struct json::WireNames<DealStatus>
{
    static constexpr QLatin1StringView type{"DealStatus"};
    static constexpr std::array names{QLatin1StringView("TAVEX"), QLatin1StringView("WON")};
};
