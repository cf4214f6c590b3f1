#pragma once

#include "services/booking/engagement_options.h"

#include <QFrame>
#include <QList>

#include <optional>

class QAbstractButton;
class QLabel;
class QVariantAnimation;

// A card that folds open to tell an approver how a request becomes a confirmed event:
// the four steps and what each area answers for, with the viewer's own area marked.
class ProcessExplainer : public QFrame
{
    Q_OBJECT
public:
    static inline constexpr int kAnimationMs = 200;

    ProcessExplainer(std::optional<AreaAprovacao> highlight, bool openAtStart, QWidget *parent = nullptr);

    bool isOpen() const { return _aberto; }
    void toggleKey();
    std::optional<AreaAprovacao> highlight() const { return m_highlight; }
    // The marked tile follows the area in view; the folded state stays as the user left it.
    void setHighlight(std::optional<AreaAprovacao> area);
    QAbstractButton *header() const { return m_header; }
    QWidget *body() const { return m_body; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void retranslate();
    void paintTiles();
    // Gives every part the colours of the theme in force; the folded state, the
    // marked tile and a running fold stay.
    void applyColours();

    std::optional<AreaAprovacao> m_highlight;
    bool _aberto;
    QAbstractButton *m_header = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_body = nullptr;
    QFrame *m_divider = nullptr;
    QVariantAnimation *m_anim = nullptr;
    QList<QLabel *> m_stepTitles;
    QList<QLabel *> m_stepTexts;
    QLabel *m_caption = nullptr;
    QList<QFrame *> m_tiles;
    QList<QLabel *> m_tileIcons;
    QList<QLabel *> m_tileNames;
    QList<QLabel *> m_tileYou;
    QList<QLabel *> m_tileScopes;
    QLabel *m_note = nullptr;
};
