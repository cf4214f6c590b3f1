#pragma once

struct RouteMatch;

// A page that takes new query values of its own route in place. When the address
// changes only in its query (a drawer writes "?bookingId=..." over a list and removes
// it on close), the router hands the values to the page on screen instead of building
// a new one, so its loaded records, scroll position and running work stay.
class RouteValuesPage
{
public:
    virtual ~RouteValuesPage() = default;
    // Returns false when the page cannot show the new values (it is then built anew).
    virtual bool takeRouteValues(const RouteMatch &match) = 0;
};
