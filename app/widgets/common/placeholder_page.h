#pragma once

#include <QWidget>

// A plain page with a title, shown where a screen is not part of this build yet.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &title, const QString &detail = {},
                             QWidget *parent = nullptr);
};
