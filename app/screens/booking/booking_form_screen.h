#pragma once

#include "services/booking/booking_form_rules.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QTime>

#include <functional>

class AttendeeCard;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The full-screen form in which an existing booking is corrected outside the guided
// flow: base information, attendees and, for an Innovation Exchange or a Hackathon, five
// questions. Date, time, duration and type are shown, never changed. It closes with
// true after a saved update, and with nothing when the user confirms leaving.
class BookingFormScreen : public ModalOverlay
{
    Q_OBJECT
public:
    // Opens the form over the window of `context`; none when there is no window.
    static BookingFormScreen *abrir(QWidget *context, const QJsonObject &booking, const QDate &date,
                                    const QTime &start);

    int passo() const { return m_passo; }
    bool submetendo() const { return m_submetendo; }
    bool _requiresQuestionnaire() const;
    // What the form holds now.
    FormularioDeReserva::Estado estado() const;

    // The buttons' actions.
    void _nextStep();
    void _previousStep();
    void _addAttendee();
    void _removeAttendee(int position);
    // Asks "Discard booking?" and leaves on yes.
    void _confirmDiscardBooking();

    QList<AttendeeCard *> cards() const { return m_cards; }
    QPushButton *primario() const { return m_primario; }
    QPushButton *voltar() const { return m_voltar; }
    QToolButton *fechar() const { return m_fechar; }
    QPushButton *adicionar() const { return m_adicionar; }

protected:
    QRect cardGeometry(const QSize &area) const override;
    void paintBackdrop(QPainter &painter, const QRect &cardRect) override;
    void dismiss() override;
    void changeEvent(QEvent *event) override;

private:
    BookingFormScreen(QWidget *host, const QJsonObject &booking, const QDate &date, const QTime &start);

    QWidget *construirPasso3();
    QWidget *construirPasso4();
    void atualizar();
    void atualizarParticipantes();
    void atualizarPublico();
    void escolherPublico();
    void retranslate();
    bool validar();
    void _submitForm();
    QCoro::Task<void> enviar();
    void _requestPop(const QVariant &result);

    QJsonObject m_booking;
    QString m_id;
    QDate m_date;
    QTime m_start;
    FormularioDeReserva::Estado m_inicial;
    int m_passo = FormularioDeReserva::kPassoDados;
    bool m_submetendo = false;
    QPointer<QWidget> m_descarte;

    QWidget *m_pagina = nullptr;
    QToolButton *m_fechar = nullptr;
    QLabel *m_tituloBarra = nullptr;
    QLabel *m_titulo = nullptr;
    QLabel *m_subtitulo = nullptr;
    QLabel *m_quando = nullptr;
    QStackedWidget *m_passos = nullptr;
    QPushButton *m_voltar = nullptr;
    QPushButton *m_primario = nullptr;
    QWidget *m_spinner = nullptr;

    // Step 3.
    struct Campo
    {
        QLabel *label = nullptr;
        QWidget *input = nullptr;
        QLabel *erro = nullptr;
        QString mensagem;
    };
    Campo m_nome, m_funcionario, m_vertical, m_organizacao, m_tipo, m_tipoOutro, m_descricao, m_objetivo;
    QLabel *m_publicoLabel = nullptr;
    QWidget *m_publicoCaixa = nullptr;
    QWidget *m_publicoChips = nullptr;
    QStringList m_publico;
    QLabel *m_participantesTitulo = nullptr;
    QLabel *m_participantesNota = nullptr;
    QWidget *m_vazio = nullptr;
    QLabel *m_vazioTexto = nullptr;
    QPushButton *m_adicionar = nullptr;
    QVBoxLayout *m_listaCards = nullptr;
    QList<AttendeeCard *> m_cards;

    // Step 4.
    QLabel *m_infoQuestionario = nullptr;
    QList<QLabel *> m_perguntasLabels;
    QList<QPlainTextEdit *> m_respostas;

    friend class TestBookingForm;
};
