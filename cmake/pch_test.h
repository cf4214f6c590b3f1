#pragma once
// The precompiled header of the test programs: what nearly every test includes and
// nothing more. A whole-module header per Qt module would make an image of hundreds of
// megabytes that every compile maps; this one holds Qt Test (which brings Qt Core
// whole), the widgets most tests look for, JSON and QCoro's task.
#include <QtTest>
#include <QSignalSpy>

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>
