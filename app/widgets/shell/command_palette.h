#pragma once

#include "utils/commands.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/shell/camada_de_atalhos.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace detail {
class PaletteRows;
}

// The command palette: a search box over the page listing the commands offered to
// the user's role. Typing filters and ranks, the arrow keys move the selection and
// Enter or a click chooses. `finished` carries the chosen command's route, or nothing.
class CommandPalette : public ModalOverlay
{
    Q_OBJECT
public:
    static inline constexpr int kWidth = 520;
    static inline constexpr int kMaxHeight = 420;
    static inline constexpr int kRowHeight = 44;

    CommandPalette(QWidget *host, QList<Comando> offered);

    QList<Comando> visibleSet() const { return m_visible; }
    int selectedKey() const { return m_selected; }
    std::optional<Comando> chosen() const { return m_chosen; }
    QLineEdit *inputField() const { return m_field; }

    void moveFunction(int stepKey);
    void confirm();
    void pick(int itemIndex);

protected:
    QRect cardGeometry(const QSize &area) const override;
    void paintBackdrop(QPainter &painter, const QRect &cardRect) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshNow();
    void scrollToSelected();

    QList<Comando> m_offered;
    QList<Comando> m_visible;
    int m_selected = 0;
    std::optional<Comando> m_chosen;
    bool m_dark;
    QLineEdit *m_field = nullptr;
    QScrollArea *m_scroll = nullptr;
    detail::PaletteRows *m_lines = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_footer = nullptr;
};

// Opens the palette with the commands `activeRole` may use and, once one is chosen,
// goes to its route while `context` still exists. Does nothing when no one is signed
// in (empty role).
QCoro::Task<> abrirPaleta(QWidget *context, QString activeRole, Navigate navigate);
