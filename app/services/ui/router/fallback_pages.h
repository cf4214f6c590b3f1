#pragma once

class QWidget;
class Navigator;
struct Location;

// Shown for a location that no route matches, and for one whose redirects never end.
QWidget *notFoundPage(const Location &location, Navigator &navigator);
QWidget *tooManyRedirectsPage(const Location &location, Navigator &navigator);
