#pragma once

#include <QCoroTask>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class RootNavigator;

// A page that stands for a side drawer, so that a drawer can be reached by address
// ("/app/notifications", "/app/booking/42"): it sends the user home and opens the
// drawer over the home page.
class DrawerRouteScreen : public QWidget
{
    Q_OBJECT
public:
    // Opens the drawer of `drawerType` with `params` over the navigator (without changing
    // the address) and finishes when the drawer has closed. Filled by the drawer service.
    using DrawerOpener = std::function<QCoro::Task<>(RootNavigator &navigator,
                                                     const QString &drawerType,
                                                     const QVariantMap &params)>;
    static void setOpener(DrawerOpener opener);
    static const DrawerOpener &opener();

    DrawerRouteScreen(const QString &drawerType, const QVariantMap &params,
                      RootNavigator &navigator, QWidget *parent = nullptr);

    QString drawerType() const { return m_drawerType; }
    QVariantMap params() const { return m_params; }

private:
    void start();

    QString m_drawerType;
    QVariantMap m_params;
    RootNavigator &m_navigator;
    bool m_opened = false;
};
