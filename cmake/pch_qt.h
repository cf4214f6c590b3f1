#pragma once
#include <QtCore/QtCore>
#include <QtNetwork/QtNetwork>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>
