/*
 * Defines the fixed vocabularies of a support ticket and the text each value has in JSON. Each
 * enum is paired with a json::WireNames specialization that holds its type name and a constexpr
 * array of spellings, kept in the order of the enumerators. isClosed() is the one place here that
 * groups statuses, so a new status that ends a conversation has to be added to it.
 */
#pragma once

#include "models/json_read.h"

enum class TicketStatus { OPEN, IN_PROGRESS, WAITING_USER, WAITING_ADMIN, RESOLVED, CLOSED };
// A resolved or closed ticket's conversation is over: the lists archive it, its chat
// takes no more messages, and choosing either status asks for a closing note first.
constexpr bool isClosed(TicketStatus status)
{
    return status == TicketStatus::RESOLVED || status == TicketStatus::CLOSED;
}
enum class TicketPriority { LOW, MEDIUM, HIGH, URGENT };
enum class TicketCategory { BUG, FEATURE_REQUEST, QUESTION, IMPROVEMENT, OTHER };
// Where a ticket was sent from.
enum class Platform { WINDOWS, LINUX, MACOS, ANDROID, IOS, WEB };

// The array takes its size from its initializer, so neither a missing nor a swapped name is an
// error here. Insert an enumerator and its name at the same position: WAITING_USER is index 2 in
// both lists.
template <>
struct json::WireNames<TicketStatus>
{
    static constexpr QLatin1StringView type{"TicketStatus"};
    static constexpr std::array names{
        QLatin1StringView("OPEN"), QLatin1StringView("IN_PROGRESS"),
        QLatin1StringView("WAITING_USER"), QLatin1StringView("WAITING_ADMIN"),
        QLatin1StringView("RESOLVED"), QLatin1StringView("CLOSED")};
};

template <>
struct json::WireNames<TicketPriority>
{
    static constexpr QLatin1StringView type{"TicketPriority"};
    static constexpr std::array names{QLatin1StringView("LOW"), QLatin1StringView("MEDIUM"),
                                      QLatin1StringView("HIGH"), QLatin1StringView("URGENT")};
};

template <>
struct json::WireNames<TicketCategory>
{
    static constexpr QLatin1StringView type{"TicketCategory"};
    static constexpr std::array names{
        QLatin1StringView("BUG"), QLatin1StringView("FEATURE_REQUEST"),
        QLatin1StringView("QUESTION"), QLatin1StringView("IMPROVEMENT"),
        QLatin1StringView("OTHER")};
};

template <>
struct json::WireNames<Platform>
{
    static constexpr QLatin1StringView type{"Platform"};
    static constexpr std::array names{
        QLatin1StringView("WINDOWS"), QLatin1StringView("LINUX"), QLatin1StringView("MACOS"),
        QLatin1StringView("ANDROID"), QLatin1StringView("IOS"), QLatin1StringView("WEB")};
};
