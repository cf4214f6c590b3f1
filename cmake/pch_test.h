#pragma once
#include "pch_app.h"
#include <QtTest/QtTest>
