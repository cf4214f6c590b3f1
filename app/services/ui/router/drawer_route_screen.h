#pragma once

#include "services/ui/router/shell_context.h"

#include <QVariantMap>
#include <QWidget>

class RootNavigator;

// A page that stands for a side drawer, so that a drawer can be reached by address
// ("/app/notifications", "/app/booking/42"): it sends the user home and opens the
// drawer over the home page with `opener` (the drawer service's, from the navigator's
// shell context); without an opener it only sends the user home.
class DrawerRouteScreen : public QWidget
{
    Q_OBJECT
public:
    DrawerRouteScreen(const QString &drawerType, const QVariantMap &params, RootNavigator &navigator,
                      DrawerOpener opener, QWidget *parent = nullptr);

    QString drawerType() const { return m_drawerType; }
    QVariantMap params() const { return m_params; }

private:
    void start();

    QString m_drawerType;
    QVariantMap m_params;
    RootNavigator &m_navigator;
    DrawerOpener m_opener;
    bool m_opened = false;
};
