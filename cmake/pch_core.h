#pragma once
#include "pch_qt.h"
#include <QCoroTask>
