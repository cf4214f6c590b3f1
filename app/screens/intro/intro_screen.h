#pragma once

#include "services/ui/router/retranslatable_page.h"

#include <QPointer>
#include <QWidget>

class LanguageSelector;
class LocaleProvider;
class Navigator;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace IntroUi {
class ActionButton;
class ChapterPager;
class ChapterProgress;
class PhoneLayer;
} // namespace IntroUi

// "/intro": where a signed-out user lands. Four chapters paged sideways tell what the
// venue's scheduling is for; everything on the page (accent, halo, grid, phone,
// progress, buttons) follows the pager's position continuously. It ends in the two
// ways in: "/login" and "/request-access".
class IntroScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    explicit IntroScreen(Navigator *navigator, LocaleProvider *locale = nullptr,
                         QWidget *parent = nullptr);
    ~IntroScreen() override;

    double page() const { return _page; }
    int index() const;
    bool isLast() const;
    QColor blendedAccent() const;
    IntroUi::ChapterPager *pager() const { return m_pager; }
    QVariantAnimation *floatAnimation() const { return _float; }

    // "Continue" / "Sign In": the next chapter, or the sign-in on the last one.
    void next();
    void retranslate() override;

    static constexpr int kNextMs = 520;
    static constexpr int kFloatMs = 9000;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onScroll(double page);
    void applyPage();
    void go(const QString &location);

    Navigator *m_navigator;
    double _page = 0;
    QVariantAnimation *_float;
    QString m_language;

    IntroUi::PhoneLayer *m_phone;
    QWidget *m_dot;
    QLabel *m_brand;
    LanguageSelector *m_languageSelector;
    QPushButton *m_skip;
    IntroUi::ChapterPager *m_pager;
    IntroUi::ChapterProgress *m_progress;
    IntroUi::ActionButton *m_primary;
    IntroUi::ActionButton *m_requestAccess;
    QWidget *m_footer;
};
