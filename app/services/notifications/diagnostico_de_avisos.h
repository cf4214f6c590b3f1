#pragma once

#include <QList>
#include <QString>

#include <exception>

// One failure of the notification machinery, as the profile panel lists it.
struct FalhaDeAviso
{
    QString onde; // the step that failed
    QString erro; // the failure's text form

    bool operator==(const FalhaDeAviso &) const = default;
};

// The most recent failures of notifications, toasts and the realtime set-up. These are
// never shown to the user as errors; the profile panel lists them for support.
class DiagnosticoDeAvisos
{
public:
    static constexpr int kMax = 7;

    static DiagnosticoDeAvisos &instancia();

    // Newest first; the oldest beyond seven are dropped. Never throws.
    void registrar(const QString &onde, const QString &erro) noexcept;
    void registrar(const QString &onde, std::exception_ptr failure) noexcept;
    // A toast given up because the desktop toast facility was never set up.
    void registrarDesistencia() noexcept;

    // A copy, newest first.
    QList<FalhaDeAviso> falhas() const { return m_failures; }
    void clear() { m_failures.clear(); }

    // The text form of a failure for the list.
    static QString textOf(std::exception_ptr failure);

private:
    DiagnosticoDeAvisos() = default;
    QList<FalhaDeAviso> m_failures;
};
