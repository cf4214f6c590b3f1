#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure whose message can be shown to the user as it is: translated here or taken
// unchanged from the service's reply. Its text form (what()) is that message.
class ApiException : public std::exception
{
public:
    // `status` is the HTTP status of the service's refusal; 0 when the failure is not one.
    explicit ApiException(QString message, int status = 0);
    const QString &message() const { return m_message; }
    int status() const { return m_status; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_status = 0;
};

// The session has ended. Its text form is the translation of "Unauthorized", fixed
// when the failure is raised.
class UnauthorizedException : public std::exception
{
public:
    UnauthorizedException();
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Failures of the exchange itself rather than of the service's answer. Their text is
// plain English a diagnostic can match ("timed out", "connection refused", "failed
// host lookup"); it never carries an address, a header or a cookie.
class TransportException : public std::exception
{
public:
    explicit TransportException(QString text);
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// The exchange (or, for uploads, the wait for the reply's headers) ran over its limit.
class RequestTimeoutException : public TransportException
{
public:
    RequestTimeoutException();
};

// The service could not be reached or the connection broke before the reply was whole.
// `networkError` is the QNetworkReply::NetworkError that ended it.
class ConnectionFailedException : public TransportException
{
public:
    explicit ConnectionFailedException(int networkError);
    int networkError() const { return m_networkError; }

private:
    int m_networkError;
};

// The reply's bytes are not valid in the character set it declared.
class MalformedTextException : public TransportException
{
public:
    explicit MalformedTextException(const QString &charset);
};
