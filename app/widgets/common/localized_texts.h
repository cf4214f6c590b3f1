#pragma once

#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

// The texts of a screen bound to their English source strings: each is set now and
// again by retranslate(), so a language change updates the screen in place. Sources
// are marked with ORV_TR_NOOP where they are bound.
class LocalizedTexts
{
public:
    // Text and accessible name.
    void label(QLabel *label, const char *source);
    void button(QAbstractButton *button, const char *source);
    void placeholder(QLineEdit *edit, const char *source);
    void accessibleName(QWidget *widget, const char *source);
    void toolTip(QWidget *widget, const char *source);
    // Anything else: `apply` runs now and on each retranslate().
    void bind(std::function<void()> apply);

    void retranslate() const;

private:
    std::vector<std::function<void()>> m_apply;
};
