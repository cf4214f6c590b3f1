#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class FlowFooter;
class FlowPanelShell;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class RovingFocus;

// One format card of the format step. The widget keeps a free margin of `kHalo` round
// the card it draws, where the keyboard's focus ring goes.
class FormatCard : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kHalo = 4;

    FormatCard(const QString &code, const QString &title, const QString &description,
               const QString &icon, bool recommended, QWidget *parent = nullptr);

    QString code() const { return m_code; }
    bool recommended() const { return m_recommended; }
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Narrow cards follow the step's body, not their own width: a card is always
    // narrower than the body it sits in.
    void setNarrow(bool narrow);
    bool narrow() const { return m_narrow; }
    static QFont descriptionFont(bool narrow);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF textArea(int width) const;

    QString m_code;
    QString m_title;
    QString m_description;
    QString m_icon;
    bool m_recommended;
    bool m_selected = false;
    bool m_narrow = false;
};

// Step 2 of an engagement: the requester picks the engagement format. A fit verdict
// may recommend one; it never preselects or restricts.
class EngagementTypeDrawer : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString stepLabel;
        int total = 5;
        std::optional<QString> suggested;
        std::function<void(const QString &)> onSelected;
        std::function<void()> onBack;
        QScrollArea *scroll = nullptr;
    };

    // The formats in display order: code, title, description, icon.
    struct Format
    {
        const char *code;
        const char *title;
        const char *description;
        const char *icon;
    };
    static const QList<Format> &formats();

    explicit EngagementTypeDrawer(Inputs inputs, QWidget *parent = nullptr);

    std::optional<QString> selectedKey() const { return m_selected; }
    QList<FormatCard *> cards() const { return m_cards; }
    FlowFooter *footer() const;
    void select(const QString &code);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
    Inputs m_inputs;
    std::optional<QString> m_selected;
    QList<FormatCard *> m_cards;
    RovingFocus *m_keys = nullptr;
    FlowPanelShell *m_shell = nullptr;
};
