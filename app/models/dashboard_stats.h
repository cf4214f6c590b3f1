/*
 * Value types for the dashboard's numbers, each built by its own static fromJson and read through
 * const getters. DashboardStats owns the other three and decodes them as part of its own reply.
 * All compare by value, so two replies can be tested for a difference in what is held; a change in
 * a section that is only checked does not show.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// Bookings by kind over the dashboard's period.
class ActivityByKind
{
public:
    static ActivityByKind fromJson(const QJsonObject &json);

    int engagements() const { return m_engagements; }
    int events() const { return m_events; }
    int roomBookings() const { return m_roomBookings; }
    int total() const { return m_total; }

    bool operator==(const ActivityByKind &other) const = default;

private:
    int m_engagements = 0;
    int m_events = 0;
    int m_roomBookings = 0;
    // Held as the service sent it; nothing here makes it equal the sum of the other three.
    int m_total = 0;
};

// Three groups only, fewer than the statuses in BookingStatus, so these counts do not map one to
// one onto it.
class StatusDistribution
{
public:
    static StatusDistribution fromJson(const QJsonObject &json);

    int pending() const { return m_pending; }
    int approved() const { return m_approved; }
    int notApproved() const { return m_notApproved; }

    bool operator==(const StatusDistribution &other) const = default;

private:
    int m_pending = 0;
    int m_approved = 0;
    int m_notApproved = 0;
};

class MonthlyTrend
{
public:
    static MonthlyTrend fromJson(const QJsonObject &json);

    const QString &month() const { return m_month; }
    int count() const { return m_count; }
    int approved() const { return m_approved; }

    bool operator==(const MonthlyTrend &other) const = default;

private:
    // Kept as the text received and not parsed as a date.
    QString m_month;
    int m_count = 0;
    int m_approved = 0;
};

// The dashboard statistics reply. The whole reply is validated, though only the parts
// the dashboard draws are held.
class DashboardStats
{
public:
    static DashboardStats fromJson(const QJsonObject &json);

    const ActivityByKind &activityByKind() const { return m_activityByKind; }
    int thisMonthBookings() const { return m_thisMonthBookings; }
    const StatusDistribution &statusDistribution() const { return m_statusDistribution; }
    const QList<MonthlyTrend> &monthlyTrend() const { return m_monthlyTrend; }

    bool operator==(const DashboardStats &other) const = default;

private:
    ActivityByKind m_activityByKind;
    int m_thisMonthBookings = 0;
    StatusDistribution m_statusDistribution;
    // In the reply's order, which counts in the comparison: the same months in another order are
    // unequal.
    QList<MonthlyTrend> m_monthlyTrend;
};
