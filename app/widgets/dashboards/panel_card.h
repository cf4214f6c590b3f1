#pragma once

#include <QWidget>

namespace Dashboards {

// A card with the dashboard decoration and nothing else; its children sit inside.
class PanelCard : public QWidget
{
    Q_OBJECT
public:
    explicit PanelCard(bool dark, QWidget *parent = nullptr);
    bool isDark() const { return m_dark; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dark;
};

} // namespace Dashboards
