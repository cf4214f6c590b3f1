#pragma once

#include <QAbstractButton>
#include <QPointer>

class LocaleProvider;
class ThemeProvider;
class QMenu;

// The language button: the current language's flag, its code in capitals and a small
// arrow in a thin rounded border. A click opens a menu 6 pixels below it listing the
// languages the app offers, each under its own name; choosing one switches the app.
//
// It draws light-on-dark when asked (the dark sign-in backgrounds) or when the app is
// dark; otherwise dark text on a light background.
class LanguageSelector : public QAbstractButton
{
    Q_OBJECT
public:
    explicit LanguageSelector(bool lightOnDark = false, QWidget *parent = nullptr);
    // With explicit providers; null ones mean the process-wide instances.
    LanguageSelector(bool lightOnDark, LocaleProvider *locale, ThemeProvider *theme,
                     QWidget *parent = nullptr);
    ~LanguageSelector() override;

    bool lightOnDark() const { return m_lightOnDark; }
    void setLightOnDark(bool on);
    // True when it currently draws white on dark.
    bool drawsLight() const;

    // The supported language matching the provider's, English when none does.
    QString currentCode() const;

    QMenu *menu() const { return m_menu; }
    bool isMenuOpen() const;
    // Shows the menu below the button without blocking (also what a click does).
    void openMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refreshMenu();
    QFont codeFont() const;

    bool m_lightOnDark;
    QPointer<LocaleProvider> m_locale;
    QPointer<ThemeProvider> m_theme;
    QMenu *m_menu = nullptr;
};
