#pragma once

#include "widgets/intro/brand_mark.h"

#include <QAbstractButton>
#include <QWidget>

namespace LandingUi {

// The bar at the top: the brand mark and one button, "Sign In" (signed out) or
// "Open App" (signed in); icon-only on a narrow window.
class LandingHeader : public QWidget
{
    Q_OBJECT
public:
    LandingHeader(bool signedIn, QWidget *parent = nullptr);
    bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool signedIn);
    void setMobile(bool mobile);
    bool isMobile() const { return m_mobile; }
    QAbstractButton *button() const { return m_button; }
    void retranslate();

Q_SIGNALS:
    void buttonPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    bool m_signedIn;
    bool m_mobile = false;
    BrandMark *m_mark;
    QAbstractButton *m_button;
};

} // namespace LandingUi
