#include "support/standin_fixture.h"

#include "config/api_config.h"
#include "support/wire_contract.h"

namespace testsupport {

StandinFixture::StandinFixture() : m_server(std::make_unique<standin::StandinServer>())
{
    // Whatever the client sends in any test must be a request the real service knows.
    wire::watch(*m_server);
    // The tests read back what the client sent (the contract test among them).
    m_server->setRecording(true);
    if (m_server->listen(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        ApiConfig::overrideBaseUrl(m_server->baseUrl());
}

StandinFixture::~StandinFixture() = default;

bool StandinFixture::isListening() const
{
    return m_server->port() != 0;
}

QString StandinFixture::baseUrl() const
{
    return m_server->baseUrl();
}

} // namespace testsupport
