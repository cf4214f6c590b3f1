/*
 * Decodes the dashboard reply in one pass, mixing sections that are stored with sections that are
 * only checked. For the checked ones, small local classes offer the same fromJson form as the
 * stored records, so the same nested and list helpers can run them; their empty results are
 * dropped. A check that fails stops the decoding, so no partly filled statistics come back.
 */
#include "models/dashboard_stats.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

namespace {

// Shapes of the sections the dashboard does not hold, checked so that a reply the
// screens would misread is refused as a whole.
class StatusBreakdown
{
public:
    // Asks for a count under each BookingStatus except CANCELLED, which has no key here.
    static StatusBreakdown fromJson(const QJsonObject &json)
    {
        for (QLatin1StringView key : {"created"_L1, "underReview"_L1, "needEdit"_L1,
                                      "needReschedule"_L1, "approved"_L1, "notApproved"_L1})
            json::integer(json, key);
        return {};
    }
};

class VisitTypeDistribution
{
public:
    // The former name is looked at only when the current one yields no count, so in a reply with
    // both, just the current one is checked.
    static VisitTypeDistribution fromJson(const QJsonObject &json)
    {
        // Older services counted the visit format under its former name.
        if (!json::optInteger(json, "ORVELA_VISIT"_L1))
            json::optInteger(json, "ORVELA_TOUR"_L1);
        json::optInteger(json, "INNOVATION_EXCHANGE"_L1);
        json::optInteger(json, "HACKATHON"_L1);
        return {};
    }
};

class TopCompany
{
public:
    static TopCompany fromJson(const QJsonObject &json)
    {
        json::checkText(json, "company"_L1);
        json::integer(json, "visits"_L1);
        return {};
    }
};

} // namespace

// Each count falls back to 0. The total is read from the reply, not added up from the other three.
ActivityByKind ActivityByKind::fromJson(const QJsonObject &json)
{
    ActivityByKind a;
    a.m_engagements = json::truncatedOr(json, "engagements"_L1, 0);
    a.m_events = json::truncatedOr(json, "events"_L1, 0);
    a.m_roomBookings = json::truncatedOr(json, "roomBookings"_L1, 0);
    a.m_total = json::truncatedOr(json, "total"_L1, 0);
    return a;
}

StatusDistribution StatusDistribution::fromJson(const QJsonObject &json)
{
    StatusDistribution s;
    s.m_pending = json::integer(json, "pending"_L1);
    s.m_approved = json::integer(json, "approved"_L1);
    s.m_notApproved = json::integer(json, "notApproved"_L1);
    return s;
}

MonthlyTrend MonthlyTrend::fromJson(const QJsonObject &json)
{
    MonthlyTrend m;
    m.m_month = json::text(json, "month"_L1);
    m.m_count = json::integer(json, "count"_L1);
    m.m_approved = json::integer(json, "approved"_L1);
    return m;
}

DashboardStats DashboardStats::fromJson(const QJsonObject &json)
{
    DashboardStats d;
    // The call is made for its check alone; the number is not held.
    json::integer(json, "totalBookings"_L1);
    // A reply without this section gives four zeros, which looks the same as a period with no
    // activity.
    d.m_activityByKind =
        json::optNested<ActivityByKind>(json, "activityByKind"_L1).value_or(ActivityByKind());
    d.m_thisMonthBookings = json::integer(json, "thisMonthBookings"_L1);
    // Checked as a number and not as an integer, since an average can have a fraction.
    json::checkNumber(json, "avgAttendees"_L1);
    d.m_statusDistribution = json::nested<StatusDistribution>(json, "statusDistribution"_L1);
    json::nested<StatusBreakdown>(json, "statusBreakdown"_L1);
    json::nested<VisitTypeDistribution>(json, "visitTypeDistribution"_L1);
    json::checkIntegerMap(json, "organizationTypeDistribution"_L1);
    json::checkIntegerMap(json, "verticalDistribution"_L1);
    d.m_monthlyTrend = json::objectList<MonthlyTrend>(json, "monthlyTrend"_L1);
    json::checkIntegerMap(json, "timeSlotDistribution"_L1);
    json::objectList<TopCompany>(json, "topCompanies"_L1);
    return d;
}
